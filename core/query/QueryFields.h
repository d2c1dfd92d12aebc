#pragma once

#include "core/query/QueryCondition.h"

#include <QString>
#include <QStringList>

namespace kesto {

class Database;
class Dialect;
struct TableFields;

// QueryFieldList: what the query dialogs get from the main window, one entry per column
// in table order. `columns` spells each column for the statement: the name spelled for
// the backend, or "a1.<name>" in a multi-table query so that a column both tables have
// (the join key) can be queried.
struct QueryFields {
    QStringList names;
    QStringList displayNames;
    QStringList typeNames;
    QStringList columns;
    QStringList sortColumns; // as an order names them: the result's own column names
    QString from; // the text after FROM for value lists: a table, or a join's tables and WHERE

    static QueryFields ofTable(const Dialect& d, const QString& table, const TableFields& fields);
    int count() const { return int(names.size()); }
    FieldKind kind(int i) const { return QueryCondition::fieldKindOf(typeNames.value(i)); }
    QueryCondition::TypeClass typeClass(int i) const { return QueryCondition::typeClassOf(kind(i)); }
    QueryCondition::Field field(int i) const { return {columns.value(i), kind(i)}; }
};

// The distinct non-empty values of a column as text, for a value box: bounded so that
// dropping down a list never reads a whole large table (at most `limit` values from
// the first `scanned` rows); picture and file columns have none. The user may type any
// other value.
QStringList valueList(Database& db, const QueryFields& fields, int field, int limit = 1000, int scanned = 100000);

} // namespace kesto
