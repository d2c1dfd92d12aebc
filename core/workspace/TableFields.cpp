/*
 * Builds the parallel field lists of a table from its columns, then lays its field dictionary over
 * them. columnFields gives the baseline from the columns alone. When a dictionary exists,
 * loadTableFields mends it and copies its aliases, styles, choices and types over that baseline
 * row by row. Otherwise it derives a new dictionary, records it as a structure template and
 * returns the column-only fields with a hint.
 */
#include "core/workspace/TableFields.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/metadata/Catalogue.h"
#include "core/metadata/FieldDictionary.h"

namespace kesto {
namespace {

const QString rebuiltHint = QStringLiteral("若需要下拉框，请在“修改字段附加设置”界面中进行设置！  ");

} // namespace

bool TableFields::isNumeric(int i) const
{
    // value() gives an empty string for an index out of range, so such an index is not numeric;
    // isSortable below counts the same empty string as sortable.
    const QString& t = typeNames.value(i);
    return t == QLatin1String("ftInteger") || t == QLatin1String("ftFloat") || t == QLatin1String("ftCurrency")
           || t == QLatin1String("ftBCD") || t == QLatin1String("ftAutoInc");
}

bool TableFields::isSortable(int i) const
{
    const QString& t = typeNames.value(i);
    return t != QLatin1String("ftMemo") && t != QLatin1String("ftBlob") && t != QLatin1String("ftGraphic");
}

QString styleCode(const QString& style)
{
    // The single-choice drop-down style gives "2" and the multi-choice one "3"; any other text,
    // empty included, gives "1".
    if (style == QStringLiteral("单选下拉框"))
        return QStringLiteral("2");
    if (style == QStringLiteral("多选下拉框"))
        return QStringLiteral("3");
    return QStringLiteral("1");
}

TableFields columnFields(const QList<ColumnInfo>& columns)
{
    TableFields f;
    for (int i = 0; i < columns.size(); ++i) {
        const ColumnInfo& c = columns[i];
        f.names << c.name;
        f.aliases << c.name;
        f.typeNames << fieldKindName(c.kind);
        f.cTypes << QString();
        f.styleCodes << QStringLiteral("1");
        f.styles << QString();
        f.choices << QString();
        // Only the first picture column and the first memo column are recorded; later ones leave
        // the index as it is.
        if (c.kind == FieldKind::Graphic && f.pictureField < 0)
            f.pictureField = i;
        if (c.kind == FieldKind::Memo && f.memoField < 0) {
            f.memoField = i;
            f.memoAlias = c.name;
        }
    }
    return f;
}

LoadedFields loadTableFields(Database& db, ConfigFile programIni, const QString& table)
{
    LoadedFields out;
    const QList<ColumnInfo> columns = db.columns(table);
    out.fields = columnFields(columns);
    TableFields& f = out.fields;

    FieldDictionary dict(db);
    const QString dictName = FieldDictionary::dictionaryName(table);
    if (db.tableExists(dictName)) {
        // Out of step (a column added, dropped or renamed elsewhere): mended by field
        // name, so the settings of every column that is still there are kept.
        if (const auto added = dict.repairDictionary(table, columns); added && *added > 0)
            out.hint = rebuiltHint;
        const QList<FieldEntry> rows = dict.entries(table);
        // The picture field is chosen again from the dictionary's types, so a column the
        // dictionary does not mark as a picture loses it; the memo field stays as the columns gave
        // it.
        f.pictureField = -1;
        // Rows are matched to columns by position. When the dictionary has fewer rows, the
        // remaining columns keep their column-only values; extra rows are ignored.
        for (int i = 0; i < rows.size() && i < columns.size(); ++i) {
            const FieldEntry& r = rows[i];
            f.aliases[i] = r.FAlias.isEmpty() ? r.FName : r.FAlias;
            f.cTypes[i] = r.CType;
            f.styles[i] = r.FStyle;
            f.styleCodes[i] = styleCode(r.FStyle);
            f.choices[i] = r.FSelect;
            const auto t = dtypeFromName(r.DType);
            f.typeNames[i] = t ? fieldKindName(fieldKindOf(*t)) : QString();
            if (t == DType::Graphic && f.pictureField < 0)
                f.pictureField = i;
            if (i == f.memoField)
                f.memoAlias = f.aliases[i];
        }
        return out;
    }
    // The fields returned here still come from the columns alone. A failed derivation returns them
    // with no hint.
    const Outcome derived = dict.deriveDictionary(table, table);
    if (derived.ok) {
        out.hint = rebuiltHint;
        try {
            programIni.writeString(CatalogueSections::cyclostyle(), table, dictName);
        } catch (const Error& e) {
            // A failed template write is reported, but the table still opens.
            out.writeError = e.message();
        }
    }
    return out;
}

} // namespace kesto
