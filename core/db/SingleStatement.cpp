#include "core/db/SingleStatement.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/db/NativeHandles.h"

#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace kesto::SingleStatement {
namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Past the text quoted from `i` (the opening character) to `close`; a doubled closing
// character stays inside. Runs to the end when the quote never closes.
qsizetype skipQuoted(const QString& s, qsizetype i, QChar close, bool doubled, bool backslash)
{
    for (++i; i < s.size(); ++i) {
        if (backslash && s[i] == QLatin1Char('\\')) {
            ++i;
        } else if (s[i] == close) {
            if (doubled && i + 1 < s.size() && s[i + 1] == close)
                ++i;
            else
                return i + 1;
        }
    }
    return s.size();
}

// PostgreSQL's $tag$ ... $tag$; 0 when `i` does not open one (a parameter such as $1).
qsizetype skipDollarQuoted(const QString& s, qsizetype i)
{
    qsizetype j = i + 1;
    while (j < s.size() && s[j] != QLatin1Char('$')) {
        const QChar c = s[j];
        const bool ok = c.isLetter() || c == QLatin1Char('_') || (j > i + 1 && c.isDigit());
        if (!ok)
            return 0;
        ++j;
    }
    if (j >= s.size())
        return 0;
    const QString tag = s.mid(i, j - i + 1);
    const qsizetype end = s.indexOf(tag, j + 1);
    return end < 0 ? s.size() : end + tag.size();
}

qsizetype skipBlockComment(const QString& s, qsizetype i, bool nested)
{
    int depth = 0;
    while (i + 1 < s.size()) {
        if (s[i] == QLatin1Char('/') && s[i + 1] == QLatin1Char('*')) {
            if (depth == 0 || nested)
                ++depth;
            i += 2;
        } else if (s[i] == QLatin1Char('*') && s[i + 1] == QLatin1Char('/')) {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return s.size();
}

// SQLite reads the ";" inside a trigger body as part of the statement; its own parser
// tells whether the text so far is a whole statement.
bool endsStatement(const QString& text, DbKind kind)
{
    if (kind != DbKind::SQLite)
        return true;
    return sqlite3_complete(text.toUtf8().constData()) != 0;
}

QString readableError(const QSqlError& e)
{
    // The SQLite driver refuses a second statement itself, and the database then says
    // "not an error"; the driver's own words are the ones that explain.
    const QString db = e.databaseText().trimmed();
    if (db.isEmpty() || db == QLatin1String("not an error")) {
        if (e.driverText().contains(QLatin1String("multiple statements"), Qt::CaseInsensitive))
            return tooManyText();
        return e.driverText().trimmed();
    }
    return db;
}

void runOnPostgres(Database& db, const QString& statement)
{
    PGconn* conn = postgresHandle(db.connection());
    if (!conn)
        throw Error(QStringLiteral("数据库连接不可用"));
    const QByteArray text = statement.toUtf8();
    // The extended protocol takes exactly one command: the server refuses a second.
    PGresult* r = PQexecParams(conn, text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(r);
    QString failure;
    if (status == PGRES_COPY_IN) {
        PQputCopyEnd(conn, "COPY is not run from here");
        failure = QStringLiteral("COPY 语句不能在这里执行");
    } else if (status == PGRES_COPY_OUT) {
        char* row = nullptr;
        while (PQgetCopyData(conn, &row, 0) > 0)
            PQfreemem(row);
        failure = QStringLiteral("COPY 语句不能在这里执行");
    } else if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) {
        const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
        failure = QString::fromUtf8(primary ? primary : PQerrorMessage(conn)).trimmed();
        if (failure.contains(QLatin1String("multiple commands")))
            failure = tooManyText();
    }
    PQclear(r);
    // Whatever a COPY left behind is read, so the connection is ready for the next.
    while (PGresult* rest = PQgetResult(conn))
        PQclear(rest);
    if (!failure.isEmpty())
        throw DbError(failure, statement);
}

} // namespace

QString extract(const QString& sql, DbKind kind)
{
    const bool pg = kind == DbKind::PostgreSQL;
    QString found;
    qsizetype start = 0;
    bool content = false; // the current piece holds more than blanks and comments

    auto endPiece = [&](qsizetype end) {
        if (!content)
            return;
        if (!found.isEmpty())
            throw Error(tooManyText());
        found = sql.mid(start, end - start).trimmed();
    };

    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            const qsizetype nl = sql.indexOf(QLatin1Char('\n'), i);
            i = nl < 0 ? sql.size() : nl + 1;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            i = skipBlockComment(sql, i, pg);
            continue;
        }
        if (c == QLatin1Char(';')) {
            if (endsStatement(sql.mid(start, i + 1 - start), kind)) {
                endPiece(i);
                start = i + 1;
                content = false;
            }
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        content = true;
        const bool wordBefore = i > 0 && isWordChar(sql[i - 1]);
        if (c == QLatin1Char('\'')) {
            // PostgreSQL's E'...' takes backslash escapes.
            const bool escapes = pg && i > 0 && (sql[i - 1] == QLatin1Char('E') || sql[i - 1] == QLatin1Char('e'))
                                 && !(i > 1 && isWordChar(sql[i - 2]));
            i = skipQuoted(sql, i, c, true, escapes);
        } else if (c == QLatin1Char('"')) {
            i = skipQuoted(sql, i, c, true, false);
        } else if (!pg && c == QLatin1Char('`')) {
            i = skipQuoted(sql, i, c, true, false);
        } else if (!pg && c == QLatin1Char('[')) {
            i = skipQuoted(sql, i, QLatin1Char(']'), false, false);
        } else if (pg && c == QLatin1Char('$') && !wordBefore) {
            const qsizetype end = skipDollarQuoted(sql, i);
            i = end > 0 ? end : i + 1;
        } else {
            ++i;
        }
    }
    endPiece(sql.size());
    return found;
}

void run(Database& db, const QString& sql)
{
    const QString statement = extract(sql, db.kind());
    if (statement.isEmpty())
        return;
    if (db.kind() == DbKind::PostgreSQL) {
        runOnPostgres(db, statement);
        return;
    }
    QSqlQuery q(db.connection());
    if (!q.exec(statement))
        throw DbError(readableError(q.lastError()), statement);
}

} // namespace kesto::SingleStatement
