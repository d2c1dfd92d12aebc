/*
 * Draws a report template's pages from its rows. The constructor groups element indexes by band,
 * sorts each group into drawing order, marks which elements read the master table, and works out
 * the clip that keeps the body above the page footer. pageCount runs one Paginator to count pages
 * and caches the result. render then runs a fresh Paginator over the same rows and draws each
 * placement's frames and elements into the painter the sink hands out. Field values come from
 * ReportData through a per-element column lookup, and fonts and file pictures are made once and
 * reused across pages.
 */
#include "reportdesigner/render/ReportRenderer.h"

#include "core/config/WinColor.h"
#include "core/grid/DisplayText.h"
#include "reportdesigner/render/PageSink.h"
#include "reportdesigner/template/TemplateLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kesto::report {
namespace {

// Kinds in the order a band draws them: pictures last, over what lies below.
constexpr std::array<ElementKind, ElementKindCount> DrawOrder = {
    ElementKind::Text, ElementKind::PMemo, ElementKind::Label, ElementKind::HLine, ElementKind::VLine,
    ElementKind::BLine, ElementKind::Rect, ElementKind::Ellipse, ElementKind::Stat, ElementKind::SysData,
    ElementKind::Pic};

// The position of the kind in DrawOrder, used as a sort key. A kind missing from the list gets the
// array's size and sorts after every listed kind.
int drawRank(ElementKind k)
{
    return int(std::find(DrawOrder.begin(), DrawOrder.end(), k) - DrawOrder.begin());
}

QColor colorOf(int code) { return WinColor{code}.toQColor(); }

// Style codes 0 to 6 index the table, and code 6 is drawn solid too (drawBand treats it as a line
// kept inside the box). Codes outside that range fall back to solid. A stored width of 0 or less
// becomes 1 pixel. `black` ignores the stored colour; frames and lines use it, rectangles and
// ellipses do not.
QPen penOf(const TemplatePen& p, bool black)
{
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine, Qt::NoPen, Qt::SolidLine};
    QPen pen(black ? QColor(Qt::black) : colorOf(p.color));
    pen.setWidth(std::max(1, p.width));
    pen.setStyle(p.style >= 0 && p.style <= 6 ? styles[p.style] : Qt::SolidLine);
    return pen;
}

QFont fontOf(const TemplateFont& f)
{
    // Pixels at 96 dpi as the page's coordinates, whatever the screen's resolution.
    QFont font(f.name);
    // Points to 96-dpi pixels, rounded: a 9-point font gives 9 * 96 / 72 = 12 px and 10.5 points
    // gives 14 px. A size of 0 still yields 1 px, because Qt rejects pixel sizes below 1.
    font.setPixelSize(std::max(1, int(std::lround(f.size * 96.0 / 72.0))));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    return font;
}

// A page records every font and pen it is given, changed or not: give only changes.
void useTextStyle(QPainter& painter, const QFont& font, const QColor& color)
{
    if (painter.font() != font)
        painter.setFont(font);
    // The pen is replaced whenever it is not a 1-pixel solid pen of this colour. For example, the
    // dashed pen a line element left behind forces a reset before the next text is drawn.
    if (painter.pen().color() != color || painter.pen().style() != Qt::SolidLine || painter.pen().width() != 1)
        painter.setPen(color);
}

int alignmentOf(int a)
{
    // Stored alignment 1 is centred, 2 is right, and any other value is left.
    return a == 1 ? Qt::AlignHCenter : a == 2 ? Qt::AlignRight : Qt::AlignLeft;
}

// An absent band gives the AbsentBand marker instead of its stored height, so the paginator leaves
// no room for it.
int present(const ReportBand& b) { return b.present ? b.height : AbsentBand; }

} // namespace

