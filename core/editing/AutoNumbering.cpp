#include "core/editing/AutoNumbering.h"

#include "core/Error.h"
#include "core/db/Database.h"

namespace kesto::AutoNumbering {

QString datePart(int styleNumber, const QDate& today)
{
    switch (styleNumber) {
    case 2:
    case 5:
        return today.toString(QStringLiteral("yyyy"));
    case 3:
    case 6:
        return today.toString(QStringLiteral("yyyyMM"));
    case 4:
    case 7:
        return today.toString(QStringLiteral("yyyyMMdd"));
    default:
        return {};
    }
}

QString firstNumber(const AutoNumber& rule, const QDate& today)
{
    const int style = rule.styleNumber();
    if (style < 1)
        return {};
    return datePart(style, today) + QStringLiteral("000001");
}

QString firstNumberHint()
{
    return QStringLiteral("必须设置好第一个自动编号的初始值!  ");
}

QString nextNumber(const AutoNumber& rule, const QString& last, const QDate& today)
{
    const int style = rule.styleNumber();
    if (style < 1)
        return {};
    const QString date = datePart(style, today);
    const qsizetype dateLength = date.size();
    const qsizetype head = rule.prefix.size() + dateLength;
    const QString tail = last.mid(head);
    bool ok = false;
    const qulonglong counted = tail.toULongLong(&ok);
    if (!ok)
        throw Error(QStringLiteral("“%1”不是有效的整数值").arg(tail));
    qulonglong n = counted + 1;
    if (style >= 5 && last.mid(rule.prefix.size(), dateLength) != date)
        n = 1;
    const QString digits = QString::number(n);
    const qsizetype width = tail.size();
    // The last `width` characters of twenty zeros followed by the number.
    const QString padded = QString(20, QLatin1Char('0')) + digits;
    return rule.prefix + date + padded.right(width);
}

std::optional<QString> lastNumber(Database& db, const QString& table, const QString& field)
{
    const Dialect& d = db.dialect();
    const QString col = d.ident(field);
    QSqlQuery q = db.query(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL ORDER BY %1 DESC LIMIT 1").arg(col, d.ident(table)));
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

} // namespace kesto::AutoNumbering
