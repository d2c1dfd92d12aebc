/*
 * Checks and runs an import of rows from another table of the same database into the open table,
 * driven by a list of source-column-to-target-field lines. The TableMapping helpers build that
 * list from the ticked source columns. importRefusal checks the finished list against the open
 * table's fields. importFromTable calls it first, then turns the lines into column positions and
 * hands a TableRowsSource to an ImportWriter.
 */
#include "core/exchange/OtherTableImport.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/exchange/TableCopy.h"
#include "core/exchange/TableRowsSource.h"

#include <QSet>

namespace kesto::exchange {

namespace TableMapping {

// Example: ticked [a, b, c] and current [a, c] give [{a}, {c}, {}]. The list keeps one line per
// ticked column, so the unmatched ones become empty lines at the end rather than gaps in place.
MappingLines namesakes(const QStringList& ticked, const QStringList& current)
{
    MappingLines lines(ticked.size());
    int next = 0;
    for (const QString& name : ticked)
        if (current.contains(name))
            lines[next++].source = name;
    return lines;
}

MappingLines automatic(const QStringList& ticked, const QStringList& current)
{
    // Trailing lines with no namesake keep both sides empty, so importRefusal still refuses them
    // until they are set or removed.
    MappingLines lines = namesakes(ticked, current);
    for (MappingLine& line : lines)
        line.target = line.source;
    return lines;
}

MappingLines manual(const QStringList& ticked)
{
    MappingLines lines;
    for (const QString& name : ticked)
        lines.append({name, {}});
    return lines;
}

// Only these four type names get a question; every other kind returns empty, so no question is
// asked.
QString typeQuestion(const QString& typeName)
{
    if (typeName == QLatin1String("ftInteger") || typeName == QLatin1String("ftFloat")
        || typeName == QLatin1String("ftCurrency"))
        return QStringLiteral("源表此字段内容是数值吗？否则不能导入！  ");
    if (typeName == QLatin1String("ftDate"))
        return QStringLiteral("源表此字段内容是日期吗？并且格式类似为\"2000-10-12\"吗  ");
    if (typeName == QLatin1String("ftTime"))
        return QStringLiteral("源表此字段内容是时间吗？并且格式类似为\"12:29:10\"吗  ");
    return {};
}

} // namespace TableMapping

namespace {

// Letter case aside where the database resolves names that way.
bool sameTable(Database& db, const QString& a, const QString& b)
{
    // Otherwise the two names count as the same only when both resolve, through existingTable, to
    // one non-empty stored name. Two unknown names never match.
    if (a == b)
        return true;
    const QString stored = existingTable(db, a);
    return !stored.isEmpty() && stored == existingTable(db, b);
}

} // namespace

QString importRefusal(Database& db, const QString& table, const TableFields& fields, const OtherTableImport& request)
{
    if (sameTable(db, request.source, table))
        return QStringLiteral("源数据表不能是当前数据表！  ");
    QSet<QString> targets;
    // Lines are checked in order and the first fault is reported. A line with an empty source is
    // reported before one with an empty target.
    for (const MappingLine& line : request.lines) {
        if (line.source.isEmpty())
            return QStringLiteral("源数据表字段匹配有空值！  ");
        if (line.target.isEmpty())
            return QStringLiteral("当前数据表字段匹配有空值！  ");
        const int field = fields.indexOf(line.target);
        if (field < 0)
            return QStringLiteral("当前数据表中没有字段%1！  ").arg(line.target);
        if (fields.typeNames.value(field) == QLatin1String("ftAutoInc"))
            return line.target + QStringLiteral("字段是自动型，不用匹配！  ");
        if (targets.contains(line.target))
            return QStringLiteral("此字段已被设置！  ");
        targets.insert(line.target);
    }
    // Checked after the loop, so an empty list is the only way to reach this message.
    if (request.lines.isEmpty())
        return QStringLiteral("没有设置对应字段！  ");
    return {};
}

ImportResult importFromTable(Database& db, const QString& table, const TableFields& fields, LevelRules* rules,
                             const OtherTableImport& request)
{
    if (const QString why = importRefusal(db, table, fields, request); !why.isEmpty())
        throw Error(why);
    QStringList sources;
    ImportMapping mapping;
    for (const MappingLine& line : request.lines) {
        // Each pair is (position in `sources`, index of the target field). For lines [{x, B}, {y,
        // A}] over fields [A, B], this gives sources [x, y] and mapping [(0, 1), (1, 0)]. The
        // field index is never negative here, because importRefusal rejected unknown targets.
        mapping.append({int(sources.size()), fields.indexOf(line.target)});
        sources << line.source;
    }
    const QString stored = existingTable(db, request.source);
    // Reads under the stored spelling of the source table when existingTable finds one, and under
    // the name as given otherwise.
    TableRowsSource source(db, stored.isEmpty() ? request.source : stored, sources, request.condition, request.order);
    ImportWriter writer(db, table, fields);
    writer.setRules(rules);
    return writer.run(source, mapping);
}

} // namespace kesto::exchange