// The comma operator runs requirePrintable on the argument before it is moved into t_, so a
// rejected template throws before anything is built. data_ is made from t_, the renderer's own
// copy, which works because members initialise in declaration order. Without a clock, the current
// date and time are used.
ReportRenderer::ReportRenderer(ReportTemplate t, const DataSource& data, QString folder, Clock clock)
    : t_((requirePrintable(t), std::move(t))), data_(data(t_)), folder_(std::move(folder)),
      clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })),
      fieldRefs_(std::size_t(t_.elements.size()))
{
    for (int i = 0; i < t_.elements.size(); ++i) {
        elementsOfBand_[t_.elements[i].bandId].append(i);
        if (t_.elements[i].kind == ElementKind::Stat)
            statsOfBand_[t_.elements[i].bandId].append(i);
        // An element reads master rows when its table name equals the template's; every other
        // element reads the detail table of the row being drawn.
        fieldRefs_[std::size_t(i)].master = t_.elements[i].tableName == t_.tableName;
    }
    // The sort is stable, so elements of the same kind keep template order and later ones draw
    // over earlier ones.
    for (QList<int>& list : elementsOfBand_)
        std::stable_sort(list.begin(), list.end(), [&](int a, int b) {
            return drawRank(t_.elements[a].kind) < drawRank(t_.elements[b].kind);
        });
    const ReportBand& footer = t_.fixedBand(BandKind::PageFooter);
    // The clip runs from the page top to the footer's top edge inclusive. With a page 1123 high, a
    // bottom margin of 40 and a footer of 60, the footer starts at 1023 and the clip is 1024 high,
    // so y 1023 is still drawn.
    bodyClip_ = QRect(0, 0, t_.page.width, t_.page.height - t_.page.bottomMargin - (footer.present ? footer.height : 0) + 1);
}

// The lambda holds `db` and `source` by reference, which is enough because the delegated
// constructor calls it at once. SqlReportData receives the renderer's copy of the template, not
// the moved-from argument.
ReportRenderer::ReportRenderer(Database& db, ReportTemplate t, const ReportSource& source, QString folder, Clock clock)
    : ReportRenderer(
          std::move(t), [&](const ReportTemplate& own) { return std::make_unique<SqlReportData>(db, own, source); },
          std::move(folder), std::move(clock))
{
}

ReportRenderer::~ReportRenderer() = default;

PageHeights ReportRenderer::heightsOf(const ReportTemplate& t)
{
    PageHeights h;
    h.pageHeight = t.page.height;
    h.topMargin = t.page.topMargin;
    h.bottomMargin = t.page.bottomMargin;
    h.firstPageHeader = t.firstPageHeader;
    h.pageHeader = present(t.fixedBand(BandKind::PageHeader));
    h.title = present(t.fixedBand(BandKind::Title));
    h.columnHeader = present(t.fixedBand(BandKind::ColumnHeader));
    h.detail = present(t.fixedBand(BandKind::Detail));
    h.summary = present(t.fixedBand(BandKind::Summary));
    h.footer = present(t.fixedBand(BandKind::PageFooter));
    for (const ReportBand& table : t.detailTables) {
        DetailTableHeights d;
        d.row = table.height;
        // A detail header or footer height is taken only when its flag is set and its index is in
        // range; otherwise DetailTableHeights keeps its own default.
        if (table.hasHeader && table.headerNo >= 0 && table.headerNo < t.detailHeaders.size())
            d.header = t.detailHeaders[table.headerNo].height;
        if (table.hasFooter && table.endNo >= 0 && table.endNo < t.detailFooters.size())
            d.footer = t.detailFooters[table.endNo].height;
        h.tables.append(d);
    }
    return h;
}

Paginator ReportRenderer::paginator()
{
    // Each call starts a new layout from the first page. Detail row counts are asked of data_
    // through the callback as the paginator reaches each master row.
    return Paginator(heightsOf(t_), data_->masterCount(),
                     [this](int row, int table) { return data_->detailCount(row, table); });
}

int ReportRenderer::pageCount()
{
    // Counted once, then cached: later calls, and the page-count system field, reuse the stored
    // number. Counting stops at the first empty page.
    if (!pageCount_) {
        Paginator p = paginator();
        int n = 0;
        while (!p.nextPage().isEmpty()) {
            ++n;
            if (progress_)
                progress_(1, n, p.masterRowsDone());
        }
        pageCount_ = n;
    }
    return *pageCount_;
}

int ReportRenderer::render(PageSink& sink)
{
    // Pass 1 must run first so that "dtPageCount" elements show the total while pages are drawn. A
    // second Paginator then replays the same layout from the start, because the data is read
    // forward.
    pageCount();
    Paginator p = paginator();
    int n = 0;
    for (Page page = p.nextPage(); !page.isEmpty(); page = p.nextPage()) {
        QPainter& painter = sink.beginPage(t_.page.width, t_.page.height);
        painter.fillRect(QRect(0, 0, t_.page.width, t_.page.height), colorOf(t_.page.backgroundColor));
        // Resetting clipped_ with the clip makes the first clipped band set its clip again on this
        // page.
        painter.setClipping(false); // a page that goes on drawing with the last one's painter
        clipped_ = false;
        ++n;
        // Bands are drawn in the order the paginator placed them, so a later band can draw over an
        // earlier one. Context page numbers start at 1.
        for (const Placement& place : page) {
            if (const ReportBand* band = bandOf(place))
                drawBand(painter, *band, place.top, Context{n, place.masterRow, place.table, place.detailRow});
        }
        sink.endPage();
        if (progress_)
            progress_(2, n, p.masterRowsDone());
    }
    return n;
}

