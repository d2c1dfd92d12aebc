/*
 * Holds the behaviour the backend dialects share: the literal and identifier-quoting helpers, the
 * plain ALTER TABLE column changes, the factory that picks a dialect from a DbKind, and do-nothing
 * defaults that subclasses may override. ident() asks needsQuoting(), which in turn asks the
 * virtual isKeyword(), so one quoting path follows each backend's own keyword list, and the column
 * statements here quote every name through ident().
 */
#include "core/db/Dialect.h"

#include "core/db/PostgresDialect.h"
#include "core/db/SqliteDialect.h"

#include "core/db/Database.h"

namespace kesto {

// The default gives no second connection, so a streaming read and the caller's writes share `db`.
std::unique_ptr<Database> Dialect::separateReader(Database& db) const
{
    Q_UNUSED(db);
    return nullptr;
}

// Any kind other than PostgreSQL gets the SQLite dialect.
std::unique_ptr<Dialect> Dialect::create(DbKind kind)
{
    if (kind == DbKind::PostgreSQL)
        return std::make_unique<PostgresDialect>();
    return std::make_unique<SqliteDialect>();
}

// Each single quote is doubled, e.g. it's becomes 'it''s'.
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

// Checks run in order: empty, leading digit, then any ASCII character other than a letter, digit
// or underscore; e.g. "2x" is quoted at the digit test, and "order" reaches the keyword test.
bool Dialect::needsQuoting(const QString& name) const
{
    if (name.isEmpty())
        return true;
    if (name.at(0).isDigit())
        return true;
    bool ascii = true;
    for (QChar c : name) {
        if (c.unicode() >= 0x80) {
            ascii = false; // Chinese and other letters are plain identifiers on both backends
            continue;
        }
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return true;
    }
    // Every keyword of both backends is ASCII: a name with other letters is never one,
    // even before the server's list has been read.
    return ascii && isKeyword(name);
}

// The default reports success, so a backend with a built-in list is never asked again.
bool Dialect::readKeywords(QSqlDatabase&)
{
    return true;
}

void Dialect::renameColumn(Database& db, const QString& table, const QString& from, const QString& to) const
{
    db.exec(QStringLiteral("ALTER TABLE ") + ident(table) + QStringLiteral(" RENAME COLUMN ") + ident(from)
            + QStringLiteral(" TO ") + ident(to));
}

void Dialect::dropColumn(Database& db, const QString& table, const ColumnInfo& column) const
{
    db.exec(QStringLiteral("ALTER TABLE ") + ident(table) + QStringLiteral(" DROP ") + ident(column.name));
}

// Embedded double quotes are doubled, e.g. a"b becomes "a""b".
QString Dialect::ident(const QString& name) const
{
    if (!needsQuoting(name))
        return name;
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace kesto
