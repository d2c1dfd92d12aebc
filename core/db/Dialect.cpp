#include "core/db/Dialect.h"

#include "core/db/PostgresDialect.h"
#include "core/db/SqliteDialect.h"

#include <QSet>

namespace kesto {
namespace {

const QSet<QString>& reservedWords()
{
    static const QSet<QString> words = {
        "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "BETWEEN", "BY", "CASE", "CAST",
        "CHECK", "COLLATE", "COLUMN", "CONSTRAINT", "CREATE", "CROSS", "CURRENT",
        "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "DEFAULT",
        "DELETE", "DESC", "DISTINCT", "DROP", "ELSE", "END", "EXCEPT", "EXISTS", "FALSE",
        "FOR", "FOREIGN", "FROM", "FULL", "GROUP", "HAVING", "IN", "INDEX", "INNER",
        "INSERT", "INTERSECT", "INTO", "IS", "JOIN", "KEY", "LEFT", "LIKE", "LIMIT", "NOT",
        "NULL", "OFFSET", "ON", "OR", "ORDER", "OUTER", "PRIMARY", "REFERENCES", "RIGHT",
        "SELECT", "SET", "TABLE", "THEN", "TO", "TRUE", "UNION", "UNIQUE", "UPDATE",
        "USER", "USING", "VALUES", "WHEN", "WHERE", "WITH",
    };
    return words;
}

} // namespace

std::unique_ptr<Dialect> Dialect::create(DbKind kind)
{
    if (kind == DbKind::PostgreSQL)
        return std::make_unique<PostgresDialect>();
    return std::make_unique<SqliteDialect>();
}

QString Dialect::stringLiteral(const QString& text) const
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString Dialect::dateLiteral(const QDate& date) const
{
    return QLatin1Char('\'') + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

QString Dialect::dateTimeLiteral(const QDateTime& dt) const
{
    return QLatin1Char('\'') + dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char('\'');
}

QString Dialect::timeLiteral(const QTime& time) const
{
    return QLatin1Char('\'') + time.toString(QStringLiteral("hh:mm:ss")) + QLatin1Char('\'');
}

QString Dialect::boolLiteral(bool value) const
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

bool Dialect::needsQuoting(const QString& name) const
{
    if (name.isEmpty())
        return true;
    if (name.at(0).isDigit())
        return true;
    for (QChar c : name) {
        if (c.unicode() >= 0x80)
            continue; // Chinese and other letters are plain identifiers on both backends
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return true;
    }
    return reservedWords().contains(name.toUpper());
}

QString Dialect::ident(const QString& name) const
{
    if (!needsQuoting(name))
        return name;
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace kesto
