/*
 * Decides which source columns may go into which table fields, and proposes a mapping. refusal
 * judges one column–field pair. automatic pairs columns with fields by name and keeps only the
 * pairs refusal accepts. duplicateTarget finds a field named twice, typeQuestion picks the
 * confirmation text for a field kind, and isOwnParadoxForm recognises a file laid out like the
 * table itself.
 */
#include "core/importing/ImportMapping.h"

#include "core/editing/FieldValues.h"

#include <QSet>

namespace kesto::ImportMappings {

QString refusal(const TableFields& fields, int target, const SourceColumn& column, bool fromDatabaseFile)
{
    // An unknown type name counts as a string field, so such a field is refused only when the
    // column holds bytes.
    const FieldKind kind = fieldKindFromName(fields.typeNames.value(target)).value_or(FieldKind::String);
    // The display name names the field in the message, falling back to the stored name when no
    // alias sits at that index.
    const QString name = fields.aliases.value(target, fields.names.value(target));
    if (kind == FieldKind::AutoInc)
        return QStringLiteral("“%1”是自动型字段，由数据库编号，不能导入").arg(name);
    // A byte field accepts a column only when the file is a database file and the column is
    // flagged binary; a text or workbook source is refused even for a column marked binary.
    if (FieldValues::isBinary(kind) && !(fromDatabaseFile && column.binary))
        return QStringLiteral("“%1”是图像或文件字段，只能从数据库文件的同类字段导入").arg(name);
    if (!FieldValues::isBinary(kind) && column.binary)
        return QStringLiteral("“%1”列存放的是图像或文件，只能导入图像或文件字段").arg(column.name);
    return {};
}

ImportMapping automatic(const QList<SourceColumn>& columns, const TableFields& fields, bool fromDatabaseFile)
{
    ImportMapping out;
    QSet<int> taken;
    // Returns the first index in `among` whose name matches and whose field is not yet taken, else
    // -1. So a second source column with an already used name finds nothing unless another field
    // shares that name.
    auto find = [&](const QString& name, const QStringList& among, Qt::CaseSensitivity cs) {
        for (int t = 0; t < among.size(); ++t)
            if (among.at(t).compare(name, cs) == 0 && !taken.contains(t))
                return t;
        return -1;
    };
    for (int s = 0; s < columns.size(); ++s) {
        const QString& name = columns.at(s).name;
        if (name.isEmpty())
            continue;
        // Letter case aside, as table names are matched (dBase writes names in capitals);
        // an exact name first.
        int t = -1;
        // Both passes try names before aliases. Example: column "NAME" against field "name" with
        // alias "NAME": the case-sensitive pass misses the name but hits the alias, so an exact
        // alias beats a case-folded name.
        for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
            if (t < 0)
                t = find(name, fields.names, cs);
            if (t < 0)
                t = find(name, fields.aliases, cs);
        }
        // A refused pair is skipped without marking the field taken, so a later column of the same
        // name may still claim it.
        if (t < 0 || !refusal(fields, t, columns.at(s), fromDatabaseFile).isEmpty())
            continue;
        taken.insert(t);
        out.append({s, t});
    }
    return out;
}

QString typeQuestion(const QString& typeName, bool databaseDialog)
{
    // Only the date and time questions take this ending; the numeric question has its own fixed
    // text.
    const QString end = databaseDialog ? QStringLiteral("吗  ") : QStringLiteral("吗?  ");
    if (typeName == QLatin1String("ftInteger") || typeName == QLatin1String("ftFloat")
        || typeName == QLatin1String("ftCurrency"))
        return QStringLiteral("原表此字段内容是数值吗？否则不能导入！  ");
    if (typeName == QLatin1String("ftDate"))
        return QStringLiteral("原表此字段内容是日期吗？并且格式类似为\"2000-10-12\"") + end;
    if (typeName == QLatin1String("ftTime"))
        return QStringLiteral("原表此字段内容是时间吗？并且格式类似为\"12:29:10\"") + end;
    return {};
}

bool isOwnParadoxForm(const QList<SourceColumn>& columns, const TableFields& fields)
{
    // The first column is checked only for its name. Columns from index 1 on must equal the field
    // names exactly, letter case included. An empty list never qualifies.
    if (columns.size() != fields.count() || columns.isEmpty() || columns.first().name != QLatin1String("No"))
        return false;
    for (int i = 1; i < columns.size(); ++i)
        if (columns.at(i).name != fields.names.at(i))
            return false;
    return true;
}

int duplicateTarget(const ImportMapping& mapping)
{
    // Walks in mapping order, so targets 3, 5, 3, 5 give 3.
    QSet<int> seen;
    for (const ColumnMapping& m : mapping) {
        if (seen.contains(m.target))
            return m.target;
        seen.insert(m.target);
    }
    return -1;
}

} // namespace kesto::ImportMappings
