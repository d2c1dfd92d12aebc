/*
 * Turns a template's key-and-value sections into a ReportTemplate and back. Reading parses the
 * text, then fills the page setup and the fixed bands. It then reads the variable bands, with
 * counts clamped to 0..9, and last the elements, band by band in elementBandOrder and kind by kind
 * in fileKindOrder. A Design read also keeps group bands and unlinked bands and restores the
 * file's element order. Writing issues every key to a TemplateSectionWriter in one fixed order:
 * ReportSetup, PageSetup, Band, fixed bands, variable bands, then elements. The text is then
 * turned into bytes by toGb18030 and written through QSaveFile.
 */
#include "reportdesigner/template/TemplateFile.h"
#include "core/SourceText.h"
#include "reportdesigner/template/TemplateLimits.h"

#include "core/Error.h"
#include "core/text/TextCodec.h"
#include "core/config/TemplateIni.h"

#include <QFile>
#include <QSaveFile>
#include <QHash>
#include <QSet>

namespace kesto::report {
namespace {

QString num(int n) { return QString::number(n); }

const QString ReportSetup = QStringLiteral("ReportSetup");
const QString BandSection = QStringLiteral("Band");

void readFrameFontPen(const TemplateSections& in, const QString& sec, ReportBand& b)
{
    // Missing keys give no frames, font size 9, colour 0 and a 1-pixel solid pen.
    b.leftFrame = in.boolean(sec, s("HasLeftFrame"), false);
    b.rightFrame = in.boolean(sec, s("HasRightFrame"), false);
    b.topFrame = in.boolean(sec, s("HasTopFrame"), false);
    b.bottomFrame = in.boolean(sec, s("HasBottomFrame"), false);
    b.fontName = in.string(sec, s("FontName"));
    b.fontSize = in.integer(sec, s("FontSize"), 9);
    b.fontColor = in.integer(sec, s("FontColor"), 0);
    b.pen.color = in.integer(sec, s("PenColor"), 0);
    b.pen.style = in.integer(sec, s("PenStyle"), 0);
    b.pen.width = in.integer(sec, s("PenWidth"), 1);
}

void writeFrameFontPen(TemplateSectionWriter& out, const QString& sec, const ReportBand& b)
{
    // Writes the same ten keys in the order readFrameFontPen reads them.
    out.set(sec, s("HasLeftFrame"), b.leftFrame);
    out.set(sec, s("HasRightFrame"), b.rightFrame);
    out.set(sec, s("HasTopFrame"), b.topFrame);
    out.set(sec, s("HasBottomFrame"), b.bottomFrame);
    out.set(sec, s("FontName"), b.fontName);
    out.set(sec, s("FontSize"), b.fontSize);
    out.set(sec, s("FontColor"), b.fontColor);
    out.set(sec, s("PenColor"), b.pen.color);
    out.set(sec, s("PenStyle"), b.pen.style);
    out.set(sec, s("PenWidth"), b.pen.width);
}

int boundedCount(const TemplateSections& in, const char* key)
{
    // A missing or negative count reads as 0 and one above nine as 9, so a bad count never makes
    // bands whose ids reach the next kind's range.
    return std::clamp(in.integer(ReportSetup, s(key), 0), 0, MaxBandsOfKind);
}

ReportBand readVariableBand(const TemplateSections& in, BandKind kind, int k, int contentWidth)
{
    // The section is found by position k from 1, so the second detail table is read from
    // DetailTableBand2, whatever its Name key says.
    const QString sec = ReportTemplate::variableBandName(kind, k);
    const QString stem = sizeKeyStem(kind);
    ReportBand b;
    b.kind = kind;
    b.name = in.string(sec, s("Name"), sec);
    // Size keys join the kind's stem with H or W, for example DetailEndH. Only a detail table
    // falls back to the content width when its width is missing.
    b.height = in.integer(sec, stem + QLatin1Char('H'), 0);
    b.width = in.integer(sec, stem + QLatin1Char('W'), kind == BandKind::DetailTable ? contentWidth : 0);
    readFrameFontPen(in, sec, b);
    const int base = bandIdBase(kind);
    b.id = base + k;
    if (kind == BandKind::GroupHeader || kind == BandKind::GroupFooter) {
        b.tableName = in.string(sec, s("TableName"));
        b.fieldName = in.string(sec, s("FieldName"));
        // Group bands skip BandID and HasNot, so they keep their position id and always count as
        // present.
        return b;
    }
    // An id outside the kind's range would file the band's elements under another band.
    const int stored = in.integer(sec, s("BandID"), 0);
    // The second detail table starts as 42. A stored 45 replaces that id, while a stored 52 or 40
    // is ignored.
    if (stored > base && stored <= base + MaxBandsOfKind)
        b.id = stored;
    // A variable band counts as present when HasNot is missing.
    b.present = in.boolean(sec, s("HasNot"), true);
    if (kind == BandKind::DetailTable) {
        b.tableName = in.string(sec, s("TableName"));
        b.columns = in.integer(sec, s("Columns"), 1);
        b.hInterval = in.integer(sec, s("HInterval"), 0);
        b.hasHeader = in.boolean(sec, s("HasHeader"), false);
        b.hasFooter = in.boolean(sec, s("HasFooter"), false);
        b.headerNo = in.integer(sec, s("HeaderNo"), 0);
        b.endNo = in.integer(sec, s("EndNo"), 0);
    } else {
        b.tableNo = in.integer(sec, s("TableNo"), 0);
    }
    return b;
}

// One flow for every variable band, keys in the order the designer has always written
// them: the naming keys, the size, frame, font and pen, then the links to other bands.
// A group band stops after its pen.
void writeVariableBand(TemplateSectionWriter& out, const ReportBand& b, int k)
{
    // The section name comes from the write position k, not from b.name, so sections always run
    // 1..n.
    const QString sec = ReportTemplate::variableBandName(b.kind, k);
    const QString stem = sizeKeyStem(b.kind);
    const bool group = b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter;
    const bool table = b.kind == BandKind::DetailTable;
    if (b.kind != BandKind::GroupFooter)
        out.set(sec, s("Name"), b.name);
    if (!group)
        out.set(sec, s("HasNot"), b.present);
    if (table || b.kind == BandKind::GroupHeader)
        out.set(sec, s("TableName"), b.tableName);
    if (b.kind == BandKind::GroupHeader)
        out.set(sec, s("FieldName"), b.fieldName);
    if (table) {
        out.set(sec, s("Columns"), b.columns);
        out.set(sec, s("HInterval"), b.hInterval);
    }
    out.set(sec, stem + QLatin1Char('H'), b.height);
    out.set(sec, stem + QLatin1Char('W'), b.width);
    writeFrameFontPen(out, sec, b);
    if (group)
        return;
    if (table) {
        out.set(sec, s("HasHeader"), b.hasHeader);
        out.set(sec, s("HasFooter"), b.hasFooter);
        out.set(sec, s("HeaderNo"), b.headerNo);
        out.set(sec, s("EndNo"), b.endNo);
    }
    // BandID is written from the current id, which renumberDetailBands keeps at base + position.
    out.set(sec, s("BandID"), b.id);
    if (!table)
        out.set(sec, s("TableNo"), b.tableNo);
}

QString elementSection(const ReportElement& e)
{
    // A Rect in band 41 gets the section Rect41 followed by its name. listSection gives
    // Rect41Name, the list naming every Rect of that band.
    return kindPrefix(e.kind) + num(e.bandId) + e.name;
}

QString listSection(ElementKind kind, int bandId)
{
    return kindPrefix(kind) + num(bandId) + s("Name");
}

bool isShape(ElementKind k)
{
    return k == ElementKind::HLine || k == ElementKind::VLine || k == ElementKind::BLine
        || k == ElementKind::Rect || k == ElementKind::Ellipse;
}

ReportElement readElement(const TemplateSections& in, ElementKind kind, int bandId, const QString& name,
                          int position, const QString& masterTable)
{
    const QString sec = kindPrefix(kind) + num(bandId) + name;
    ReportElement e;
    e.kind = kind;
    e.name = name;
    e.bandId = bandId;
    e.left = in.integer(sec, s("Left"), 15);
    e.top = in.integer(sec, s("Top"), 15);
    e.right = in.integer(sec, s("Right"), 100);
    e.bottom = in.integer(sec, s("Bottom"), 60);
    // Missing font keys give the default font at size 9. SysData and Stat with no Text show their
    // stem plus their number within the kind, so the third Stat read shows stem + 3.
    if (e.textual()) {
        e.font.name = in.string(sec, s("FontName"), QStringLiteral("宋体"));
        e.font.size = in.integer(sec, s("FontSize"), 9);
        e.font.color = in.integer(sec, s("FontColor"), 0);
        e.alignment = in.integer(sec, s("Alignment"), 0);
        e.font.bold = in.boolean(sec, s("fsBold"), false);
        e.font.italic = in.boolean(sec, s("fsItalic"), false);
        e.font.underline = in.boolean(sec, s("fsUnderline"), false);
        QString defaultText;
        if (kind == ElementKind::SysData || kind == ElementKind::Stat)
            defaultText = kindStem(kind) + num(position + 1);
        e.text = in.string(sec, s("Text"), defaultText);
    } else {
        // Shapes and pictures always carry the default font, so font keys in their sections are
        // not read.
        e.font = TemplateFont{};
    }
    switch (kind) {
    case ElementKind::Text:
    case ElementKind::PMemo:
        e.tableName = in.string(sec, s("TableName"));
        // An empty TableName on a Text or PMemo means the master table.
        if (e.tableName.isEmpty())
            e.tableName = masterTable;
        e.fieldName = in.string(sec, s("FieldName"));
        break;
    case ElementKind::Label:
        e.labelType = in.string(sec, s("LabelType"), QStringLiteral("rsStandard"));
        break;
    case ElementKind::SysData:
        e.dataType = in.string(sec, s("DataType"));
        e.format = in.string(sec, s("Format"));
        e.prefix = in.string(sec, s("Prefix"));
        e.postfix = in.string(sec, s("Postfix"));
        break;
    case ElementKind::Stat:
        e.statType = in.string(sec, s("StatType"), QStringLiteral("stSUM"));
        e.tableName = in.string(sec, s("TableName"));
        e.fieldName = in.string(sec, s("FieldName"));
        break;
    case ElementKind::Pic:
        // Source has no default here, unlike a new Pic from addElement, which starts with a source
        // set.
        e.source = in.string(sec, s("Source"));
        e.fileName = in.string(sec, s("FileName"));
        e.tableName = in.string(sec, s("TableName"));
        e.fieldName = in.string(sec, s("FieldName"));
        break;
    default:
        break;
    }
    // Only the five shapes read a pen, and VLine alone also reads VAlignment.
    if (isShape(kind)) {
        e.pen.color = in.integer(sec, s("PenColor"), 0);
        e.pen.style = in.integer(sec, s("PenStyle"), 0);
        e.pen.width = in.integer(sec, s("PenWidth"), 1);
        if (kind == ElementKind::VLine)
            e.vAlignment = in.boolean(sec, s("VAlignment"), false);
    }
    return e;
}

void writeElement(TemplateSectionWriter& out, const ReportElement& e, const QString& masterTable)
{
    // The band's list section gets one entry per element, with the name as both key and value.
    // readBandElements finds elements through these keys.
    out.set(listSection(e.kind, e.bandId), e.name, e.name);
    const QString sec = elementSection(e);
    out.set(sec, s("Name"), e.name);
    out.set(sec, s("Left"), e.left);
    out.set(sec, s("Top"), e.top);
    out.set(sec, s("Right"), e.right);
    out.set(sec, s("Bottom"), e.bottom);
    if (e.textual()) {
        out.set(sec, s("FontName"), e.font.name);
        out.set(sec, s("FontSize"), e.font.size);
        out.set(sec, s("FontColor"), e.font.color);
        out.set(sec, s("Alignment"), e.alignment);
        out.set(sec, s("fsBold"), e.font.bold);
        out.set(sec, s("fsItalic"), e.font.italic);
        out.set(sec, s("fsUnderline"), e.font.underline);
        out.set(sec, s("Text"), e.text);
    }
    // The kind's own keys, then the field it is bound to.
    switch (e.kind) {
    case ElementKind::Label:
        out.set(sec, s("LabelType"), e.labelType);
        break;
    case ElementKind::SysData:
        out.set(sec, s("DataType"), e.dataType);
        out.set(sec, s("Format"), e.format);
        out.set(sec, s("Prefix"), e.prefix);
        out.set(sec, s("Postfix"), e.postfix);
        break;
    case ElementKind::Stat:
        out.set(sec, s("StatType"), e.statType);
        break;
    case ElementKind::Pic:
        out.set(sec, s("Source"), e.source);
        out.set(sec, s("FileName"), e.fileName);
        break;
    default:
        break;
    }
    const bool fieldText = e.kind == ElementKind::Text || e.kind == ElementKind::PMemo;
    if (fieldText || e.kind == ElementKind::Stat || e.kind == ElementKind::Pic) {
        // An empty table on a Text or PMemo is written as the master table, matching what
        // readElement fills in.
        out.set(sec, s("TableName"), fieldText && e.tableName.isEmpty() ? masterTable : e.tableName);
        out.set(sec, s("FieldName"), e.fieldName);
    }
    if (isShape(e.kind)) {
        out.set(sec, s("PenColor"), e.pen.color);
        out.set(sec, s("PenStyle"), e.pen.style);
        out.set(sec, s("PenWidth"), e.pen.width);
        if (e.kind == ElementKind::VLine)
            out.set(sec, s("VAlignment"), e.vAlignment);
    }
}

// Names already read, per kind: names are unique within a kind, and a repeated one
// would share its section.
using NamesByKind = std::array<QSet<QString>, ElementKindCount>;

// The elements of one band, kind by kind, each kind in its list order.
void readBandElements(const TemplateSections& in, ReportTemplate& t, int bandId, NamesByKind& names)
{
    for (ElementKind kind : fileKindOrder()) {
        // There is one name set per kind for the whole read, not per band. A name already read for
        // this kind in an earlier band is skipped too.
        QSet<QString>& seen = names[std::size_t(int(kind) - 1)];
        for (const IniEntry& entry : in.entries(listSection(kind, bandId))) {
            // Empty keys are dropped. So are repeated names, since a second element with the same
            // name would read the same section.
            if (entry.key.isEmpty() || seen.contains(entry.key))
                continue;
            // The position is the count of this kind already read, so the default display text
            // numbers elements in read order.
            t.elements.append(readElement(in, kind, bandId, entry.key, int(seen.size()), t.tableName));
            seen.insert(entry.key);
        }
    }
}

// The designer keeps each kind's elements in the order the file holds their sections,
// so that a template saved again unchanged gives the same bytes, whatever order it was
// made in. An element without a section of its own follows the one listed before it.
void keepFileOrder(const TemplateSections& in, ReportTemplate& t)
{
    // Each element's sort key is its section's position × 100000. An element without a section
    // takes the previous key in its list plus 1, or its list's position × 100000 + 1. With a list
    // at position 7 holding A (section at 12) then B (no section), A gets 1200000 and B gets
    // 1200001.
    QList<std::pair<qint64, qsizetype>> keys;
    QHash<QString, qint64> lastInList;
    for (qsizetype i = 0; i < t.elements.size(); ++i) {
        const ReportElement& e = t.elements[i];
        const QString list = listSection(e.kind, e.bandId);
        const int own = in.position(elementSection(e));
        qint64 key;
        if (own >= 0)
            key = qint64(own) * 100000;
        else
            key = lastInList.value(list, qint64(in.position(list)) * 100000) + 1;
        lastInList[list] = key;
        keys.append({key, i});
    }
    // The stable sort keeps read order for equal keys. Kinds and bands are mixed here, but the
    // writer groups by kind again, so only the order within each kind reaches the file.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<ReportElement> ordered;
    ordered.reserve(t.elements.size());
    for (const auto& k : keys)
        ordered.append(t.elements[k.second]);
    t.elements = ordered;
}

// Band order of loading: page header, title, column header, detail; each detail table
// with its header and footer; summary; page footer. The designer also keeps what no
// table names and the group bands, after the rest.
QList<int> elementBandOrder(const ReportTemplate& t, ReadPurpose purpose)
{
    QList<int> ids;
    // Fixed ids 1–4 are the page header, title, column header and detail. An absent fixed band
    // adds no elements.
    for (int id = 1; id <= 4; ++id)
        if (t.fixed[std::size_t(id - 1)].present)
            ids.append(id);
    for (const ReportBand& table : t.detailTables) {
        // A table's header comes before it and its footer after it. A headerNo or endNo outside
        // its list adds nothing.
        if (table.hasHeader && table.headerNo >= 0 && table.headerNo < t.detailHeaders.size())
            ids.append(t.detailHeaders[table.headerNo].id);
        ids.append(table.id);
        if (table.hasFooter && table.endNo >= 0 && table.endNo < t.detailFooters.size())
            ids.append(t.detailFooters[table.endNo].id);
    }
    for (int id = 5; id <= 6; ++id)
        if (t.fixed[std::size_t(id - 1)].present)
            ids.append(id);
    // A read for any purpose other than Design skips unlinked headers and footers and all group
    // bands, so their elements are not loaded.
    if (purpose == ReadPurpose::Design) {
        for (const QList<ReportBand>* list : {&t.detailHeaders, &t.detailFooters, &t.groupHeaders, &t.groupFooters})
            for (const ReportBand& b : *list)
                if (!ids.contains(b.id))
                    ids.append(b.id);
    }
    // Two tables naming the same header would list its id twice. Only the first is kept, so its
    // elements are read once.
    QList<int> unique;
    for (int id : ids)
        if (!unique.contains(id))
            unique.append(id);
    return unique;
}

} // namespace

QString sizeKeyStem(BandKind kind)
{
    // Any kind other than the four named ones, fixed kinds included, gets GroupEnd.
    switch (kind) {
    case BandKind::DetailTable: return s("DetailTable");
    case BandKind::DetailHeader: return s("DetailHeader");
    case BandKind::DetailFooter: return s("DetailEnd");
    case BandKind::GroupHeader: return s("GroupHeader");
    default: return s("GroupEnd");
    }
}

ReportTemplate parseTemplate(const QString& text, ReadPurpose purpose)
{
    const TemplateSections in = TemplateSections::parse(text);
    ReportTemplate t;
    // Text without any section bracket, such as an empty file, gets the blank-line style whatever
    // the parser reports.
    if (in.blankLineBetweenSections() || !text.contains(QLatin1Char('[')))
        t.blankLineBetweenSections = true;
    else
        t.blankLineBetweenSections = false;
    t.sysName = in.string(ReportSetup, s("SysName"));
    t.tableName = in.string(ReportSetup, s("TableName"));

    PageSetup& p = t.page;
    p.width = in.integer(PageSetupSection, s("PageWidth"), 794);
    p.height = in.integer(PageSetupSection, s("PageHeight"), 1123);
    p.leftMargin = in.integer(PageSetupSection, s("LeftMargins"), 38);
    p.rightMargin = in.integer(PageSetupSection, s("RightMargins"), 38);
    p.topMargin = in.integer(PageSetupSection, s("TopMargins"), 38);
    p.bottomMargin = in.integer(PageSetupSection, s("BottomMargins"), 38);
    p.columns = in.integer(PageSetupSection, s("Columns"), 1);
    p.hInterval = in.integer(PageSetupSection, s("HInterval"), 0);
    // The colour counts as stored only when BkColor has a non-empty value, so a missing or empty
    // key is left out again on write.
    p.backgroundStored = !in.string(PageSetupSection, s("BkColor")).isEmpty();
    p.backgroundColor = in.integer(PageSetupSection, s("BkColor"), 0xFFFFFF);

    t.firstPageHeader = in.boolean(BandSection, s("HasFirstPageHeader"), false);
    t.lastPageFooter = in.boolean(BandSection, s("HasLastPageFooter"), false);
    const int content = p.contentWidth();
    for (ReportBand& b : t.fixed) {
        const FixedBandInfo& info = fixedBandInfo(b.kind);
        // A fixed band whose flag is missing counts as absent.
        b.present = in.boolean(BandSection, s(info.flagKey), false);
        // An absent band's section is kept as it was written, so nothing changes on save.
        b.height = in.integer(b.name, s(info.heightKey), 0);
        if (b.kind == BandKind::Detail)
            b.width = in.integer(b.name, s("DetailW"), content);
        readFrameFontPen(in, b.name, b);
    }

    // Each band from 1 to the clamped count is read even if its section is missing, and is then
    // filled with defaults.
    const int tables = boundedCount(in, "DetailTableCount");
    for (int k = 1; k <= tables; ++k)
        t.detailTables.append(readVariableBand(in, BandKind::DetailTable, k, content));
    const int headers = boundedCount(in, "DetailHeaderCount");
    for (int k = 1; k <= headers; ++k)
        t.detailHeaders.append(readVariableBand(in, BandKind::DetailHeader, k, content));
    const int footers = boundedCount(in, "DetailEndCount");
    for (int k = 1; k <= footers; ++k)
        t.detailFooters.append(readVariableBand(in, BandKind::DetailFooter, k, content));
    if (purpose == ReadPurpose::Design) {
        const int groupHeads = boundedCount(in, "GroupHeaderCount");
        for (int k = 1; k <= groupHeads; ++k)
            t.groupHeaders.append(readVariableBand(in, BandKind::GroupHeader, k, content));
        const int groupEnds = boundedCount(in, "GroupEndCount");
        for (int k = 1; k <= groupEnds; ++k)
            t.groupFooters.append(readVariableBand(in, BandKind::GroupFooter, k, content));
    }

    NamesByKind names;
    for (int id : elementBandOrder(t, purpose))
        readBandElements(in, t, id, names);
    // Only the designer's copy is reordered. Otherwise elements stay in band order.
    if (purpose == ReadPurpose::Design)
        keepFileOrder(in, t);
    return t;
}

ReportTemplate readTemplateFile(const QString& path, ReadPurpose purpose)
{
    QFile f(path);
    // A file that cannot be opened reads as the empty template: every band absent and no elements.
    if (!f.open(QIODevice::ReadOnly))
        return ReportTemplate{};
    return parseTemplate(decodeText(f.readAll()).text, purpose);
}

QString templateText(const ReportTemplate& t)
{
    TemplateSectionWriter out;
    out.set(ReportSetup, s("SysName"), t.sysName);
    out.set(ReportSetup, s("TableName"), t.tableName);

    const PageSetup& p = t.page;
    out.set(PageSetupSection, s("PageWidth"), p.width);
    out.set(PageSetupSection, s("PageHeight"), p.height);
    out.set(PageSetupSection, s("LeftMargins"), p.leftMargin);
    out.set(PageSetupSection, s("RightMargins"), p.rightMargin);
    out.set(PageSetupSection, s("TopMargins"), p.topMargin);
    out.set(PageSetupSection, s("BottomMargins"), p.bottomMargin);
    out.set(PageSetupSection, s("Columns"), p.columns);
    out.set(PageSetupSection, s("HInterval"), p.hInterval);
    if (p.backgroundStored)
        out.set(PageSetupSection, s("BkColor"), p.backgroundColor);

    for (const ReportBand& b : t.fixed)
        out.set(BandSection, s(fixedBandInfo(b.kind).flagKey), b.present);
    out.set(BandSection, s("HasFirstPageHeader"), t.firstPageHeader);
    out.set(BandSection, s("HasLastPageFooter"), t.lastPageFooter);
    // BandWidth is always the content width, never a band's stored width.
    out.set(BandSection, s("BandWidth"), p.contentWidth());

    for (const ReportBand& b : t.fixed) {
        out.set(b.name, s(fixedBandInfo(b.kind).heightKey), b.height);
        if (b.kind == BandKind::Detail)
            out.set(b.name, s("DetailW"), p.columns < 2 ? p.contentWidth() : b.width);
        writeFrameFontPen(out, b.name, b);
    }

    const struct {
        const QList<ReportBand>* list;
        const char* countKey;
    } variable[] = {
        {&t.detailTables, "DetailTableCount"},
        {&t.detailHeaders, "DetailHeaderCount"},
        {&t.detailFooters, "DetailEndCount"},
        {&t.groupHeaders, "GroupHeaderCount"},
        {&t.groupFooters, "GroupEndCount"},
    };
    for (const auto& v : variable) {
        // An empty list writes neither its count nor any section, so reading this text back gives
        // a count of 0 and no bands.
        if (v.list->isEmpty())
            continue;
        out.set(ReportSetup, s(v.countKey), int(v.list->size()));
        for (int k = 0; k < v.list->size(); ++k)
            writeVariableBand(out, v.list->at(k), k + 1);
    }

    // Elements go out kind by kind in fileKindOrder and, within a kind, in list order, the order
    // readBandElements and keepFileOrder produce.
    for (ElementKind kind : fileKindOrder())
        for (const ReportElement& e : t.elements)
            if (e.kind == kind)
                writeElement(out, e, t.tableName);
    return out.text(t.blankLineBetweenSections);
}

QByteArray templateBytes(const ReportTemplate& t)
{
    return toGb18030(templateText(t));
}

void writeTemplateFile(const ReportTemplate& t, const QString& path)
{
    QSaveFile f(path);
    const QByteArray bytes = templateBytes(t);
    // QSaveFile replaces the target only on commit. A failed open, short write or failed commit
    // leaves the old file as it was and throws Error naming the path.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Error(QStringLiteral("模板文件不能写入：") + path);
}

} // namespace kesto::report