const ReportBand* ReportRenderer::bandOf(const Placement& p) const
{
    switch (p.part) {
    case PlacedPart::PageHeader: return &t_.fixedBand(BandKind::PageHeader);
    case PlacedPart::Title: return &t_.fixedBand(BandKind::Title);
    case PlacedPart::ColumnHeader: return &t_.fixedBand(BandKind::ColumnHeader);
    case PlacedPart::PageFooter: return &t_.fixedBand(BandKind::PageFooter);
    case PlacedPart::Detail: return &t_.fixedBand(BandKind::Detail);
    case PlacedPart::Summary: return &t_.fixedBand(BandKind::Summary);
    case PlacedPart::DetailRow: return &t_.detailTables[p.table];
    case PlacedPart::DetailHeader: return &t_.detailHeaders[t_.detailTables[p.table].headerNo];
    case PlacedPart::DetailFooter: return &t_.detailFooters[t_.detailTables[p.table].endNo];
    }
    // Reached only for a part value outside the switch; render skips a null band.
    return nullptr;
}

int ReportRenderer::bandWidth(const ReportBand& band) const
{
    // The Detail band uses the template's detail width, other fixed bands the page's content
    // width, and detail-table bands their own width when it is positive.
    if (band.kind == BandKind::Detail)
        return t_.detailWidth();
    if (int(band.kind) < FixedBandCount)
        return t_.page.contentWidth();
    return band.width > 0 ? band.width : t_.page.contentWidth();
}

void ReportRenderer::drawFrames(QPainter& painter, const ReportBand& band, int top) const
{
    const int l = t_.page.leftMargin, w = bandWidth(band), h = band.height;
    painter.setPen(penOf(band.pen, true));
    painter.setBrush(Qt::NoBrush);
    if (band.leftFrame)
        painter.drawLine(l, top, l, top + h + (band.kind == BandKind::Detail ? 1 : 0));
    if (band.rightFrame)
        painter.drawLine(l + w - 1, top, l + w - 1, top + h);
    if (band.topFrame)
        painter.drawLine(l, top, l + w, top);
    if (band.bottomFrame && band.kind != BandKind::DetailFooter)
        painter.drawLine(l, top + h, l + w, top + h);
}

