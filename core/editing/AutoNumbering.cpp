/*
 * Builds record numbers as prefix, an optional date part and a zero-padded counter, and finds the
 * last one stored to count on from. Styles below 1 turn numbering off; styles 5 and up restart the
 * counter when the date part changes. proposedNumber suggests a number without locking;
 * confirmedNumber takes the dialect's write lock and moves past any number already stored.
 * NumberSequence reads the greatest stored numbers once under the lock and then keeps them in
 * memory as numbers are taken, for many rows in one go.
 */
#include "core/editing/AutoNumbering.h"

#include "core/Error.h"
#include "core/db/Database.h"

#include <limits>

namespace kesto::AutoNumbering {

QString datePart(int styleNumber, const QDate& today)
{
    // Styles 2 and 5 add the year, 3 and 6 year and month, 4 and 7 the full date; style 1 and any
    // other number add nothing.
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
    // A counter of six digits starting at 1, after the date part: style 1 gives "000001".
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
    // The counter is everything after the prefix's and date part's length, found by position: with
    // prefix "PO" and style 1, "PO000041" gives tail "000041" and then "PO000042"; "PO999999"
    // gives "PO1000000".
    const QString tail = last.mid(head);
    bool ok = false;
    const qulonglong counted = tail.toULongLong(&ok);
    // An empty or non-digit tail is an error rather than a restart.
    if (!ok)
        throw Error(QStringLiteral("“%1”不是有效的整数值").arg(tail));
    if (counted == std::numeric_limits<qulonglong>::max())
        throw Error(QStringLiteral("自动编号“%1”已是最大值，不能再编下一个号").arg(last));
    qulonglong n = counted + 1;
    // For styles 5 and up, a stored number with another date part restarts at 1 with the tail's
    // width: tail "000041" becomes "000001". Styles 2 to 4 put today's date part in but count on.
    if (style >= 5 && last.mid(rule.prefix.size(), dateLength) != date)
        n = 1;
    // Leading zeros keep the width; a carry out of it widens the number.
    const QString digits = QString::number(n).rightJustified(tail.size(), QLatin1Char('0'));
    return rule.prefix + date + digits;
}

namespace {

// The greatest stored value beginning with `prefix` (any value when it is empty).
std::optional<QString> greatest(Database& db, const QString& table, const QString& field, const QString& prefix)
{
    const Dialect& d = db.dialect();
    const QString col = d.ident(field);
    // Longest first, then by text, so "1000000" ranks above "999999", which text order alone would
    // reverse.
    const QString order = QStringLiteral(" ORDER BY LENGTH(%1) DESC, %1 DESC LIMIT 1").arg(col);
    const QString from = QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL").arg(col, d.ident(table));
    if (!prefix.isEmpty()) {
        // Compared as text, bound: "_" and "%" in a prefix are plain characters.
        QSqlQuery q = db.prepare(from + QStringLiteral(" AND SUBSTR(%1, 1, %2) = ?").arg(col).arg(prefix.size()) + order);
        q.bindValue(0, prefix);
        Database::run(q);
        if (q.next())
            return q.value(0).toString();
        return std::nullopt;
    }
    QSqlQuery q = db.query(from + order);
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

// The order of greatest(): the longest first, then the greatest text.
bool isGreater(const QString& a, const std::optional<QString>& b)
{
    if (!b)
        return true;
    return a.size() != b->size() ? a.size() > b->size() : a > *b;
}

} // namespace

std::optional<QString> lastNumber(Database& db, const QString& table, const QString& field, const QString& prefix)
{
    // The prefix's greatest first; with no value carrying it, or no prefix, the greatest of any
    // value.
    if (!prefix.isEmpty())
        if (auto found = greatest(db, table, field, prefix))
            return found;
    return greatest(db, table, field, {});
}

// The two expressions greatest() orders by, for an index that matches its ORDER BY.
QStringList numberIndexColumns(const Dialect& d, const QString& field)
{
    const QString col = d.ident(field);
    return {QStringLiteral("LENGTH(%1)").arg(col), col};
}

namespace {

// The greatest stored number this rule counts on today: for the "分类" styles the
// greatest of today's date part first (a number dated later, say a future-dated order,
// must not restart today's count), else the greatest with the prefix.
std::optional<QString> lastCounted(Database& db, const QString& table, const AutoNumber& rule, const QDate& today)
{
    const int style = rule.styleNumber();
    if (style >= 5) {
        if (auto sameDay = lastNumber(db, table, rule.field, rule.prefix + datePart(style, today)))
            return sameDay;
    }
    return lastNumber(db, table, rule.field, rule.prefix);
}

bool isTaken(Database& db, const QString& table, const QString& field, const QString& number)
{
    const Dialect& d = db.dialect();
    QSqlQuery taken = db.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(d.ident(table), d.ident(field)));
    taken.bindValue(0, number);
    Database::run(taken);
    return taken.next();
}

} // namespace

QString proposedNumber(Database& db, const QString& table, const AutoNumber& rule, const QDate& today,
                       bool* isFirst)
{
    const std::optional<QString> last = lastCounted(db, table, rule, today);
    // isFirst is true only when the field holds no value at all, since lastCounted falls back to
    // any stored one.
    if (isFirst)
        *isFirst = !last.has_value();
    return last ? nextNumber(rule, *last, today) : firstNumber(rule, today);
}

QString confirmedNumber(Database& db, const QString& table, const AutoNumber& rule, const QString& proposed,
                        const QDate& today)
{
    if (proposed.isEmpty() || rule.styleNumber() < 1)
        return proposed;
    // The check below is made while holding the dialect's lock for this table's numbering.
    db.dialect().lockName(db, QStringLiteral("autonumber:") + table);
    if (!isTaken(db, table, rule.field, proposed))
        return proposed;
    // Taken: count on from the greatest number of today's sequence, then past any number
    // still taken (rows stored with other clocks or dates may hold the next ones).
    const std::optional<QString> last = lastCounted(db, table, rule, today);
    QString number = last ? nextNumber(rule, *last, today) : proposed;
    // Gives up with Error after 100000 steps rather than looping without end.
    for (int tries = 0; isTaken(db, table, rule.field, number); ++tries) {
        if (tries >= 100000)
            throw Error(QStringLiteral("找不到未被使用的自动编号（从“%1”起）").arg(proposed));
        number = nextNumber(rule, number, today);
    }
    return number;
}

NumberSequence::NumberSequence(Database& db, const QString& table, AutoNumber rule, const QDate& today)
    : rule_(std::move(rule)), today_(today)
{
    if (rule_.styleNumber() < 1)
        return;
    db.dialect().lockName(db, QStringLiteral("autonumber:") + table);
    // The greatest values are read once while the lock is held; take() then works from memory.
    all_ = greatest(db, table, rule_.field, {});
    if (!rule_.prefix.isEmpty())
        prefixed_ = greatest(db, table, rule_.field, rule_.prefix);
    if (rule_.styleNumber() >= 5) {
        sameDay_ = rule_.prefix + datePart(rule_.styleNumber(), today_);
        todays_ = greatest(db, table, rule_.field, sameDay_);
    }
}

std::optional<QString> NumberSequence::last() const
{
    // As lastCounted(): today's sequence first for the "分类" styles, else the prefix's.
    if (rule_.styleNumber() >= 5)
        return todays_ ? todays_ : all_;
    // Other styles: the prefix's greatest when there is one, else the greatest of any value.
    if (!rule_.prefix.isEmpty() && prefixed_)
        return prefixed_;
    return all_;
}

void NumberSequence::stored(const QString& number)
{
    if (number.isEmpty())
        return;
    // Each remembered maximum moves up under the same order as greatest(), so numbers given by the
    // caller also push later ones past them.
    if (isGreater(number, all_))
        all_ = number;
    if (!rule_.prefix.isEmpty() && number.startsWith(rule_.prefix) && isGreater(number, prefixed_))
        prefixed_ = number;
    if (!sameDay_.isEmpty() && number.startsWith(sameDay_) && isGreater(number, todays_))
        todays_ = number;
}

QString NumberSequence::take(const QString& given)
{
    if (rule_.styleNumber() < 1)
        return given;
    QString number = given;
    // A given number is kept as it is and still recorded; an empty one becomes the next after
    // last(), or the first number: with last "000041" under style 1, two takes give "000042" and
    // "000043".
    if (number.isEmpty()) {
        const std::optional<QString> l = last();
        number = l ? nextNumber(rule_, *l, today_) : firstNumber(rule_, today_);
    }
    stored(number);
    return number;
}

} // namespace kesto::AutoNumbering
