/*
 * Holds the editing rules of the report model. Fixed bands have ids 1 to 6, variable bands have a
 * base per kind plus their position, and every element names its band by id. Adding or removing
 * bands and elements keeps three things in step. Band ids and section names follow list positions.
 * Detail headers and footers point at their table through tableNo, and the table points back
 * through headerNo and endNo. Element names run stem + 1..n per kind. Band removals therefore end
 * with renumberDetailBands and then renameElements.
 */
#include "reportdesigner/template/ReportTemplate.h"

#include <QHash>

namespace kesto::report {
namespace {

// Rows follow BandKind order from PageHeader to PageFooter, so a fixed kind's value is its row.
// The last number is the strip height, which is the band height plus StripOverhead.
constexpr std::array<FixedBandInfo, FixedBandCount> FixedBands{{
    {"PageHeaderBand", "PageHeaderH", "HasPageHeader", "   页眉区", "页眉", 45},
    {"TitleBand", "TitleH", "HasTitle", "   表头区", "表头", 75},
    {"ColumnHeaderBand", "ColumnHeaderH", "HasColumnHeader", "   主表标题区", "主表标题", 40},
    {"DetailBand", "DetailH", "HasDetail", "   主表明细区", "主表明细", 40},
    {"SummaryBand", "SummaryH", "HasSummary", "   表尾区", "表尾", 70},
    {"PageFooterBand", "PageFooterH", "HasPageFooter", "   页脚区", "页脚", 50},
}};

// A strip is its caption (15 pixels) over an image one pixel higher than the band.
constexpr int StripOverhead = 16;

// Gives the band id base + position + 1, so the detail table at position 0 gets 41. The caller
// sets the height, width and links.
ReportBand newVariableBand(BandKind kind, int position, const QString& name)
{
    ReportBand b;
    b.kind = kind;
    b.id = bandIdBase(kind) + position + 1;
    b.name = name;
    b.present = true;
    return b;
}

} // namespace

const FixedBandInfo& fixedBandInfo(BandKind kind)
{
    return FixedBands[std::size_t(kind)];
}

int bandIdBase(BandKind kind)
{
    // Detail tables get 41–49, group headers 51–59, group footers 61–69, detail headers 71–79 and
    // detail footers 91–99. With MaxBandsOfKind at 9, no two kinds overlap.
    switch (kind) {
    case BandKind::DetailTable: return 40;
    case BandKind::GroupHeader: return 50;
    case BandKind::GroupFooter: return 60;
    case BandKind::DetailHeader: return 70;
    case BandKind::DetailFooter: return 90;
    default: return int(kind);
    }
}

QString ReportTemplate::variableBandName(BandKind kind, int number)
{
    const char* stem = "";
    switch (kind) {
    case BandKind::DetailTable: stem = "DetailTableBand"; break;
    case BandKind::DetailHeader: stem = "DetailHeaderBand"; break;
    case BandKind::DetailFooter: stem = "DetailEndBand"; break;
    case BandKind::GroupHeader: stem = "GroupHeaderBand"; break;
    case BandKind::GroupFooter: stem = "GroupEndBand"; break;
    default: break;
    }
    return QString::fromLatin1(stem) + QString::number(number);
}

QString bandCaption(const ReportBand& band)
{
    const auto s = [](const char* text) { return QString::fromUtf8(text); };
    switch (band.kind) {
    // Tables and group bands take their number from the id, so table id 43 shows 3. Detail headers
    // and footers show their owning table's number, tableNo + 1.
    case BandKind::DetailTable: return s("   从表明细") + QString::number(band.id - 40);
    case BandKind::DetailHeader: return s("   从表表头") + QString::number(band.tableNo + 1);
    case BandKind::DetailFooter: return s("   从表表尾") + QString::number(band.tableNo + 1);
    case BandKind::GroupHeader: return s("   分组头") + QString::number(band.id - 50);
    case BandKind::GroupFooter: return s("   分组尾") + QString::number(band.id - 60);
    default: return s(fixedBandInfo(band.kind).caption);
    }
}

QString penStyleWord(int style)
{
    static const char* words[] = {"实线", "虚线", "点线", "点划线", "双点划线", "无线", "内收实线"};
    return style >= 0 && style < 7 ? QString::fromUtf8(words[style]) : QString();
}

ReportTemplate::ReportTemplate()
{
    // Fixed ids run 1..6 in BandKind order, matching the `fixed` index + 1. Each band starts
    // absent with height 0.
    for (int i = 0; i < FixedBandCount; ++i) {
        ReportBand& b = fixed[std::size_t(i)];
        b.kind = BandKind(i);
        b.id = i + 1;
        b.name = QString::fromLatin1(FixedBands[std::size_t(i)].section);
        b.present = false;
    }
}

ReportTemplate ReportTemplate::newDesign()
{
    ReportTemplate t;
    // Each strip starts at its table height less the 16-pixel overhead; for example, the page
    // header's 45 becomes a band height of 29.
    for (ReportBand& b : t.fixed) {
        b.present = true;
        b.height = fixedBandInfo(b.kind).initialStripHeight - StripOverhead;
    }
    // Only the detail band gets a width, the content width. On the default page that is 794 − 38 −
    // 38 = 718.
    t.fixedBand(BandKind::Detail).width = t.page.contentWidth();
    t.firstPageHeader = true;
    t.lastPageFooter = true;
    return t;
}

ReportBand* ReportTemplate::band(int id)
{
    return const_cast<ReportBand*>(std::as_const(*this).band(id));
}

const ReportBand* ReportTemplate::band(int id) const
{
    // Fixed ids map straight to the array; any other id is searched in the five variable lists.
    // The pointer lasts only until that list changes.
    if (id >= 1 && id <= FixedBandCount)
        return &fixed[std::size_t(id - 1)];
    for (const QList<ReportBand>* list : {&detailTables, &detailHeaders, &detailFooters, &groupHeaders, &groupFooters})
        for (const ReportBand& b : *list)
            if (b.id == id)
                return &b;
    return nullptr;
}

int ReportTemplate::detailWidth() const
{
    const int content = page.contentWidth();
    if (page.columns < 2)
        return content;
    // The gaps between columns come off first, then the rest is split by integer division. A width
    // of 718 with 3 columns and an interval of 10 gives (718 − 20) / 3 = 232.
    return (content - (page.columns - 1) * page.hInterval) / page.columns;
}

QList<int> ReportTemplate::indexesOfKind(ElementKind kind) const
{
    QList<int> out;
    for (int i = 0; i < elements.size(); ++i)
        if (elements[i].kind == kind)
            out.append(i);
    return out;
}

int ReportTemplate::countOfKind(ElementKind kind) const
{
    int n = 0;
    for (const ReportElement& e : elements)
        n += e.kind == kind;
    return n;
}

QList<int> ReportTemplate::indexesInBand(int bandId) const
{
    QList<int> out;
    for (int i = 0; i < elements.size(); ++i)
        if (elements[i].bandId == bandId)
            out.append(i);
    return out;
}

bool ReportTemplate::nameTaken(ElementKind kind, const QString& name) const
{
    for (const ReportElement& e : elements)
        if (e.kind == kind && e.name == name)
            return true;
    return false;
}

QString ReportTemplate::newElementName(ElementKind kind, const Clock& clock) const
{
    const QString stem = kindStem(kind);
    // The candidate counts the kind's elements, so it can clash with loaded names. If the two Text
    // elements are named stem + 2 and stem + 3, the candidate stem + 3 is already taken.
    const QString plain = stem + QString::number(countOfKind(kind) + 1);
    if (!nameTaken(kind, plain))
        return plain;
    const QString stamped = stem + (clock ? clock() : QDateTime::currentDateTime()).toString(QStringLiteral("MMddhhmmss"));
    QString name = stamped;
    // Suffixes start at _2 and count up until the name is free within this kind.
    for (int n = 2; nameTaken(kind, name); ++n)
        name = stamped + QLatin1Char('_') + QString::number(n);
    return name;
}

ReportElement& ReportTemplate::addElement(ElementKind kind, int bandId, int x, int y, const Clock& clock)
{
    const ElementKindInfo& info = kindInfo(kind);
    ReportElement e;
    e.kind = kind;
    e.name = newElementName(kind, clock);
    e.bandId = bandId;
    // The box spans the kind's default size from the drop point, so a Text dropped at (10, 20)
    // gets the edges 10, 20, 110, 36.
    e.setEdges(x, y, x + info.newWidth, y + info.newHeight);
    if (info.textual)
        e.text = e.name;
    if (kind == ElementKind::Pic)
        e.source = QStringLiteral("文件");
    elements.append(e);
    // The reference points into `elements` and lasts only until that list next changes.
    return elements.last();
}

void ReportTemplate::removeElement(int index)
{
    if (index < 0 || index >= elements.size())
        return;
    elements.removeAt(index);
    // Renaming every element closes the gap, so each kind is numbered 1..n again.
    renameElements();
}

void ReportTemplate::renameElements()
{
    // One counter per kind, indexed by kind code − 1. Elements are numbered in list order, so the
    // third Rect in the list becomes stem + 3 whatever its band.
    std::array<int, ElementKindCount> seen{};
    for (ReportElement& e : elements) {
        const int n = ++seen[std::size_t(int(e.kind) - 1)];
        e.name = kindStem(e.kind) + QString::number(n);
    }
}

void ReportTemplate::removeElementsOfBand(int bandId)
{
    elements.removeIf([bandId](const ReportElement& e) { return e.bandId == bandId; });
}

void ReportTemplate::moveElements(int fromId, int toId)
{
    if (fromId == toId)
        return;
    for (ReportElement& e : elements)
        if (e.bandId == fromId)
            e.bandId = toId;
}

// Ids, names and owners follow the positions again after a band left its list; the
// elements go with their band. Ids only ever move down, so walking upwards never
// lets one band's elements meet another's.
void ReportTemplate::renumberDetailBands()
{
    for (int i = 0; i < detailTables.size(); ++i) {
        ReportBand& t = detailTables[i];
        // The table at position i gets id 41 + i. Its elements move before the id changes, so they
        // are still found by the old id.
        const int id = 41 + i;
        moveElements(t.id, id);
        t.id = id;
        t.name = variableBandName(BandKind::DetailTable, i + 1);
    }
    for (QList<ReportBand>* list : {&detailHeaders, &detailFooters}) {
        // Headers and footers share one loop. Their name follows their table (tableNo + 1), while
        // their id follows their own position.
        const BandKind kind = list == &detailHeaders ? BandKind::DetailHeader : BandKind::DetailFooter;
        for (int j = 0; j < list->size(); ++j) {
            ReportBand& b = (*list)[j];
            const int id = bandIdBase(kind) + 1 + j;
            moveElements(b.id, id);
            b.id = id;
            b.name = variableBandName(kind, b.tableNo + 1);
            // The owning table's headerNo or endNo takes the band's new position. A tableNo
            // outside the table list leaves no table linked.
            if (b.tableNo >= 0 && b.tableNo < detailTables.size()) {
                if (kind == BandKind::DetailHeader)
                    detailTables[b.tableNo].headerNo = j;
                else
                    detailTables[b.tableNo].endNo = j;
            }
        }
    }
}

BandChange ReportTemplate::addDetailTable()
{
    if (detailTables.size() >= MaxBandsOfKind)
        return BandChange::TooMany;
    const int i = int(detailTables.size());
    detailTables.append(newVariableBand(BandKind::DetailTable, i, variableBandName(BandKind::DetailTable, i + 1)));
    // New variable bands all start as a 40-pixel strip, which is 24 pixels of band.
    detailTables.last().height = 40 - StripOverhead;
    detailTables.last().width = page.contentWidth();
    return BandChange::Done;
}

BandChange ReportTemplate::removeDetailTable(int index)
{
    if (index < 0 || index >= detailTables.size())
        return BandChange::NotFound;
    // A table must lose its header and footer first, so that no header or footer is left pointing
    // at a removed table.
    if (detailTables[index].hasHeader)
        return BandChange::HasHeader;
    if (detailTables[index].hasFooter)
        return BandChange::HasFooter;
    // Its elements go first. Bands of later tables then have tableNo shifted down by one so they
    // keep their owner, before ids and names are renumbered.
    removeElementsOfBand(detailTables[index].id);
    detailTables.removeAt(index);
    for (QList<ReportBand>* list : {&detailHeaders, &detailFooters})
        for (ReportBand& b : *list)
            if (b.tableNo > index)
                --b.tableNo;
    renumberDetailBands();
    renameElements();
    return BandChange::Done;
}

BandChange ReportTemplate::addDetailHeader(int tableIndex)
{
    if (tableIndex < 0 || tableIndex >= detailTables.size())
        return BandChange::NotFound;
    ReportBand& table = detailTables[tableIndex];
    // A table that already has a header is left as it is and reported as Done.
    if (table.hasHeader)
        return BandChange::Done;
    if (detailHeaders.size() >= MaxBandsOfKind)
        return BandChange::TooMany;
    const int k = int(detailHeaders.size());
    // The id follows the header's position in detailHeaders, while the name follows the table. A
    // first header for the table at index 2 gets id 71 and section number 3.
    ReportBand b = newVariableBand(BandKind::DetailHeader, k, variableBandName(BandKind::DetailHeader, tableIndex + 1));
    b.tableNo = tableIndex;
    b.height = 40 - StripOverhead;
    b.width = page.contentWidth();
    detailHeaders.append(b);
    table.hasHeader = true;
    table.headerNo = k;
    return BandChange::Done;
}

BandChange ReportTemplate::addDetailFooter(int tableIndex)
{
    if (tableIndex < 0 || tableIndex >= detailTables.size())
        return BandChange::NotFound;
    ReportBand& table = detailTables[tableIndex];
    if (table.hasFooter)
        return BandChange::Done;
    if (detailFooters.size() >= MaxBandsOfKind)
        return BandChange::TooMany;
    const int k = int(detailFooters.size());
    ReportBand b = newVariableBand(BandKind::DetailFooter, k, variableBandName(BandKind::DetailFooter, tableIndex + 1));
    b.tableNo = tableIndex;
    b.height = 40 - StripOverhead;
    b.width = page.contentWidth();
    detailFooters.append(b);
    table.hasFooter = true;
    table.endNo = k;
    return BandChange::Done;
}

BandChange ReportTemplate::removeDetailHeader(int index)
{
    if (index < 0 || index >= detailHeaders.size())
        return BandChange::NotFound;
    // The band is taken out before renumbering, so later headers move down a position and their
    // tables' headerNo follows.
    const ReportBand gone = detailHeaders.takeAt(index);
    removeElementsOfBand(gone.id);
    if (gone.tableNo >= 0 && gone.tableNo < detailTables.size()) {
        detailTables[gone.tableNo].hasHeader = false;
        detailTables[gone.tableNo].headerNo = 0;
    }
    renumberDetailBands();
    renameElements();
    return BandChange::Done;
}

BandChange ReportTemplate::removeDetailFooter(int index)
{
    if (index < 0 || index >= detailFooters.size())
        return BandChange::NotFound;
    const ReportBand gone = detailFooters.takeAt(index);
    removeElementsOfBand(gone.id);
    if (gone.tableNo >= 0 && gone.tableNo < detailTables.size()) {
        detailTables[gone.tableNo].hasFooter = false;
        detailTables[gone.tableNo].endNo = 0;
    }
    renumberDetailBands();
    renameElements();
    return BandChange::Done;
}

BandChange ReportTemplate::addGroupHeader()
{
    if (groupHeaders.size() >= MaxBandsOfKind)
        return BandChange::TooMany;
    const int k = int(groupHeaders.size());
    ReportBand b = newVariableBand(BandKind::GroupHeader, k, variableBandName(BandKind::GroupHeader, k + 1));
    // A new group header starts bound to the template's master table.
    b.tableName = tableName;
    b.height = 40 - StripOverhead;
    b.width = page.contentWidth();
    groupHeaders.append(b);
    return BandChange::Done;
}

BandChange ReportTemplate::addGroupFooter()
{
    if (groupFooters.size() >= MaxBandsOfKind)
        return BandChange::TooMany;
    const int k = int(groupFooters.size());
    ReportBand b = newVariableBand(BandKind::GroupFooter, k, variableBandName(BandKind::GroupFooter, k + 1));
    b.height = 40 - StripOverhead;
    b.width = page.contentWidth();
    groupFooters.append(b);
    return BandChange::Done;
}

void ReportTemplate::setFixedBandPresent(BandKind kind, bool present)
{
    ReportBand& b = fixedBand(kind);
    if (b.present == present)
        return;
    b.present = present;
    if (present) {
        // Back as an empty strip of the starting height.
        b.height = fixedBandInfo(kind).initialStripHeight - StripOverhead;
        return;
    }
    // The elements are deleted, not hidden, so turning the band back on gives an empty strip.
    removeElementsOfBand(b.id);
    renameElements();
}

} // namespace kesto::report