void ReportRenderer::drawBand(QPainter& painter, const ReportBand& band, int top, const Context& c)
{
    // Holds the name of the last detail table drawn, so a later band's "dtDTableName" element
    // prints the most recent table, even in a band that has no table.
    if (c.table >= 0)
        lastTable_ = data_->tableName(c.table);
    // A band taller than the free page is clipped at the page footer.
    const bool clip = band.kind != BandKind::PageFooter;
    // Only the page footer draws unclipped. Every other band is cut at bodyClip_, and the
    // painter's clip is touched only when that choice changes between bands.
    if (clip != clipped_) {
        if (clip)
            painter.setClipRect(bodyClip_);
        else
            painter.setClipping(false);
        clipped_ = clip;
    }
    drawFrames(painter, band, top);
    static const QList<int> none;
    const auto listed = elementsOfBand_.constFind(band.id);
    const QList<int>& elements = listed == elementsOfBand_.constEnd() ? none : *listed;
    StatValues stats;
    // Statistics are fetched once per band drawing, not once per element. A DetailFooter's
    // statistics cover the current master row's rows in its table; any other band's cover all
    // master rows.
    if (const auto statElements = statsOfBand_.constFind(band.id); statElements != statsOfBand_.constEnd())
        stats = band.kind == BandKind::DetailFooter ? data_->detailStats(*statElements, c.masterRow, c.table)
                                                    : data_->masterStats(*statElements);
    const int l = t_.page.leftMargin;
    for (int i : elements) {
        const ReportElement& e = t_.elements[i];
        const QRect box(QPoint(l + e.left, top + e.top), QPoint(l + e.right, top + e.bottom));
        // Text starts 2 px in from the box's top-left corner; its right and bottom edges stay
        // those of the box.
        const QRect textBox(QPoint(box.left() + 2, box.top() + 2), box.bottomRight());
        auto style = [&] {
            // Fonts are keyed by element index, so each element's QFont is built on its first
            // drawing only.
            auto font = fonts_.find(i);
            if (font == fonts_.end())
                font = fonts_.insert(i, fontOf(e.font));
            useTextStyle(painter, *font, colorOf(e.font.color));
        };
        auto text = [&](const QString& s, int flags) {
            style();
            painter.drawText(textBox, flags | Qt::TextSingleLine | Qt::TextExpandTabs, s);
        };
        painter.setBrush(Qt::NoBrush);
        switch (e.kind) {
        case ElementKind::Text:
            // A Text element without a field prints nothing. Left-aligned text is not clipped to
            // its box and may run past it.
            if (!e.fieldName.isEmpty())
                text(fieldText(i, c, false), alignmentOf(e.alignment) | (e.alignment == 0 ? Qt::TextDontClip : 0));
            break;
        case ElementKind::PMemo:
            // Memo elements print nothing in the column header. Elsewhere they wrap words, with 2
            // px kept clear on both sides.
            if (band.kind == BandKind::ColumnHeader)
                break;
            style();
            painter.drawText(QRect(QPoint(box.left() + 2, box.top() + 2), QPoint(box.right() - 2, box.bottom())),
                             Qt::AlignLeft | Qt::TextWordWrap | Qt::TextExpandTabs, fieldText(i, c, true));
            break;
        case ElementKind::Label: text(e.text, alignmentOf(e.alignment)); break;
        case ElementKind::SysData: text(sysText(e, c), alignmentOf(e.alignment)); break;
        // An element with no value in `stats` prints just its prefix and postfix.
        case ElementKind::Stat: text(e.prefix + stats.value(i) + e.postfix, alignmentOf(e.alignment)); break;
        case ElementKind::HLine:
        case ElementKind::BLine:
            painter.setPen(penOf(e.pen, true));
            // "左右固定" stretches the line over the band's width, as the designer draws it.
            if (e.kind == ElementKind::HLine && e.spansWidth)
                painter.drawLine(QPoint(l, top + e.top), QPoint(l + bandWidth(band), top + e.bottom));
            else
                painter.drawLine(box.topLeft(), QPoint(l + e.right, top + e.bottom));
            break;
        case ElementKind::VLine:
            painter.setPen(penOf(e.pen, true));
            // "上下固定": the band's height whatever length is stored.
            if (e.vAlignment)
                painter.drawLine(QPoint(l + e.left, top), QPoint(l + e.right, top + band.height + 1));
            else
                painter.drawLine(box.topLeft(), QPoint(l + e.right, top + e.bottom + 1));
            break;
        case ElementKind::Rect:
        case ElementKind::Ellipse: {
            painter.setPen(penOf(e.pen, false));
            QRectF r(QPointF(l + e.left, top + e.top), QPointF(l + e.right, top + e.bottom));
            // A pen 4 px wide moves each edge in by 2 px, so the stroke, centred on the edge,
            // stays inside the stored box.
            if (e.pen.style == 6) // solid inside the box: the line keeps within it
                r.adjust(e.pen.width / 2.0, e.pen.width / 2.0, -e.pen.width / 2.0, -e.pen.width / 2.0);
            if (e.kind == ElementKind::Rect)
                painter.drawRect(r);
            else
                painter.drawEllipse(r);
            break;
        }
        case ElementKind::Pic: {
            // Pictures are drawn scaled to the element's box, with no inset; a null image draws
            // nothing.
            const QImage& image = picture(i, c);
            if (!image.isNull())
                painter.drawImage(QRect(QPoint(l + e.left, top + e.top), QPoint(l + e.right, top + e.bottom)), image);
            break;
        }
        }
    }
}

const ReportRenderer::FieldRef& ReportRenderer::fieldRef(int element, int table)
{
    FieldRef& f = fieldRefs_[std::size_t(element)];
    // Master elements always resolve against table -1, so they are looked up once whatever detail
    // table is current.
    if (f.master)
        table = -1;
    // The lookup is redone only when the table differs from the last one; the initial -2 matches
    // no table, which forces the first lookup.
    if (f.table != table) {
        const QString& field = t_.elements[element].fieldName;
        f.table = table;
        f.column = data_->column(table, field);
        f.kind = data_->kindOf(table, field);
    }
    return f;
}

