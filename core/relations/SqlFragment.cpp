#include "core/relations/SqlFragment.h"

#include "core/Error.h"
#include "core/db/Database.h"

namespace kesto::SqlFragment {
namespace {

// A stored condition that only reads must not hold the window longer than this.
constexpr int ReadTimeoutMs = 10000;

const QString Refused = QStringLiteral("表达式或条件只能是一条语句，不能含有“;”或注释：%1");
const QString Unbalanced = QStringLiteral("表达式或条件中的括号不成对：%1");
const QString Unclosed = QStringLiteral("表达式或条件中的引号不成对：%1");

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() >= 0x80;
}

// The end of the quoted run starting at `from` (its opening quote), doubled quotes
// included; -1 when it is not closed.
qsizetype quotedEnd(const QString& text, qsizetype from)
{
    const QChar quote = text.at(from);
    for (qsizetype i = from + 1; i < text.size(); ++i) {
        if (text.at(i) != quote)
            continue;
        if (i + 1 < text.size() && text.at(i + 1) == quote) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"');
}

} // namespace

void checkSingleStatement(const QString& fragment)
{
    // Parentheses must close in order: the fragment goes in as "(fragment)" and may not
    // close that early to append clauses of its own.
    int depth = 0;
    for (qsizetype i = 0; i < fragment.size(); ++i) {
        const QChar c = fragment.at(i);
        if (isQuote(c)) {
            const qsizetype end = quotedEnd(fragment, i);
            if (end < 0)
                throw Error(Unclosed.arg(fragment));
            i = end;
            continue;
        }
        const QChar next = i + 1 < fragment.size() ? fragment.at(i + 1) : QChar();
        if (c == QLatin1Char(';') || (c == QLatin1Char('-') && next == QLatin1Char('-'))
            || (c == QLatin1Char('/') && next == QLatin1Char('*')))
            throw Error(Refused.arg(fragment));
        if (c == QLatin1Char('('))
            ++depth;
        if (c == QLatin1Char(')') && --depth < 0)
            throw Error(Unbalanced.arg(fragment));
    }
    if (depth != 0)
        throw Error(Unbalanced.arg(fragment));
}

namespace {

const QString NotAllowedFunction = QStringLiteral("表达式中不能使用函数%1（可用的函数见帮助“计算公式”）");
const QString NotAllowedName = QStringLiteral("表达式中不能使用%1：表达式只能引用本表的字段");

// The functions a formula or condition may call: arithmetic, text and date functions
// that both backends give the same meaning. Anything else (a server function that
// sleeps, reads files or other tables) is refused.
bool isAllowedFunction(const QString& name)
{
    static const QStringList allowed = {
        QStringLiteral("ABS"),    QStringLiteral("EXP"),    QStringLiteral("FLOOR"),  QStringLiteral("LOG"),
        QStringLiteral("POWER"),  QStringLiteral("SQRT"),   QStringLiteral("ROUND"),  QStringLiteral("YEAR"),
        QStringLiteral("MOD"),
        QStringLiteral("MONTH"),  QStringLiteral("DAY"),    QStringLiteral("STR"),    QStringLiteral("UPPER"),
        QStringLiteral("LOWER"),  QStringLiteral("LENGTH"), QStringLiteral("SUBSTR"), QStringLiteral("TRIM"),
        QStringLiteral("LTRIM"),  QStringLiteral("RTRIM"),  QStringLiteral("REPLACE"), QStringLiteral("COALESCE"),
        QStringLiteral("NULLIF"), QStringLiteral("IN"),     QStringLiteral("AND"),    QStringLiteral("OR"),
        QStringLiteral("NOT"),    QStringLiteral("LIKE"),   QStringLiteral("BETWEEN"), QStringLiteral("ILIKE"),
        QStringLiteral("CASE"),   QStringLiteral("WHEN"),   QStringLiteral("THEN"),   QStringLiteral("ELSE"),
        QStringLiteral("IS"),     QStringLiteral("CAST"),   QStringLiteral("AS"),
    };
    return allowed.contains(name, Qt::CaseInsensitive);
}

// Words that would reach beyond the record: a sub-query, or a table of the system's own.
bool isRefusedName(const QString& word)
{
    static const QStringList refused = {
        QStringLiteral("SELECT"),  QStringLiteral("FROM"),   QStringLiteral("UNION"),   QStringLiteral("UserPopedom"),
        QStringLiteral("SysQx"),   QStringLiteral("SysIni"), QStringLiteral("SQLMemo"), QStringLiteral("Special"),
        QStringLiteral("pg_catalog"), QStringLiteral("information_schema"), QStringLiteral("sqlite_master"),
        QStringLiteral("sqlite_schema"),
    };
    return refused.contains(word, Qt::CaseInsensitive) || word.startsWith(QStringLiteral("pg_"), Qt::CaseInsensitive);
}

// The end (exclusive) of the operand that starts after `from` (a "/"): a signed number,
// name, call, quoted text or parenthesised group.
qsizetype operandEnd(const QString& e, qsizetype from)
{
    const qsizetype n = e.size();
    qsizetype i = from;
    while (i < n && e.at(i).isSpace())
        ++i;
    while (i < n && (e.at(i) == QLatin1Char('-') || e.at(i) == QLatin1Char('+') || e.at(i).isSpace()))
        ++i;
    const auto groupEnd = [&](qsizetype open) {
        int depth = 0;
        for (qsizetype j = open; j < n; ++j) {
            if (isQuote(e.at(j))) {
                j = quotedEnd(e, j);
                if (j < 0)
                    return n;
                continue;
            }
            if (e.at(j) == QLatin1Char('('))
                ++depth;
            else if (e.at(j) == QLatin1Char(')') && --depth == 0)
                return j + 1;
        }
        return n;
    };
    if (i >= n)
        return n;
    if (e.at(i) == QLatin1Char('('))
        return groupEnd(i);
    if (isQuote(e.at(i))) {
        const qsizetype end = quotedEnd(e, i);
        return end < 0 ? n : end + 1;
    }
    if (e.at(i).isDigit() || e.at(i) == QLatin1Char('.')) {
        while (i < n && (e.at(i).isDigit() || e.at(i) == QLatin1Char('.')))
            ++i;
        return i;
    }
    while (i < n && isNameChar(e.at(i)))
        ++i;
    qsizetype k = i;
    while (k < n && e.at(k).isSpace())
        ++k;
    return k < n && e.at(k) == QLatin1Char('(') ? groupEnd(k) : i;
}

QString rewrite(const Dialect& d, const QString& expression, const QStringList& fields)
{
    QString out;
    const qsizetype n = expression.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = expression.at(i);
        if (isQuote(c)) {
            const qsizetype end = quotedEnd(expression, i);
            out += expression.mid(i, end - i + 1);
            i = end + 1;
            continue;
        }
        if (c == QLatin1Char('%')) {
            // SQLite cuts both sides of "%" to integers, the server does not: one MOD
            // gives one answer on both.
            throw Error(QStringLiteral("表达式中的取余请写作MOD(被除数, 除数)：%1").arg(expression));
        }
        if (c == QLatin1Char('/')) {
            // 1.0 makes the left side real: 5/2 is 2.5 on both backends, and the
            // precedence stays, "*" and "/" binding alike from the left. A zero divisor
            // gives an empty value on both (the server would refuse the statement).
            const qsizetype end = operandEnd(expression, i + 1);
            out += QStringLiteral("*1.0/NULLIF(%1, 0)").arg(rewrite(d, expression.mid(i + 1, end - i - 1), fields).trimmed());
            i = end;
            continue;
        }
        if (c.isDigit() || c == QLatin1Char('.')) {
            qsizetype j = i;
            while (j < n && (expression.at(j).isDigit() || expression.at(j) == QLatin1Char('.')))
                ++j;
            out += expression.mid(i, j - i);
            i = j;
            continue;
        }
        if (!isNameChar(c)) {
            out += c;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && isNameChar(expression.at(j)))
            ++j;
        const QString word = expression.mid(i, j - i);
        qsizetype k = j;
        while (k < n && expression.at(k).isSpace())
            ++k;
        const bool isCall = k < n && expression.at(k) == QLatin1Char('(');
        qsizetype at = fields.indexOf(word);
        for (qsizetype f = 0; at < 0 && f < fields.size(); ++f)
            if (fields.at(f).compare(word, Qt::CaseInsensitive) == 0)
                at = f;
        if (isCall) {
            if (!isAllowedFunction(word))
                throw Error(NotAllowedFunction.arg(word));
            out += d.functionName(word);
        } else if (at >= 0) {
            out += d.ident(fields.at(at));
        } else {
            if (isRefusedName(word))
                throw Error(NotAllowedName.arg(word));
            out += word;
        }
        i = j;
    }
    return out;
}

} // namespace

QString rewriteExpression(const Dialect& d, const QString& expression, const QStringList& fields)
{
    checkSingleStatement(expression);
    return rewrite(d, expression, fields);
}

void checkReferences(const Dialect& d, const QString& fragment)
{
    checkSingleStatement(fragment);
    rewrite(d, fragment, {});
}

void readOnly(Database& db, const std::function<void()>& work)
{
    Transaction t(db, Transaction::Mode::Read);
    const QString statement = db.dialect().readOnlyStatement();
    if (!statement.isEmpty())
        db.exec(statement);
    const QString timeout = db.dialect().statementTimeoutStatement(ReadTimeoutMs);
    if (!timeout.isEmpty())
        db.exec(timeout);
    work();
    // Nothing to keep: the transaction ends unfinished and rolls back.
}

} // namespace kesto::SqlFragment
