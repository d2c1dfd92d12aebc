// Keyword lists and single-column structure changes of the two backends.
#include "core/db/PostgresDialect.h"
#include "core/db/SqliteDialect.h"

#include "core/Error.h"
#include "core/db/Database.h"

#include <QSet>
#include <QSqlQuery>
#include <sqlite3.h>

namespace kesto {
namespace {

const QSet<QString>& sqliteKeywords()
{
    // The library's own list: every word its parser knows, upper-case.
    static const QSet<QString> words = [] {
        QSet<QString> out;
        const int count = sqlite3_keyword_count();
        for (int i = 0; i < count; ++i) {
            const char* word = nullptr;
            int length = 0;
            if (sqlite3_keyword_name(i, &word, &length) == SQLITE_OK)
                out.insert(QString::fromLatin1(word, length).toUpper());
        }
        return out;
    }();
    return words;
}

struct SqliteColumn {
    QString name;
    QString type;
    int pk = 0;
};

// SQLite cannot change a column's type or drop a key column: the table is made anew
// under a scratch name, the rows copied, the old table dropped and the new one renamed.
// The automatic-number counter is carried over so numbers already given are never
// given again. Runs inside the caller's transaction.
void rebuildSqliteTable(Database& db, const SqliteDialect& d, const QString& table, const QString& dropped,
                        const QString& retyped, const QString& newType)
{
    const QString createSql = db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=")
                                        + d.stringLiteral(table)).toString();
    if (createSql.isEmpty())
        throw DbError(QStringLiteral("no such table: %1").arg(table), {});
    const bool hasAutoInc = createSql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    QList<SqliteColumn> columns;
    int keyColumns = 0;
    QSqlQuery q = db.query(QStringLiteral("PRAGMA table_info(") + d.stringLiteral(table) + QLatin1Char(')'));
    while (q.next()) {
        columns.append({q.value(1).toString(), q.value(2).toString(), q.value(5).toInt()});
        if (columns.last().pk > 0)
            ++keyColumns;
    }

    QStringList defs, names;
    bool keepsAutoInc = false;
    for (const SqliteColumn& c : columns) {
        if (c.name == dropped)
            continue;
        QString def = d.ident(c.name);
        if (c.name == retyped) {
            def += QLatin1Char(' ') + newType;
            keepsAutoInc = keepsAutoInc || newType.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
        } else {
            if (!c.type.isEmpty())
                def += QLatin1Char(' ') + c.type;
            if (c.pk > 0 && keyColumns == 1) {
                def += QStringLiteral(" PRIMARY KEY");
                if (hasAutoInc) {
                    def += QStringLiteral(" AUTOINCREMENT");
                    keepsAutoInc = true;
                }
            }
        }
        defs.append(def);
        names.append(d.ident(c.name));
    }
    if (defs.isEmpty())
        throw DbError(QStringLiteral("cannot drop the only column of %1").arg(table), {});

    QVariant counter;
    if (hasAutoInc)
        counter = db.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name=") + d.stringLiteral(table));

    const QString scratch = d.ident(QStringLiteral("kesto_rebuild_") + table);
    const QString list = names.join(QLatin1Char(','));
    // The legacy rename leaves views that name the table alone instead of refusing to
    // rename while the old table is gone.
    db.exec(QStringLiteral("PRAGMA legacy_alter_table=ON"));
    try {
        db.exec(QStringLiteral("CREATE TABLE ") + scratch + QLatin1Char('(') + defs.join(QLatin1Char(',')) + QLatin1Char(')'));
        db.exec(QStringLiteral("INSERT INTO ") + scratch + QLatin1Char('(') + list + QStringLiteral(") SELECT ") + list
                + QStringLiteral(" FROM ") + d.ident(table));
        db.exec(QStringLiteral("DROP TABLE ") + d.ident(table));
        db.exec(QStringLiteral("ALTER TABLE ") + scratch + QStringLiteral(" RENAME TO ") + d.ident(table));
        if (keepsAutoInc && counter.isValid())
            db.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = MAX(seq, %1) WHERE name=%2")
                        .arg(counter.toLongLong())
                        .arg(d.stringLiteral(table)));
    } catch (...) {
        db.exec(QStringLiteral("PRAGMA legacy_alter_table=OFF"));
        throw;
    }
    db.exec(QStringLiteral("PRAGMA legacy_alter_table=OFF"));
}

} // namespace

bool SqliteDialect::isKeyword(const QString& name) const
{
    return sqliteKeywords().contains(name.toUpper());
}

void SqliteDialect::changeColumnType(Database& db, const QString& table, const ColumnInfo& column,
                                     const QString& type) const
{
    rebuildSqliteTable(db, *this, table, {}, column.name, type);
}

void SqliteDialect::dropColumn(Database& db, const QString& table, const ColumnInfo& column) const
{
    // The native drop refuses key columns (the automatic number among them).
    if (column.kind == FieldKind::AutoInc) {
        rebuildSqliteTable(db, *this, table, column.name, {}, {});
        return;
    }
    try {
        Dialect::dropColumn(db, table, column);
    } catch (const DbError&) {
        rebuildSqliteTable(db, *this, table, column.name, {}, {});
    }
}

bool PostgresDialect::isKeyword(const QString& name) const
{
    return !keywordsRead_ || keywords_.contains(name.toLower());
}

bool PostgresDialect::readKeywords(QSqlDatabase& connection)
{
    QSqlQuery q(connection);
    // Unreserved words serve as names anywhere; the others need quotes somewhere.
    if (!q.exec(QStringLiteral("SELECT word FROM pg_get_keywords() WHERE catcode <> 'U'")))
        return false;
    QSet<QString> words;
    while (q.next())
        words.insert(q.value(0).toString());
    QSqlQuery length(connection);
    if (length.exec(QStringLiteral("SELECT current_setting('max_identifier_length')::integer")) && length.next())
        maxIdentifierBytes_ = length.value(0).toInt();
    keywords_ = std::move(words);
    keywordsRead_ = true;
    return true;
}

void PostgresDialect::changeColumnType(Database& db, const QString& table, const ColumnInfo& column,
                                       const QString& type) const
{
    const QString target = ident(table);
    const QString name = ident(column.name);
    if (column.kind == FieldKind::AutoInc) // its number default would not fit another type
        db.exec(QStringLiteral("ALTER TABLE ") + target + QStringLiteral(" ALTER COLUMN ") + name
                + QStringLiteral(" DROP DEFAULT"));
    db.exec(QStringLiteral("ALTER TABLE ") + target + QStringLiteral(" ALTER COLUMN ") + name + QStringLiteral(" TYPE ")
            + type + QStringLiteral(" USING ") + name + QStringLiteral("::") + type);
}

} // namespace kesto
