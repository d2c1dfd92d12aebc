/*
 * Draws the report page as millimetre rulers over a vertical stack of band strips, and turns mouse
 * work on the strips into calls on the form. All geometry is recomputed from the form's template
 * on each call of strips(): the strips follow stripOrder, each is a CaptionHeight caption over an
 * image one pixel taller than its band, and the splitter sits below the last one. Press, move and
 * release share state: heightBand_ and lastY_ for dragging a border, dragBand_, handle_ and last_
 * for dragging an element, and rubberBand_ for its dotted outline. Release clears all of it.
 * relayout resets the fixed size and must run after band heights or the page change.
 */
#include "reportdesigner/TRulerPanel.h"

#include "reportdesigner/BandPainter.h"
#include "reportdesigner/TBuildReportForm.h"

#include <QMouseEvent>
#include <QPainter>

namespace kesto::report {

TRulerPanel::TRulerPanel(TBuildReportForm* form)
    : QWidget(form)
    , form_(form)
{
    setObjectName(QStringLiteral("RulerPanel"));
    setMouseTracking(true);
    relayout();
}

int TRulerPanel::contentWidth() const
{
    return form_->templ().page.contentWidth();
}

void TRulerPanel::relayout()
{
    const PageSetup& page = form_->templ().page;
    int bottom = Origin;
    for (const Strip& s : strips())
        bottom = s.top + s.height;
    // The size covers the larger of the page with its ruler margin and the strips plus the
    // splitter and 20 pixels, so a tall stack of bands still scrolls into view.
    setFixedSize(std::max(page.width + 26, Origin + contentWidth() + 20),
                 std::max(page.height + 31, bottom + SplitterHeight + 20));
    update();
}

QList<TRulerPanel::Strip> TRulerPanel::strips() const
{
    QList<Strip> out;
    int top = Origin;
    const ReportTemplate& t = form_->templ();
    for (int id : form_->stripOrder()) {
        const ReportBand* b = t.band(id);
        if (!b)
            continue;
        // For example, a band 100 high gives a strip of 116, and the next strip starts 116 lower.
        // Ids without a band are skipped and leave no gap.
        out.append({id, top, b->height + 1 + CaptionHeight});
        top += b->height + 1 + CaptionHeight;
    }
    return out;
}

QRect TRulerPanel::captionRect(int bandId) const
{
    for (const Strip& s : strips())
        if (s.bandId == bandId)
            return QRect(Origin, s.top, contentWidth(), CaptionHeight);
    return {};
}

QRect TRulerPanel::imageRect(int bandId) const
{
    for (const Strip& s : strips())
        if (s.bandId == bandId)
            return QRect(Origin, s.top + CaptionHeight, contentWidth(), s.height - CaptionHeight);
    return {};
}

QRect TRulerPanel::splitterRect() const
{
    const QList<Strip> all = strips();
    // With no strips the splitter sits right at Origin.
    const int top = all.isEmpty() ? Origin : all.last().top + all.last().height;
    return QRect(Origin, top, contentWidth(), SplitterHeight);
}

QPoint TRulerPanel::toPanel(int bandId, QPoint inBand) const
{
    return imageRect(bandId).topLeft() + inBand;
}

std::optional<TRulerPanel::Hit> TRulerPanel::hitAt(QPoint p) const
{
    // The splitter is tested first. Its hit carries band 0. Other hits carry the point relative to
    // the caption or image corner. Points on the rulers or below the splitter give nothing.
    if (splitterRect().contains(p))
        return Hit{0, false, true, {}};
    for (const Strip& s : strips()) {
        const QRect caption = captionRect(s.bandId);
        if (caption.contains(p))
            return Hit{s.bandId, true, false, p - caption.topLeft()};
        const QRect image = imageRect(s.bandId);
        if (image.contains(p))
            return Hit{s.bandId, false, false, p - image.topLeft()};
    }
    return std::nullopt;
}

void TRulerPanel::paintRulers(QPainter& p)
{
    const PageSetup& page = form_->templ().page;
    p.fillRect(rect(), Qt::white);
    p.fillRect(QRect(Origin, Origin, width() - Origin, height() - Origin), Qt::gray);
    p.setPen(Qt::black);
    p.drawLine(30, 0, 30, height());
    p.drawLine(0, 30, width(), 30);
    QFont f(QStringLiteral("MS Serif"));
    f.setPixelSize(9);
    p.setFont(f);
    const struct {
        bool horizontal;
        int length;
        int margin;
    } rulers[] = {{true, width(), page.leftMargin}, {false, height(), page.topMargin}};
    for (const auto& r : rulers) {
        // One tick per millimetre from Origin, until the first tick at or past the widget's edge.
        // Ticks start at 22 every 10 mm, at 24 every 5 mm and at 26 otherwise.
        for (int mm = 0;; ++mm) {
            const int at = Origin + int(mm * PixelsPerMillimetre);
            if (at >= r.length)
                break;
            const int from = mm % 10 == 0 ? 22 : mm % 5 == 0 ? 24 : 26;
            if (r.horizontal)
                p.drawLine(at, from, at, 30);
            else
                p.drawLine(from, at, 30, at);
            if (mm % 10 != 0)
                continue;
            // Centimetre labels count from the margin: when the margin rounds to 2 cm, the tick at
            // mm 30 reads 5.
            const QString label = QString::number(qRound(r.margin / PixelsPerCentimetre) + mm / 10);
            if (r.horizontal)
                p.drawText(QRect(at - 10, 10, 20, 12), Qt::AlignCenter, label);
            else
                p.drawText(QRect(4, at - 6, 18, 12), Qt::AlignCenter, label);
        }
    }
}

void TRulerPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintRulers(p);
    const ReportTemplate& t = form_->templ();
    const int width = contentWidth();
    for (const Strip& s : strips()) {
        const ReportBand* b = t.band(s.bandId);
        const QRect caption = captionRect(s.bandId);
        // strips() lists only bands that exist, so b is never null here.
        const bool current = s.bandId == form_->currentBand();
        p.fillRect(caption, current ? palette().color(QPalette::Highlight) : palette().color(QPalette::Button));
        p.setPen(current ? Qt::white : Qt::black);
        p.setFont(font());
        p.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter, bandCaption(*b));
        const QRect image = imageRect(s.bandId);
        p.save();
        // Translating to the image corner lets paintBand, paintSelection and the rubber band work
        // in band coordinates, the same ones elementAt and dragSelected use.
        p.translate(image.topLeft());
        paintBand(p, t, *b, width);
        const int selected = form_->selectedElement();
        if (selected >= 0 && t.elements[selected].bandId == s.bandId)
            paintSelection(p, t.elements[selected]);
        if (rubberBand_ && dragBand_ == s.bandId) {
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(*rubberBand_);
        }
        p.restore();
    }
    const QRect splitter = splitterRect();
    p.fillRect(splitter, palette().color(QPalette::Button));
}