// The value of an element's field in the row being drawn; null when the row has none.
const QVariant* ReportRenderer::fieldValue(int element, const Context& c, FieldKind* kind)
{
    // A detail-table element drawn outside a detail row, such as in a header or footer band, has
    // no value.
    if (!fieldRefs_[std::size_t(element)].master && c.detailRow < 0)
        return nullptr;
    const FieldRef& f = fieldRef(element, c.table);
    if (f.column < 0)
        return nullptr;
    const RowValues& row =
        f.master ? data_->masterRow(c.masterRow) : data_->detailRow(c.masterRow, c.table, c.detailRow);
    // A row shorter than the column position has no value for this field.
    if (f.column >= row.size())
        return nullptr;
    if (kind)
        *kind = f.kind;
    return &row[f.column];
}

QString ReportRenderer::fieldText(int element, const Context& c, bool memo)
{
    FieldKind kind = FieldKind::String;
    const QVariant* found = fieldValue(element, c, &kind);
    if (!found)
        return {};
    const QVariant& value = *found;
    // Memo elements, Memo fields and Currency fields print their raw text. Pictures and blobs
    // print nothing. Every other kind is formatted by displayText.
    if (memo || kind == FieldKind::Memo || kind == FieldKind::Currency)
        return value.isNull() ? QString() : value.toString();
    if (kind == FieldKind::Graphic || kind == FieldKind::Blob)
        return {};
    return displayText(value, kind);
}

QString ReportRenderer::sysText(const ReportElement& e, const Context& c) const
{
    // Dates and times as every grid of the program shows them, whatever the machine's
    // locale: yyyy-MM-dd, hh:mm:ss.
    const QString& type = e.dataType;
    QString value;
    // An unknown data type prints only the prefix and postfix. "dtPageCount" prints 0 if pass 1
    // has not run. "dtDetailNo" counts from 1, so master row 0 prints 1.
    if (type == QLatin1String("dtDate"))
        value = displayText(clock_().date(), FieldKind::Date);
    else if (type == QLatin1String("dtDateTime"))
        value = displayText(clock_(), FieldKind::DateTime);
    else if (type == QLatin1String("dtTime"))
        value = displayText(clock_().time(), FieldKind::Time);
    else if (type == QLatin1String("dtPageCount"))
        value = QString::number(pageCount_.value_or(0));
    else if (type == QLatin1String("dtPageNumber"))
        value = QString::number(c.page);
    else if (type == QLatin1String("dtMTableName"))
        value = t_.tableName;
    else if (type == QLatin1String("dtDTableName"))
        value = lastTable_;
    else if (type == QLatin1String("dtDetailCount"))
        value = QString::number(data_->masterCount());
    else if (type == QLatin1String("dtDetailNo"))
        value = QString::number(c.masterRow + 1);
    return e.prefix + value + e.postfix;
}

// File pictures are decoded once; a field picture once per drawing of its row.
const QImage& ReportRenderer::picture(int element, const Context& c)
{
    const ReportElement& e = t_.elements[element];
    if (e.source == QStringLiteral("文件")) {
        auto it = filePictures_.find(element);
        // Every decode result is cached, a null image included, so a missing or unreadable file is
        // tried only once per renderer.
        if (it == filePictures_.end()) {
            QImage image;
            QString path = QDir(folder_).filePath(e.fileName);
            // A path written on another machine, C:\pics\logo.bmp: the file of that name
            // in the data folder.
            if (!QFileInfo::exists(path))
                path = QDir(folder_).filePath(e.fileName.section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1));
            // Only BMP and JPEG suffixes are read (four spellings, any case); any other suffix
            // leaves the image null without opening the file.
            const QString suffix = QFileInfo(path).suffix().toUpper();
            static const QStringList known = {QStringLiteral("BMP"), QStringLiteral("JPG"), QStringLiteral("JPEG"),
                                              QStringLiteral("JPGE")};
            QFile file(path);
            if (known.contains(suffix) && file.open(QIODevice::ReadOnly))
                image = QImage::fromData(file.readAll());
            it = filePictures_.insert(element, image);
        }
        return *it;
    }
    // The reused member is returned by reference, so the image stays valid only until the next
    // call for a field picture.
    fieldPicture_ = QImage();
    if (e.fieldName.isEmpty())
        return fieldPicture_;
    if (const QVariant* value = fieldValue(element, c))
        fieldPicture_ = QImage::fromData(value->toByteArray());
    return fieldPicture_;
}

} // namespace kesto::report
