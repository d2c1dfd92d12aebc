/*
 * Reads chosen columns of a database table as an import source. The constructor checks each column
 * against the table, records which are binary, builds the SELECT with the optional condition and
 * order, and runs it on the dialect's separate reader connection when there is one. next() then
 * fills one row per call until the query runs out.
 */
#include "core/exchange/TableRowsSource.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/editing/FieldValues.h"

#include <QSqlError>
#include <algorithm>

namespace kesto::exchange {

TableRowsSource::TableRowsSource(Database& db, const QString& table, const QStringList& columns,
                                 const QString& condition, const QString& order)
{
    const QList<ColumnInfo> stored = db.columns(table);
    const Dialect& d = db.dialect();
    QStringList selected;
    // Columns keep the caller's order; the first name not found exactly raises before any query
    // runs.
    for (const QString& name : columns) {
        auto it = std::find_if(stored.cbegin(), stored.cend(), [&](const ColumnInfo& c) { return c.name == name; });
        if (it == stored.cend())
            throw Error(QStringLiteral("数据库表%1中没有字段%2").arg(table, name));
        columns_ << SourceColumn{name, FieldValues::isBinary(it->kind)};
        selected << d.ident(name);
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(selected.join(QStringLiteral(", ")), d.ident(table));
    if (!condition.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    if (!order.trimmed().isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order;

    // A null own_ means the rows are read on db itself.
    own_ = d.separateReader(db);
    query_ = (own_ ? *own_ : db).query(sql);
}

TableRowsSource::~TableRowsSource() = default;

bool TableRowsSource::next(QVariantList& row)
{
    // done_ makes a finished source keep returning false without touching the finished query
    // again.
    if (done_)
        return false;
    if (!query_.next()) {
        done_ = true;
        const QSqlError failure = query_.lastError();
        // Ends the statement so that nothing holds the table once the rows are read.
        query_.finish();
        if (failure.isValid())
            throw DbError(failure.text(), query_.lastQuery());
        return false;
    }
    // The caller's list is resized and reused, one value per chosen column.
    row.resize(columns_.size());
    for (int i = 0; i < columns_.size(); ++i)
        row[i] = query_.value(i);
    return true;
}

} // namespace kesto::exchange
