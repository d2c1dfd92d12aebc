#pragma once

#include "core/importing/ImportWriter.h"
#include "core/workspace/TableFields.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kesto {
class Database;
struct LevelRules;
}

namespace kesto::exchange {

// One line of the mapping of "从它表中导入数据": a column of the source table into a
// field of the open table; either is empty until it is set.
struct MappingLine {
    QString source;
    QString target;
    bool operator==(const MappingLine&) const = default;
};
using MappingLines = QList<MappingLine>;

// The lines the mapping grid shows: always one per ticked source column.
namespace TableMapping {

// After any click in the column list: the ticked columns that have a namesake (exact
// spelling) among `current`, in list order, as sources; the lines below stay empty.
MappingLines namesakes(const QStringList& ticked, const QStringList& current);
// "自动匹配": as namesakes(), each with its namesake as the target.
MappingLines automatic(const QStringList& ticked, const QStringList& current);
// "手工匹配": every ticked column as a source, no targets.
MappingLines manual(const QStringList& ticked);
// The Yes/No question (caption "警告  ") before a number, date or time field is chosen
// as a target; empty for other kinds.
QString typeQuestion(const QString& typeName);

} // namespace TableMapping

struct OtherTableImport {
    QString source;    // the table the rows come from
    MappingLines lines;
    QString condition; // statement text of the advanced query; empty: every row
    QString order;     // likewise; empty: the source's own order
};

// Why the import may not start (the message to show, caption "警告   "), or empty: the
// source is the open table itself, a line lacks its source or its target, a target is
// an automatic number, no line is set, or a target is set twice.
QString importRefusal(Database& db, const QString& table, const TableFields& fields, const OtherTableImport& request);

// Appends the source rows the condition picks, in the order, to `table`: each value
// converted to its field's kind, the table's rules applied when given (null: plain
// rows), all in one transaction. Raises Error with the refusal or with the row, column
// and value that does not fit, DbError when the database rejects a statement (a
// condition on a column the source lacks); nothing is appended then.
ImportResult importFromTable(Database& db, const QString& table, const TableFields& fields, LevelRules* rules,
                             const OtherTableImport& request);

} // namespace kesto::exchange
