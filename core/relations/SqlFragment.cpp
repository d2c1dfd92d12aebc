#include "core/relations/SqlFragment.h"

#include "core/Error.h"
#include "core/db/Database.h"

namespace kesto::SqlFragment {
namespace {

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

QString rewriteExpression(const Dialect& d, const QString& expression, const QStringList& fields)
{
    checkSingleStatement(expression);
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
        if (c == QLatin1Char('/')) {
            // 1.0 makes the left side real: 5/2 is 2.5 on both backends, and the
            // precedence stays, "*" and "/" binding alike from the left.
            out += QStringLiteral("*1.0/");
            ++i;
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
        if (isCall) {
            out += d.functionName(word);
        } else {
            qsizetype at = fields.indexOf(word);
            for (qsizetype f = 0; at < 0 && f < fields.size(); ++f)
                if (fields.at(f).compare(word, Qt::CaseInsensitive) == 0)
                    at = f;
            out += at >= 0 ? d.ident(fields.at(at)) : word;
        }
        i = j;
    }
    return out;
}

void readOnly(Database& db, const std::function<void()>& work)
{
    Transaction t(db);
    const QString statement = db.dialect().readOnlyStatement();
    if (!statement.isEmpty())
        db.exec(statement);
    work();
    // Nothing to keep: the transaction ends unfinished and rolls back.
}

} // namespace kesto::SqlFragment
