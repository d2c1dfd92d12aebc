#pragma once

#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <optional>

#include "core/grid/TableWindowModel.h"


namespace kesto {

class Database;
struct QueryFields;

// The rows of a grid's model that satisfy a condition, in the grid's order; each next()
// goes on from the last find, so continuing does not scan from the top again. A table
// with a key is walked in the grid's order from the last find (the model's nextMatch),
// so the condition is evaluated only on the rows passed; a source without keys (a join)
// has its matching row numbers read a batch at a time. No statement stays open between
// finds (the grid reads its windows meanwhile, and writers are not held back).
class RowSearch {
public:
    // `columns` (spelled for the statement) are those `match` uses; `bindings` fill the
    // positional parameters of `match`; the search starts after row `after`.
    RowSearch(Database& db, const TableWindowModel& model, const QStringList& columns, const QString& match,
              const QVariantList& bindings = {}, int after = -1);
    std::optional<int> next();

    static constexpr int BatchSize = 1000;

private:
    void readBatch();

    Database& db_;
    const TableWindowModel& model_;
    bool walk_ = false;
    QString match_;
    QString sql_;
    QVariantList bindings_;
    QList<int> batch_;
    qsizetype used_ = 0;
    int after_ = -1;
    bool exhausted_ = false;
    TableWindowModel::RowPlace place_;
};

// "定位查找": the first row, in the grid's order, whose column starts with the value
// (one pair; letter case counts), or whose columns equal all the values ignoring letter
// case (two to four pairs). Pairs are (field position, value); pairs with an empty
// value are left out. Values are bound, never spliced into the statement.
std::optional<int> locateRow(Database& db, const TableWindowModel& model, const QueryFields& fields,
                             const QList<QPair<int, QString>>& pairs);

} // namespace kesto
