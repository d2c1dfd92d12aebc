#pragma once

#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <optional>

namespace kesto {

class Database;
class TableWindowModel;
struct QueryFields;

// The rows of a grid's model that satisfy a condition, in the grid's order. The row
// numbers are read a batch at a time and each next() goes on from the last find, so
// continuing does not scan from the top again; no statement stays open between finds
// (the grid reads its windows meanwhile, and writers are not held back).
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
    QString sql_;
    QVariantList bindings_;
    QList<int> batch_;
    qsizetype used_ = 0;
    int after_ = -1;
    bool exhausted_ = false;
};

// "定位查找": the first row, in the grid's order, whose column starts with the value
// (one pair; letter case counts), or whose columns equal all the values ignoring letter
// case (two to four pairs). Pairs are (field position, value); pairs with an empty
// value are left out. Values are bound, never spliced into the statement.
std::optional<int> locateRow(Database& db, const TableWindowModel& model, const QueryFields& fields,
                             const QList<QPair<int, QString>>& pairs);

} // namespace kesto
