// The server kind's side of the live grids: triggers that announce each statement's
// changes of a data table, and the watch that hears them.
#include "core/db/ChangeWatch.h"
#include "core/db/Database.h"
#include "core/db/PostgresDialect.h"

#include <QSqlQuery>
#include <iterator>

namespace kesto {
namespace {

// One notice per statement, not per row: a bulk command over a million rows sends one,
// and reads at most two rows of its transition table to say whether a single row changed
// (its key then goes along). The schema tells one system's tables from another's in
// the same database; the process lets a watch leave out its own connection's writes.
const char* const NoticeFunction = R"(
CREATE FUNCTION kesto_note_change() RETURNS trigger LANGUAGE plpgsql AS $f$
DECLARE
  n integer := 0;
  k text;
BEGIN
  IF TG_OP = 'TRUNCATE' THEN
    n := 2;
  ELSIF TG_NARGS > 0 AND TG_ARGV[0] <> '' THEN
    EXECUTE format('SELECT count(*), min(k) FROM (SELECT %I::text AS k FROM %I LIMIT 2) s', TG_ARGV[0],
                   CASE WHEN TG_OP = 'DELETE' THEN 'kesto_old' ELSE 'kesto_new' END) INTO n, k;
  ELSE
    EXECUTE format('SELECT count(*) FROM (SELECT 1 FROM %I LIMIT 2) s',
                   CASE WHEN TG_OP = 'DELETE' THEN 'kesto_old' ELSE 'kesto_new' END) INTO n;
  END IF;
  IF n > 0 THEN
    PERFORM pg_notify('kesto_change', json_build_object('schema', TG_TABLE_SCHEMA, 'table', TG_TABLE_NAME,
                      'key', CASE WHEN n = 1 THEN k END, 'pid', pg_backend_pid())::text);
  END IF;
  RETURN NULL;
END $f$)";

struct Trigger {
    const char* name;
    const char* event;
    const char* transition; // REFERENCING clause, or none
};
// A trigger with a transition table serves one event only.
const Trigger Triggers[] = {
    {"kesto_change_insert", "INSERT", "REFERENCING NEW TABLE AS kesto_new"},
    {"kesto_change_update", "UPDATE", "REFERENCING NEW TABLE AS kesto_new"},
    {"kesto_change_delete", "DELETE", "REFERENCING OLD TABLE AS kesto_old"},
    {"kesto_change_truncate", "TRUNCATE", ""},
};

QStringList presentTriggers(Database& db, const PostgresDialect& d, const QString& table)
{
    QSqlQuery q = db.prepare(QStringLiteral("SELECT tgname FROM pg_trigger WHERE tgrelid = to_regclass(?) "
                                            "AND tgname LIKE 'kesto\\_change\\_%'"));
    q.addBindValue(d.ident(table));
    Database::run(q);
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

} // namespace

bool PostgresDialect::hasChangeNotice(Database& db, const QString& table) const
{
    return presentTriggers(db, *this, table).size() == int(std::size(Triggers));
}

void PostgresDialect::installChangeNotice(Database& db, const QString& table) const
{
    // Only what is missing is made: adding a trigger needs the right to do so on the
    // table, replacing the function would need to own it.
    if (!db.scalar(QStringLiteral("SELECT 1 FROM pg_proc WHERE proname = 'kesto_note_change' "
                                  "AND pg_function_is_visible(oid)"))
             .isValid())
        db.exec(QString::fromUtf8(NoticeFunction));
    const QStringList present = presentTriggers(db, *this, table);
    if (present.size() == int(std::size(Triggers)))
        return;
    // The key of the notice: a one-column primary key, as the grid's rows are keyed.
    QSqlQuery key = db.prepare(QStringLiteral(
        "SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0] "
        "WHERE i.indrelid = to_regclass(?) AND i.indisprimary AND i.indnatts = 1"));
    key.addBindValue(ident(table));
    Database::run(key);
    const QString keyColumn = key.next() ? key.value(0).toString() : QString();
    key.finish();
    for (const Trigger& t : Triggers) {
        if (present.contains(QLatin1String(t.name)))
            continue;
        const bool rows = *t.transition != '\0';
        db.exec(QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 %4 FOR EACH STATEMENT EXECUTE FUNCTION kesto_note_change(%5)")
                    .arg(QLatin1String(t.name), QLatin1String(t.event), ident(table), QLatin1String(t.transition),
                         rows ? stringLiteral(keyColumn) : QString()));
    }
}

std::unique_ptr<ChangeWatch> PostgresDialect::changeWatch(Database& db) const
{
    return ChangeWatch::listening(db);
}

} // namespace kesto
