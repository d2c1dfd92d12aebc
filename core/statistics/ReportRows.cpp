/*
 * Reads printable rows from the database. SqlReportRows pages a query with one COUNT(*) and one
 * LIMIT/OFFSET statement per page, and formats each value by its column's kind. LinkedDetailRows
 * runs one cached prepared statement per master row, with the master's link value bound.
 */
#include "core/statistics/ReportRows.h"

#include "core/db/Database.h"
#include "core/grid/DisplayText.h"

#include <QSqlQuery>

namespace kesto {

SqlReportRows::SqlReportRows(Database& db, QString from, QString condition, QString order, QList<Column> columns)
    : db_(db), from_(std::move(from)), condition_(std::move(condition)), order_(std::move(order)),
      columns_(std::move(columns))
{
}

int SqlReportRows::count()
{
    // count_ starts at -1, so COUNT(*) runs on the first call only and later calls return the
    // cached number.
    if (count_ < 0) {
        const QString where = condition_.isEmpty() ? QString() : QStringLiteral(" WHERE (") + condition_ + QLatin1Char(')');
        count_ = db_.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + from_ + where).toInt();
    }
    return count_;
}

QString SqlReportRows::pageStatement(int first, int n) const
{
    QStringList cols;
    for (const Column& c : columns_)
        cols << c.sql;
    // With no columns the select list is "1", so the statement stays valid; rows then come back as
    // empty lists.
    QString sql = QStringLiteral("SELECT ") + (cols.isEmpty() ? QStringLiteral("1") : cols.join(QStringLiteral(", ")))
                  + QStringLiteral(" FROM ") + from_;
    if (!condition_.isEmpty())
        sql += QStringLiteral(" WHERE (") + condition_ + QLatin1Char(')');
    if (!order_.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order_;
    // first 40 and n 20 give "LIMIT 20 OFFSET 40", which is rows 40 … 59 counted from 0.
    return sql + QStringLiteral(" LIMIT %1 OFFSET %2").arg(n).arg(first);
}

QList<QStringList> SqlReportRows::rows(int first, int n)
{
    QList<QStringList> out;
    // A page of zero or fewer rows needs no statement.
    if (n <= 0)
        return out;
    QSqlQuery q = db_.query(pageStatement(first, n), true);
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < columns_.size(); ++i)
            row << displayText(q.value(i), columns_.at(i).kind);
        out.append(row);
    }
    return out;
}

LinkedDetailRows::LinkedDetailRows(Database& db, const QString& table, const QStringList& columns, const QString& link)
    : db_(db), printed_(int(columns.size()))
{
    const Dialect& d = db.dialect();
    QStringList selected;
    for (const QString& c : columns)
        selected << d.ident(c);
    // The link column is spliced in as given, and its value is left as the single placeholder that
    // rows() binds.
    statement_ = QStringLiteral("SELECT ") + (selected.isEmpty() ? QStringLiteral("1") : selected.join(QStringLiteral(", ")))
                 + QStringLiteral(" FROM ") + d.ident(table) + QStringLiteral(" WHERE ") + link + QStringLiteral(" = ?");
}

QList<QStringList> LinkedDetailRows::rows(const QString& linkValue)
{
    QList<QStringList> out;
    // With no printed columns, no statement is run.
    if (printed_ == 0)
        return out;
    QSqlQuery& q = statements_.prepared(db_, statement_);
    q.bindValue(0, linkValue);
    Database::run(q);
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < printed_; ++i)
            row << q.value(i).toString();
        out << row;
    }
    // finish() releases the result, so the cached statement can be bound and run again for the
    // next master row.
    q.finish();
    return out;
}

} // namespace kesto