void TRulerPanel::mousePressEvent(QMouseEvent* e)
{
    const auto hit = hitAt(e->position().toPoint());
    if (!hit)
        return;
    lastY_ = e->position().toPoint().y();
    // Dragging the splitter resizes the last band.
    if (hit->splitter) {
        const QList<Strip> all = strips();
        heightBand_ = all.isEmpty() ? 0 : all.last().bandId;
        return;
    }
    form_->pickBand(hit->bandId, hit->caption);
    if (hit->caption) {
        // The caption drags the border with the strip above.
        const QList<Strip> all = strips();
        for (int i = 1; i < all.size(); ++i)
            if (all[i].bandId == hit->bandId)
                heightBand_ = all[i - 1].bandId;
        return;
    }
    if (!form_->templateOpen())
        return;
    const int index = form_->elementAt(hit->bandId, hit->inBand, &handle_);
    // A press on empty band space shows the band's properties. A press on an element selects it
    // and starts a drag from that point.
    if (index < 0) {
        form_->showBandProperties(hit->bandId);
        return;
    }
    form_->selectElement(index);
    dragBand_ = hit->bandId;
    last_ = hit->inBand;
}

void TRulerPanel::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    // Each move sends only the vertical distance since the previous event, so the band grows step
    // by step.
    if (heightBand_) {
        form_->resizeBand(heightBand_, pos.y() - lastY_);
        lastY_ = pos.y();
        return;
    }
    if (dragBand_ && handle_ != Handle::None) {
        const QPoint inBand = pos - imageRect(dragBand_).topLeft();
        // The form gets both the step since the last move and the mouse point itself. The box it
        // returns is drawn as the dotted outline.
        const QRect box = form_->dragSelected(handle_, inBand - last_, inBand);
        rubberBand_ = box;
        last_ = inBand;
        update();
        return;
    }
    // With no drag in progress, moving only sets the cursor: a split cursor over captions and the
    // splitter, the handle's cursor over an element.
    const auto hit = hitAt(pos);
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (hit && (hit->caption || hit->splitter))
        shape = Qt::SplitVCursor;
    else if (hit && form_->templateOpen()) {
        Handle h = Handle::None;
        if (form_->elementAt(hit->bandId, hit->inBand, &h) >= 0)
            shape = cursorFor(h);
    }
    setCursor(shape);
}

void TRulerPanel::mouseReleaseEvent(QMouseEvent* e)
{
    // All drag state is cleared before the form is told of the release. Only a release over a band
    // image goes to the form, with the point in band coordinates.
    const bool wasDragging = dragBand_ != 0;
    heightBand_ = 0;
    dragBand_ = 0;
    handle_ = Handle::None;
    rubberBand_.reset();
    const auto hit = hitAt(e->position().toPoint());
    if (hit && !hit->caption && !hit->splitter)
        form_->releaseInBand(hit->bandId, hit->inBand);
    else if (wasDragging)
        update();
    update();
}

} // namespace kesto::report
