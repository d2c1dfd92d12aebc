#pragma once

#include "core/db/DataType.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

namespace kesto {

class Database;
class Dialect;

// A statement with the values it binds by name.
struct BoundStatement {
    QString sql;
    QVariantMap bindings; // ":Param1" -> value
    // An UPDATE's parts: what follows SET, and what follows WHERE (empty: every row).
    QString assignments;
    QString condition;
    bool isEmpty() const { return sql.isEmpty(); }
};

// The statements of "批量修改" and "高级批量修改". Text values go in as escaped
// literals, numbers only after they are checked, dates and times normalised to ISO
// text; a value that does not fit raises Error before anything runs.
namespace BatchStatements {

// "UPDATE <table> SET <field>" then "=:Param1" (date, time, date-time), "='<new>'"
// (text) or "=<new>" (numbers); when `oldValue` is not empty a second line
// "WHERE <field>" with "=:Param2" (date, time), "='<old>'" (text and date-time) or
// "=<old>". Empty when `field` or `newValue` is empty (the dialog's "确定" then does
// nothing).
BoundStatement batchModify(const Dialect& d, const QString& table, const QString& field, FieldKind kind,
                           const QString& newValue, const QString& oldValue);

struct Assignment {
    QString field;
    FieldKind kind = FieldKind::String;
    QString value;
};
// "UPDATE <table> SET <list>" [" WHERE <condition>"]: the rows up to the first empty
// field name, each "<field>=<value>", text "<field>='<value>'", dates and times
// "<field> = '<value>'", joined with ",". Empty when the first row has no field or no
// value.
QString advancedBatchModify(const Dialect& d, const QString& table, const QList<Assignment>& rows,
                            const QString& condition);
// The "<list>" of that statement; empty when it would be.
QString advancedAssignments(const Dialect& d, const QList<Assignment>& rows);

void run(Database& db, const BoundStatement& statement);

} // namespace BatchStatements
} // namespace kesto
