/*
 * Turns a report template into the rows of a property panel and writes edited values back into it.
 * A Subject names what is shown. Code 0 is the page, codes 81 to 86 are the fixed bands, and 41,
 * 71, 91, 51 and 61 pick one of the band lists by index; an element uses its kind's value as code
 * and its position in t_.elements. rows builds the row list for a subject. apply sends the row
 * name and text to applyPage, applyBand or applyElement, which parse the value and either change
 * t_ (or the sheet's own page frames and top alignments) or return an empty ApplyResult. Rows are
 * matched by their text, so a row name must be the same where the row is built and where it is
 * applied.
 */
#include "reportdesigner/PropertySheet.h"

#include "core/SourceText.h"
#include "core/config/ConfigFile.h"
#include "reportdesigner/DesignGeometry.h"

namespace kesto::report {
namespace {

QStringList words(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* w : list)
        out.append(kesto::s(w));
    return out;
}

// Each list is built once, on first use. A word's index is the stored value, and index 0 is the
// 'on' choice wherever a flag is shown.
const QStringList& presence() { static const QStringList w = words({"有", "无"}); return w; }
const QStringList& printing() { static const QStringList w = words({"打印", "不打印"}); return w; }
const QStringList& alignments() { static const QStringList w = words({"左对齐", "居中对齐", "右对齐"}); return w; }
const QStringList& verticals() { static const QStringList w = words({"顶对齐", "居中对齐", "下对齐"}); return w; }
const QStringList& penStyles()
{
    // The index is the pen style number that qtPenStyle reads, so reordering this list changes
    // which style an existing pen value means.
    static const QStringList w = words({"实线", "虚线", "点线", "点划线", "双点划线", "无线", "内收实线"});
    return w;
}
const QStringList& papers() { static const QStringList w = words({"A3", "A4", "A4Small", "A5", "自定义"}); return w; }
const QStringList& sources() { static const QStringList w = words({"文件", "数据库"}); return w; }

// Pairs a word shown in the panel with the code kept in the element; rows show words, and apply
// turns the word back into its code.
struct Coded {
    const char* word;
    const char* code;
};
constexpr Coded SysDataTypes[] = {
    {"当前页码", "dtPageNumber"}, {"总页数", "dtPageCount"}, {"当前日期", "dtDate"},
    {"当前日期时间", "dtDateTime"}, {"当前时间", "dtTime"}, {"主表数据表名", "dtMTableName"},
    {"从表数据表名", "dtDTableName"}, {"记录总数", "dtDetailCount"}, {"记录序号", "dtDetailNo"},
};
constexpr Coded LabelTypes[] = {{"当前页码", "rsPageNumber"}, {"总页数", "rsPageCount"}};
constexpr Coded StatTypes[] = {
    {"总和", "stSUM"}, {"平均值", "stAVG"}, {"个数", "stCOUNT"}, {"最大值", "stMAX"}, {"最小值", "stMIN"},
};

template <std::size_t N>
QStringList wordsOf(const Coded (&table)[N])
{
    QStringList out;
    for (const Coded& c : table)
        out.append(kesto::s(c.word));
    return out;
}
// An unknown or empty code gives an empty word, so the pick row simply shows no choice.
template <std::size_t N>
QString wordFor(const Coded (&table)[N], const QString& code)
{
    for (const Coded& c : table)
        if (code == QLatin1String(c.code))
            return kesto::s(c.word);
    return {};
}
// Gives nullopt for a word not in the table, and the caller then refuses the edit.
template <std::size_t N>
std::optional<QString> codeFor(const Coded (&table)[N], const QString& word)
{
    for (const Coded& c : table)
        if (word == kesto::s(c.word))
            return QString::fromLatin1(c.code);
    return std::nullopt;
}

PropertyRow text(const char* name, const QString& value) { return {kesto::s(name), value, RowEditor::Text, {}}; }
PropertyRow shown(const char* name, const QString& value) { return {kesto::s(name), value, RowEditor::ReadOnly, {}}; }
PropertyRow pick(const char* name, const QString& value, const QStringList& list)
{
    return {kesto::s(name), value, RowEditor::Pick, list};
}
PropertyRow pickIndex(const char* name, int index, const QStringList& list)
{
    // An index outside the list, such as pen style 7 or −1, shows an empty value instead of
    // reading past the list.
    return pick(name, index >= 0 && index < list.size() ? list[index] : QString(), list);
}
// True shows the first word and false the second; the apply functions reverse this by taking index
// 0 as true.
PropertyRow yesNoRow(const char* name, bool on) { return pick(name, PropertySheet::yesNo()[on ? 0 : 1], PropertySheet::yesNo()); }
PropertyRow cm(const char* name, int px) { return text(name, centimetres(px)); }
PropertyRow color(const char* name, int c) { return {kesto::s(name), QString::number(c), RowEditor::Color, {}}; }

// Blanks around the number are trimmed. Any other text, or a number too large for int, gives
// nothing.
std::optional<int> integer(const QString& value)
{
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// A positive length; anything else leaves the model as it was.
std::optional<int> positiveLength(const QString& value)
{
    // A text that rounds to 0 pixels counts as not positive and is refused too.
    const auto px = pixelsFromCentimetres(value);
    return px && *px > 0 ? px : std::nullopt;
}

int wordIndex(const QStringList& list, const QString& value)
{
    // Matches exactly, without trimming; a value not in the list gives −1, which the callers
    // refuse.
    return int(list.indexOf(value));
}


} // namespace

const QStringList& PropertySheet::yesNo()
{
    static const QStringList w = words({"是", "否"});
    return w;
}

QString PropertySheet::fontText(const QString& name, int size)
{
    // For example, name Serif and size 9 give "Serif[9]".
    return name + QLatin1Char('[') + QString::number(size) + QLatin1Char(']');
}

Subject Subject::ofBand(const ReportTemplate& t, int bandId)
{
    // Fixed band ids map directly to codes: band 1 becomes 81 and band 6 becomes 86, always with
    // index 0.
    if (bandId >= 1 && bandId <= FixedBandCount)
        return {80 + bandId, 0};
    // Other ids are searched in these five lists; the result is that list's code and the band's
    // position in it.
    const struct {
        const QList<ReportBand>* list;
        int code;
    } lists[] = {{&t.detailTables, 41}, {&t.detailHeaders, 71}, {&t.detailFooters, 91},
                 {&t.groupHeaders, 51}, {&t.groupFooters, 61}};
    for (const auto& l : lists)
        for (int i = 0; i < l.list->size(); ++i)
            if (l.list->at(i).id == bandId)
                return {l.code, i};
    // An id found in no list falls back to the page.
    return page();
}

Subject Subject::ofElement(const ReportTemplate& t, int elementIndex)
{
    // An index outside t_.elements falls back to the page rather than naming a missing element.
    if (elementIndex < 0 || elementIndex >= t.elements.size())
        return page();
    return {int(t.elements[elementIndex].kind), elementIndex};
}

ReportBand* PropertySheet::band(const Subject& s) const
{
    // Fixed band codes index t_.fixed directly (81 reads fixed[0]) and ignore s.index.
    if (s.code >= 81 && s.code <= 86)
        return &t_.fixed[std::size_t(s.code - 81)];
    QList<ReportBand>* list = nullptr;
    switch (s.code) {
    case 41: list = &t_.detailTables; break;
    case 71: list = &t_.detailHeaders; break;
    case 91: list = &t_.detailFooters; break;
    case 51: list = &t_.groupHeaders; break;
    case 61: list = &t_.groupFooters; break;
    default: return nullptr;
    }
    // The index is checked against the list's current size, so a subject whose band is gone gives
    // null.
    return s.index >= 0 && s.index < list->size() ? &(*list)[s.index] : nullptr;
}

ReportElement* PropertySheet::element(const Subject& s) const
{
    if (!s.isElement() || s.index < 0 || s.index >= t_.elements.size())
        return nullptr;
    ReportElement& e = t_.elements[s.index];
    // The element must still be of the subject's kind; if another kind now holds that position,
    // the result is null rather than the wrong element.
    return int(e.kind) == s.code ? &e : nullptr;
}

bool PropertySheet::refusedTable(const QString& value) const
{
    const QString table = value.trimmed();
    // A blank name always passes, and so does every name when no tableAllowed_ check is set;
    // otherwise the check decides.
    return tableAllowed_ && !table.isEmpty() && !tableAllowed_(table);
}

QList<PropertyRow> PropertySheet::rows(const Subject& s) const
{
    if (s.code == 0)
        return pageRows();
    if (s.isElement())
        return elementRows(s);
    return bandRows(s);
}

QList<PropertyRow> PropertySheet::pageRows() const
{
    const PageSetup& p = t_.page;
    QList<PropertyRow> r{shown("名称", kesto::s("页面"))};
    // The entries follow the order of the fixed bands, matching t_.fixed[i] here and BandKind(i)
    // in applyPage. The list in applyPage must stay identical.
    const char* includes[] = {"包含页眉", "包含表头", "包含主表标题", "包含主表明细", "包含表尾", "包含页脚"};
    for (int i = 0; i < FixedBandCount; ++i)
        r.append(yesNoRow(includes[i], t_.fixed[std::size_t(i)].present));
    // Index 0, the first word, is shown when the page prints that header or footer.
    r.append(pickIndex("首页页眉", t_.firstPageHeader ? 0 : 1, printing()));
    r.append(pickIndex("尾页页脚", t_.lastPageFooter ? 0 : 1, printing()));
    r.append(pick("大小", p.paper, papers()));
    r.append(cm("宽度", p.width));
    r.append(cm("高度", p.height));
    r.append(cm("左边距", p.leftMargin));
    r.append(cm("右边距", p.rightMargin));
    r.append(cm("上边距", p.topMargin));
    r.append(cm("下边距", p.bottomMargin));
    const char* frames[] = {"左边框", "右边框", "上边框", "下边框"};
    // The page frames live in the sheet's pageFrames_, not in the template.
    for (int i = 0; i < 4; ++i)
        r.append(pickIndex(frames[i], pageFrames_[std::size_t(i)] ? 0 : 1, presence()));
    return r;
}

QList<PropertyRow> PropertySheet::bandRows(const Subject& s) const
{
    const ReportBand* b = band(s);
    if (!b)
        return {};
    const bool detail = b->kind == BandKind::Detail;
    const bool table = b->kind == BandKind::DetailTable;
    QString title;
    // Fixed bands take their title from their kind; the other bands use their caption.
    if (s.code >= 81 && s.code <= 86)
        title = kesto::s(fixedBandInfo(b->kind).title);
    else
        title = bandCaption(*b).trimmed();
    QList<PropertyRow> r{shown("名称", title)};
    if (detail) {
        r.append(text("列数", QString::number(t_.page.columns)));
        r.append(text("列间距", QString::number(t_.page.hInterval)));
    } else {
        r.append(pickIndex("有无", b->present ? 0 : 1, presence()));
    }
    if (table) {
        r.append(pickIndex("从表表头", b->hasHeader ? 0 : 1, presence()));
        r.append(pickIndex("从表表尾", b->hasFooter ? 0 : 1, presence()));
        r.append(text("列数", QString::number(b->columns)));
        r.append(text("列间距", QString::number(b->hInterval)));
    }
    // The width is read-only here. A detail band shows the detail column width; any other band
    // shows its own width, or the page content width when its own is 0 or less.
    const int width = detail ? t_.detailWidth() : (b->width > 0 ? b->width : t_.page.contentWidth());
    r.append(shown("左边距", centimetres(t_.page.leftMargin)));
    r.append(shown("右边距", centimetres(t_.page.rightMargin)));
    r.append(shown("宽度", centimetres(width)));
    r.append(cm("高度", b->height));
    r.append(yesNoRow("左边框", b->leftFrame));
    r.append(yesNoRow("右边框", b->rightFrame));
    r.append(yesNoRow("上边框", b->topFrame));
    r.append(yesNoRow("下边框", b->bottomFrame));
    r.append(text("边框粗细", QString::number(b->pen.width)));
    r.append(color("边框颜色", b->pen.color));
    r.append(pickIndex("边框样式", b->pen.style, penStyles()));
    r.append({kesto::s("字体"), fontText(b->fontName, b->fontSize), RowEditor::Font, {}});
    r.append(color("字体颜色", b->fontColor));
    // value() reads without inserting, so a band that was never edited shows the default
    // alignment.
    const TopAlignment align = topAlignment_.value(b->id);
    if (table)
        r.append(text("从表数据表", b->tableName));
    // Label rows appear for column and detail headers, and field rows for detail bands and detail
    // tables; both pairs read the same per-band entry.
    if (b->kind == BandKind::ColumnHeader || b->kind == BandKind::DetailHeader) {
        r.append(yesNoRow("标签上对齐", align.on));
        r.append(cm("标签上边距", align.top));
    }
    if (detail || table) {
        r.append(yesNoRow("字段上对齐", align.on));
        r.append(cm("字段上边距", align.top));
    }
    if (b->kind == BandKind::GroupHeader) {
        r.append(text("数据表", b->tableName));
        // A group header lists the fields of its own table, or of the template's table when it
        // names none; without a fields_ callback the list is empty.
        QStringList fieldWords = fields_ ? fields_(b->tableName.isEmpty() ? t_.tableName : b->tableName) : QStringList();
        r.append(pick("分组字段", b->fieldName, fieldWords));
    }
    return r;
}

QList<PropertyRow> PropertySheet::elementRows(const Subject& s) const
{
    const ReportElement* e = element(s);
    if (!e)
        return {};
    QList<PropertyRow> r{shown("名称", e->name)};
    // Width and height come from the edges; for lines one of them is the length shown below.
    const int width = e->right - e->left, height = e->bottom - e->top;
    const ReportBand* own = t_.band(e->bandId);
    const bool inDetailTable = own && own->kind == BandKind::DetailTable;
    auto fieldsFor = [&](const QString& table) {
        return fields_ ? fields_(table.isEmpty() ? t_.tableName : table) : QStringList();
    };
    if (e->textual()) {
        r.append(text("内容", e->text));
        r.append({kesto::s("字体"), fontText(e->font.name, e->font.size), RowEditor::Font, {}});
        r.append(color("字体颜色", e->font.color));
        r.append(yesNoRow("自动大小", e->autoSize));
        r.append(pickIndex("水平对齐", e->alignment, alignments()));
        r.append(pickIndex("垂直对齐", e->verticalAlignment, verticals()));
        r.append(cm("左边距", e->left));
        r.append(cm("上边距", e->top));
        r.append(cm("宽度", width));
        r.append(cm("高度", height));
        switch (e->kind) {
        case ElementKind::Text:
        case ElementKind::PMemo: {
            r.append(text("关联数据表", e->tableName));
            PropertyRow field = text("关联字段", e->fieldName);
            // Only inside a detail table does the field of a text or memo become a pick list;
            // elsewhere it stays free text.
            if (inDetailTable) {
                field.editor = RowEditor::Pick;
                field.words = fieldsFor(e->tableName);
            }
            r.append(field);
            break;
        }
        case ElementKind::Label:
            r.append(pick("数据类型", wordFor(LabelTypes, e->labelType), wordsOf(LabelTypes)));
            break;
        case ElementKind::SysData:
            r.append(pick("数据类型", wordFor(SysDataTypes, e->dataType), wordsOf(SysDataTypes)));
            r.append(text("前缀", e->prefix));
            r.append(text("后缀", e->postfix));
            break;
        case ElementKind::Stat:
            r.append(text("关联数据表", e->tableName));
            r.append(pick("统计字段", e->fieldName, fieldsFor(e->tableName)));
            r.append(pick("统计类型", wordFor(StatTypes, e->statType), wordsOf(StatTypes)));
            break;
        default:
            break;
        }
    } else if (e->kind == ElementKind::Pic) {
        // Pictures get their source and file rows, and their field comes from a pick list of the
        // linked table.
        r.append(pick("来源", e->source, sources()));
        r.append({kesto::s("文件名称"), e->fileName, RowEditor::Picture, {}});
        r.append(text("关联数据表", e->tableName));
        r.append(pick("关联字段", e->fieldName, fieldsFor(e->tableName)));
        r.append(cm("左边距", e->left));
        r.append(cm("上边距", e->top));
        r.append(cm("宽度", width));
        r.append(cm("高度", height));
    } else {
        // Every remaining kind gets pen rows, followed by its position and size.
        r.append(text("线条粗细", QString::number(e->pen.width)));
        r.append(color("线条颜色", e->pen.color));
        r.append(pickIndex("线条样式", e->pen.style, penStyles()));
        // For a VLine the top comes before the left, and its length is the height; for an HLine
        // the length is the width.
        if (e->kind == ElementKind::VLine) {
            r.append(cm("上边距", e->top));
            r.append(cm("左边距", e->left));
            r.append(cm("线条长度", height));
            r.append(yesNoRow("上下对齐", e->vAlignment));
        } else {
            r.append(cm("左边距", e->left));
            r.append(cm("上边距", e->top));
            if (e->kind == ElementKind::HLine) {
                r.append(cm("线条长度", width));
                r.append(yesNoRow("左右对齐", e->spansWidth));
            } else {
                r.append(cm("宽度", width));
                r.append(cm("高度", height));
            }
        }
    }
    // Every element gets the lock row last.
    r.append(yesNoRow("锁定部件", e->locked));
    return r;
}

ApplyResult PropertySheet::apply(const Subject& s, const QString& row, const QString& value)
{
    if (s.code == 0)
        return applyPage(row, value);
    if (s.isElement())
        return applyElement(s, row, value);
    return applyBand(s, row, value);
}

ApplyResult PropertySheet::applyPage(const QString& row, const QString& value)
{
    // Most page edits return this result; edits to band presence and page lengths set the second
    // flag instead.
    ApplyResult done{true, false, {}, {}};
    PageSetup& p = t_.page;
    const char* includes[] = {"包含页眉", "包含表头", "包含主表标题", "包含主表明细", "包含表尾", "包含页脚"};
    for (int i = 0; i < FixedBandCount; ++i) {
        if (row != kesto::s(includes[i]))
            continue;
        // Index 0 means the band is shown; a word outside yes/no is refused.
        const int on = wordIndex(yesNo(), value);
        if (on < 0)
            return {};
        t_.setFixedBandPresent(BandKind(i), on == 0);
        return {true, true, {}, {}};
    }
    if (row == kesto::s("首页页眉") || row == kesto::s("尾页页脚")) {
        const int w = wordIndex(printing(), value);
        if (w < 0)
            return {};
        (row == kesto::s("首页页眉") ? t_.firstPageHeader : t_.lastPageFooter) = w == 0;
        return done;
    }
    if (row == kesto::s("大小")) {
        if (!papers().contains(value))
            return {};
        p.paper = value;
        return done;
    }
    // Width and height must be above 0, while margins may be 0; negatives are refused for all of
    // them.
    const struct {
        const char* name;
        int* field;
        bool positive;
    } lengths[] = {
        {"宽度", &p.width, true}, {"高度", &p.height, true},
        {"左边距", &p.leftMargin, false}, {"右边距", &p.rightMargin, false},
        {"上边距", &p.topMargin, false}, {"下边距", &p.bottomMargin, false},
    };
    for (const auto& l : lengths) {
        if (row != kesto::s(l.name))
            continue;
        const auto px = pixelsFromCentimetres(value);
        if (!px || *px < 0 || (l.positive && *px == 0))
            return {};
        // The new value is tried in place and the old one put back if the page's content width
        // would drop to 0 or below.
        const int old = *l.field;
        *l.field = *px;
        if (p.contentWidth() <= 0) {
            *l.field = old;
            return {};
        }
        return {true, true, {}, {}};
    }
    const char* frames[] = {"左边框", "右边框", "上边框", "下边框"};
    for (int i = 0; i < 4; ++i)
        if (row == kesto::s(frames[i])) {
            const int w = wordIndex(presence(), value);
            if (w < 0)
                return {};
            // This writes only the sheet's own frame flags; the template is left as it is.
            pageFrames_[std::size_t(i)] = w == 0;
            return done;
        }
    return {};
}

void PropertySheet::alignTops(int bandId, ElementKind kind)
{
    // Only acts when alignment is on for the band. Every element of that kind in the band then
    // moves so its top equals a.top and its height is kept; for example, top 40 and bottom 60 with
    // a.top 10 become 10 and 30. Left and right are untouched.
    const TopAlignment a = topAlignment_.value(bandId);
    if (!a.on)
        return;
    for (ReportElement& e : t_.elements)
        if (e.bandId == bandId && e.kind == kind) {
            const int height = e.bottom - e.top;
            e.top = a.top;
            e.bottom = a.top + height;
        }
}

ApplyResult PropertySheet::applyBand(const Subject& s, const QString& row, const QString& value)
{
    ReportBand* b = band(s);
    if (!b)
        return {};
    const ApplyResult done{true, false, {}, {}};
    // Both indexes are computed up front; each is −1 when the value is not in its list.
    const int yes = wordIndex(yesNo(), value);
    const int has = wordIndex(presence(), value);
    if (row == kesto::s("有无")) {
        // A band can be removed through this row but not added: the first word, or a word not in
        // the list, is refused.
        if (has < 0 || has == 0)
            return {};
        switch (b->kind) {
        case BandKind::DetailTable:
            // A detail table still holding its header or footer is not removed, and the result
            // carries a message saying which one must go first.
            switch (t_.removeDetailTable(s.index)) {
            case BandChange::HasHeader: return {false, false, kesto::s("先删除其所属的从表表头，才能删除从表明细！  "), {}};
            case BandChange::HasFooter: return {false, false, kesto::s("先删除其所属的从表表尾，才能删除从表明细！  "), {}};
            default: return {true, true, {}, {}};
            }
        case BandKind::DetailHeader:
            t_.removeDetailHeader(s.index);
            return {true, true, {}, {}};
        case BandKind::DetailFooter:
            t_.removeDetailFooter(s.index);
            return {true, true, {}, {}};
        // Group headers and footers cannot be removed through this row.
        case BandKind::GroupHeader:
        case BandKind::GroupFooter:
            return {};
        default:
            // Fixed bands are only marked absent.
            t_.setFixedBandPresent(b->kind, false);
            return {true, true, {}, {}};
        }
    }
    if (b->kind == BandKind::DetailTable && (row == kesto::s("从表表头") || row == kesto::s("从表表尾"))) {
        const bool header = row == kesto::s("从表表头");
        // Choosing the first word adds a header or footer to this detail table; any outcome other
        // than Done is refused.
        if (has == 0) {
            const BandChange c = header ? t_.addDetailHeader(s.index) : t_.addDetailFooter(s.index);
            return c == BandChange::Done ? ApplyResult{true, true, {}, {}} : ApplyResult{};
        }
        // Asking for absent while one exists gives a message instead, because it is removed from
        // the header or footer band itself.
        if (has == 1 && (header ? b->hasHeader : b->hasFooter))
            return {false, false,
                    header ? kesto::s("在其所属的从表表头中删除从表表头！  ") : kesto::s("在其所属的从表表尾中删除从表表尾！  "), {}};
        return {};
    }
    if (row == kesto::s("列数") || row == kesto::s("列间距")) {
        const auto n = integer(value);
        // Both values must be whole numbers of 0 or more, and the column count at least 1.
        if (!n || *n < 0 || (row == kesto::s("列数") && *n < 1))
            return {};
        // For the detail band these rows edit the page. The whole page setup is restored if the
        // detail width would drop to 0 or below; otherwise the band's width follows the new detail
        // width.
        if (b->kind == BandKind::Detail) {
            PageSetup before = t_.page;
            (row == kesto::s("列数") ? t_.page.columns : t_.page.hInterval) = *n;
            if (t_.detailWidth() <= 0) {
                t_.page = before;
                return {};
            }
            b->width = t_.detailWidth();
            return {true, true, {}, {}};
        }
        (row == kesto::s("列数") ? b->columns : b->hInterval) = *n;
        return done;
    }
    // The height must round to more than 0 pixels.
    if (row == kesto::s("高度")) {
        const auto px = positiveLength(value);
        if (!px)
            return {};
        b->height = *px;
        return {true, true, {}, {}};
    }
    const struct {
        const char* name;
        bool ReportBand::*flag;
    } frames[] = {{"左边框", &ReportBand::leftFrame}, {"右边框", &ReportBand::rightFrame},
                  {"上边框", &ReportBand::topFrame}, {"下边框", &ReportBand::bottomFrame}};
    for (const auto& f : frames)
        if (row == kesto::s(f.name)) {
            if (yes < 0)
                return {};
            b->*f.flag = yes == 0;
            return done;
        }
    if (row == kesto::s("边框粗细")) {
        const auto n = integer(value);
        if (!n || *n <= 0)
            return {};
        b->pen.width = *n;
        return done;
    }
    // Colours go through applyColor, which checks the range and the row.
    if (row == kesto::s("边框颜色") || row == kesto::s("字体颜色")) {
        const auto c = integer(value);
        return c ? applyColor(s, row, *c) : ApplyResult{};
    }
    if (row == kesto::s("边框样式")) {
        const int style = wordIndex(penStyles(), value);
        if (style < 0)
            return {};
        b->pen.style = style;
        return done;
    }
    // The trimmed name is also returned in the last field of the result.
    if (row == kesto::s("从表数据表") && b->kind == BandKind::DetailTable) {
        if (refusedTable(value))
            return {};
        b->tableName = value.trimmed();
        return {true, false, {}, b->tableName};
    }
    if (row == kesto::s("数据表") && b->kind == BandKind::GroupHeader) {
        if (refusedTable(value))
            return {};
        b->tableName = value.trimmed();
        return done;
    }
    // The group field is stored as given, without checking it against the pick list.
    if (row == kesto::s("分组字段") && b->kind == BandKind::GroupHeader) {
        b->fieldName = value.trimmed();
        return done;
    }
    // Both row pairs share one TopAlignment per band id. Label rows realign the band's labels and
    // field rows its texts.
    const bool labels = row == kesto::s("标签上对齐") || row == kesto::s("标签上边距");
    const bool fields = row == kesto::s("字段上对齐") || row == kesto::s("字段上边距");
    if (labels || fields) {
        // operator[] creates the band's entry on its first edit.
        TopAlignment& a = topAlignment_[b->id];
        // Rows ending in this word are the on/off switch; the other row of the pair is the top
        // margin, which may be 0.
        if (row.endsWith(kesto::s("对齐"))) {
            if (yes < 0)
                return {};
            a.on = yes == 0;
        } else {
            const auto px = pixelsFromCentimetres(value);
            if (!px || *px < 0)
                return {};
            a.top = *px;
        }
        // Realigns after every change, but when alignment is off alignTops moves nothing, so
        // elements keep where they are.
        alignTops(b->id, labels ? ElementKind::Label : ElementKind::Text);
        return done;
    }
    return {};
}

ApplyResult PropertySheet::applyElement(const Subject& s, const QString& row, const QString& value)
{
    ReportElement* e = element(s);
    if (!e)
        return {};
    const ApplyResult done{true, false, {}, {}};
    const int yes = wordIndex(yesNo(), value);
    // These four yes/no rows share one parse; the element's kind is not checked here.
    if (row == kesto::s("锁定部件") || row == kesto::s("自动大小") || row == kesto::s("左右对齐") || row == kesto::s("上下对齐")) {
        if (yes < 0)
            return {};
        const bool on = yes == 0;
        if (row == kesto::s("锁定部件"))
            e->locked = on;
        else if (row == kesto::s("自动大小"))
            e->autoSize = on;
        else if (row == kesto::s("左右对齐"))
            e->spansWidth = on;
        else
            e->vAlignment = on;
        return done;
    }
    if (row == kesto::s("内容")) {
        // The content is stored exactly as typed, without trimming.
        e->text = value;
        return done;
    }
    if (row == kesto::s("水平对齐") || row == kesto::s("垂直对齐")) {
        const int i = wordIndex(row == kesto::s("水平对齐") ? alignments() : verticals(), value);
        if (i < 0)
            return {};
        (row == kesto::s("水平对齐") ? e->alignment : e->verticalAlignment) = i;
        return done;
    }
    if (row == kesto::s("左边距") || row == kesto::s("上边距")) {
        const auto px = pixelsFromCentimetres(value);
        if (!px || *px < 0)
            return {};
        if (row == kesto::s("左边距")) {
            // Moving keeps the size: with left 10 and right 50, a new left of 30 shifts right to
            // 70. Top and bottom work the same way.
            e->right += *px - e->left;
            e->left = *px;
        } else {
            e->bottom += *px - e->top;
            e->top = *px;
        }
        return done;
    }
    if (row == kesto::s("宽度") || row == kesto::s("高度") || row == kesto::s("线条长度")) {
        const auto px = positiveLength(value);
        if (!px)
            return {};
        // A size change moves only the right or bottom edge. Line length is the height for a VLine
        // and the width for anything else.
        const bool down = row == kesto::s("高度") || (row == kesto::s("线条长度") && e->kind == ElementKind::VLine);
        if (down)
            e->bottom = e->top + *px;
        else
            e->right = e->left + *px;
        return done;
    }
    if (row == kesto::s("线条粗细")) {
        const auto n = integer(value);
        if (!n || *n <= 0)
            return {};
        e->pen.width = *n;
        return done;
    }
    if (row == kesto::s("线条样式")) {
        const int style = wordIndex(penStyles(), value);
        if (style < 0)
            return {};
        e->pen.style = style;
        return done;
    }
    if (row == kesto::s("关联数据表")) {
        if (refusedTable(value))
            return {};
        e->tableName = value.trimmed();
        return done;
    }
    if (row == kesto::s("关联字段") || row == kesto::s("统计字段")) {
        e->fieldName = value.trimmed();
        // For every kind but a picture, the field name also becomes the element's text.
        if (e->kind != ElementKind::Pic)
            e->text = e->fieldName;
        return done;
    }
    if (row == kesto::s("数据类型")) {
        // Labels use the label table; every other kind reads the SysData table.
        const auto code = e->kind == ElementKind::Label ? codeFor(LabelTypes, value) : codeFor(SysDataTypes, value);
        if (!code)
            return {};
        (e->kind == ElementKind::Label ? e->labelType : e->dataType) = *code;
        return done;
    }
    if (row == kesto::s("统计类型")) {
        const auto code = codeFor(StatTypes, value);
        if (!code)
            return {};
        e->statType = *code;
        return done;
    }
    if (row == kesto::s("前缀") || row == kesto::s("后缀")) {
        (row == kesto::s("前缀") ? e->prefix : e->postfix) = value;
        return done;
    }
    if (row == kesto::s("来源")) {
        // The source must be one of the listed words exactly.
        if (!sources().contains(value))
            return {};
        e->source = value;
        return done;
    }
    if (row == kesto::s("文件名称")) {
        e->fileName = value.trimmed();
        return done;
    }
    if (row == kesto::s("线条颜色") || row == kesto::s("字体颜色")) {
        const auto c = integer(value);
        return c ? applyColor(s, row, *c) : ApplyResult{};
    }
    return {};
}

ApplyResult PropertySheet::applyFont(const Subject& s, const TemplateFont& font)
{
    // Element subjects are tried first. Only textual elements take a font, and they take name,
    // size, bold, italic and underline.
    if (ReportElement* e = element(s)) {
        if (!e->textual())
            return {};
        e->font.name = font.name;
        e->font.size = font.size;
        e->font.bold = font.bold;
        e->font.italic = font.italic;
        e->font.underline = font.underline;
        return {true, false, {}, {}};
    }
    // Bands keep only the font's name and size.
    if (ReportBand* b = band(s)) {
        b->fontName = font.name;
        b->fontSize = font.size;
        return {true, false, {}, {}};
    }
    return {};
}

ApplyResult PropertySheet::applyColor(const Subject& s, const QString& row, int winColor)
{
    // Only values from 0 to 0xFFFFFF are taken; anything outside is refused before the row is
    // looked at.
    if (winColor < 0 || winColor > 0xFFFFFF)
        return {};
    if (ReportElement* e = element(s)) {
        // The font colour applies only to textual elements, and the line colour only to
        // non-textual elements other than pictures; any other pairing is refused.
        if (row == kesto::s("字体颜色") && e->textual())
            e->font.color = winColor;
        else if (row == kesto::s("线条颜色") && !e->textual() && e->kind != ElementKind::Pic)
            e->pen.color = winColor;
        else
            return {};
        return {true, false, {}, {}};
    }
    // Bands take a frame colour or a font colour; any other row is refused.
    if (ReportBand* b = band(s)) {
        if (row == kesto::s("边框颜色"))
            b->pen.color = winColor;
        else if (row == kesto::s("字体颜色"))
            b->fontColor = winColor;
        else
            return {};
        return {true, false, {}, {}};
    }
    return {};
}

} // namespace kesto::report
