/*
 * Paints the report designer's band surface. paintBand fills the band's area with the page
 * background and clips to it. It then draws the band's elements kind by kind in DrawOrder through
 * paintElement, lays grid dots, adds column guides for a multi-column detail band, and finally
 * draws the band's frame lines. penOf and fontOf turn template pens and fonts into Qt ones, and
 * qtPenStyle maps the stored style number. paintSelection draws over an element afterwards; like
 * paintBand, it saves and restores the painter state so the caller's pen, brush and clip survive.
 */
#include "reportdesigner/BandPainter.h"

#include "core/config/WinColor.h"
#include "reportdesigner/DesignGeometry.h"

#include <QPainter>

namespace kesto::report {
namespace {

QColor colorOf(int winColor)
{
    return WinColor{winColor}.toQColor();
}

QPen penOf(const TemplatePen& pen)
{
    QPen p(colorOf(pen.color));
    // A stored width of 0 or less is drawn 1 pixel wide, so such a pen still shows.
    p.setWidth(std::max(1, pen.width));
    p.setStyle(qtPenStyle(pen.style));
    return p;
}

QFont fontOf(const TemplateFont& f)
{
    QFont font(f.name);
    // Converts points to pixels at 96 per inch, rounding by adding half of 72 before the integer
    // division: size 9 gives (864 + 36) / 72 = 12 px, and size 10 gives 996 / 72 = 13 px. The
    // result is never below 1, so a zero or negative size still gives a usable font.
    font.setPixelSize(std::max(1, (f.size * 96 + 36) / 72));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    return font;
}

// The order in which kinds are drawn over each other.
constexpr ElementKind DrawOrder[] = {
    ElementKind::Pic, ElementKind::Rect, ElementKind::Ellipse, ElementKind::BLine, ElementKind::HLine,
    ElementKind::VLine, ElementKind::Label, ElementKind::PMemo, ElementKind::Text, ElementKind::SysData,
    ElementKind::Stat,
};

void paintElement(QPainter& p, const ReportElement& e, const ReportBand& band, int width)
{
    QRect box = e.box();
    // Shapes are outlines only; clearing the brush keeps a brush left on the painter from filling
    // them.
    p.setBrush(Qt::NoBrush);
    switch (e.kind) {
    // The picture itself is not loaded here; its box is only framed with a thin black line.
    case ElementKind::Pic:
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(box);
        return;
    case ElementKind::Rect:
        p.setPen(penOf(e.pen));
        p.drawRect(box);
        return;
    case ElementKind::Ellipse:
        p.setPen(penOf(e.pen));
        p.drawEllipse(box);
        return;
    case ElementKind::BLine:
    case ElementKind::HLine:
    case ElementKind::VLine: {
        // A line runs from the box's top-left to its bottom-right corner, which is why BLine comes
        // out diagonal.
        QPoint a(e.left, e.top), b(e.right, e.bottom);
        // A spanning HLine ignores its own x range and crosses the whole band width; an aligned
        // VLine likewise runs from 0 to the band height.
        if (e.kind == ElementKind::HLine && e.spansWidth) {
            a.setX(0);
            b.setX(width);
        }
        if (e.kind == ElementKind::VLine && e.vAlignment) {
            a.setY(0);
            b.setY(band.height);
        }
        p.setPen(penOf(e.pen));
        p.drawLine(a, b);
        return;
    }
    // Every other kind, the textual ones, falls through to text drawing with the element's font
    // and colour.
    default:
        break;
    }
    p.setPen(colorOf(e.font.color));
    p.setFont(fontOf(e.font));
    int flags = Qt::TextSingleLine | Qt::TextExpandTabs;
    // Alignment 1 means centre and 2 means right (bottom for the vertical value); 0 and any
    // out-of-range number mean left (top).
    flags |= e.alignment == 1 ? Qt::AlignHCenter : e.alignment == 2 ? Qt::AlignRight : Qt::AlignLeft;
    flags |= e.verticalAlignment == 1 ? Qt::AlignVCenter : e.verticalAlignment == 2 ? Qt::AlignBottom : Qt::AlignTop;
    // The text area is inset 2 pixels at the top and left only; the right and bottom edges stay
    // the element's own.
    p.drawText(QRect(QPoint(e.left + 2, e.top + 2), QPoint(e.right, e.bottom)), flags, e.text);
}

} // namespace

// The index order matches the property sheet's pen style list. Index 0, index 6 and any unknown
// number give a solid line.
Qt::PenStyle qtPenStyle(int style)
{
    switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

void paintBand(QPainter& p, const ReportTemplate& t, const ReportBand& band, int width)
{
    // One extra row makes a bottom frame drawn at y = band.height fall inside both the fill and
    // the clip.
    const int height = band.height + 1;
    p.fillRect(QRect(0, 0, width, height), colorOf(t.page.backgroundColor));
    p.save();
    p.setClipRect(QRect(0, 0, width, height));
    // Kinds form the outer loop, so every element of a later kind paints over all earlier kinds
    // (text over shapes); within one kind, the order in t.elements decides.
    for (ElementKind kind : DrawOrder)
        for (const ReportElement& e : t.elements)
            if (e.bandId == band.id && e.kind == kind)
                paintElement(p, e, band, width);
    // The grid is a visual aid; elements do not snap to it.
    p.setPen(QColor(0x80, 0x80, 0x80));
    // Grid dots every 5 pixels in both directions, including the extra bottom row.
    for (int y = 0; y < height; y += 5)
        for (int x = 0; x < width; x += 5)
            p.drawPoint(x, y);
    // For each column boundary c, one dashed line is drawn at the end of the previous column and
    // one at the start of the next. With a column of 200 and a gap of 10, the lines fall at 200
    // and 210, then at 410 and 420.
    if (band.kind == BandKind::Detail && t.page.columns >= 2) {
        p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
        const int column = t.detailWidth();
        for (int c = 1; c < t.page.columns; ++c) {
            const int x = c * (column + t.page.hInterval);
            p.drawLine(x - t.page.hInterval, 0, x - t.page.hInterval, height);
            p.drawLine(x, 0, x, height);
        }
    }
    QPen frame = penOf(band.pen);
    p.setPen(frame);
    // The right frame sits at width − 1 so it stays inside the clip; the bottom frame at
    // band.height is kept visible by the extra row.
    if (band.leftFrame)
        p.drawLine(0, 0, 0, band.height);
    if (band.rightFrame)
        p.drawLine(width - 1, 0, width - 1, band.height);
    if (band.topFrame)
        p.drawLine(0, 0, width, 0);
    if (band.bottomFrame)
        p.drawLine(0, band.height, width, band.height);
    // Restoring drops the band clip set above.
    p.restore();
}

void paintSelection(QPainter& p, const ReportElement& e)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(e.box());
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    // Each handle square is drawn one pixel smaller so its outline stays inside the rectangle
    // handleSquares gives.
    for (const QRect& r : handleSquares({e.left, e.top, e.right, e.bottom}))
        p.drawRect(r.adjusted(0, 0, -1, -1));
    p.restore();
}

} // namespace kesto::report
