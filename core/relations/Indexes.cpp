/*
 * Makes indexes for the lookups that relations and rules perform, each named by a hash of its
 * table and columns so a repeat request finds it by name. ensure checks the backend's catalog,
 * then creates. ensureOnField quotes one field, and ensureNumberIndex takes AutoNumbering's column
 * expressions. ensureForTable reads the relation and rule definitions and walks a table, its
 * details and their details. ensureForRules walks a LevelRules tree before a bulk write.
 */
#include "core/relations/Indexes.h"

#include "core/Error.h"
#include "core/config/ConfigFile.h"
#include "core/db/Database.h"
#include "core/editing/AutoNumbering.h"
#include "core/metadata/Relations.h"
#include "core/metadata/Rules.h"
#include "core/relations/LevelRules.h"

#include <QCryptographicHash>

namespace kesto::Indexes {
namespace {

QString indexName(const QString& table, const QStringList& columns)
{
    // The 0x1f separator keeps table "ab" with column "c" apart from table "a" with column "bc";
    // the name is kx_ plus 20 hex digits, 23 characters for any input.
    const QByteArray hash = QCryptographicHash::hash((table + QChar(0x1f) + columns.join(QChar(0x1f))).toUtf8(),
                                                     QCryptographicHash::Sha1);
    return QStringLiteral("kx_") + QString::fromLatin1(hash.toHex().left(20));
}

// What a view of `table` looks up on its own level: stock keys, unique and numbered
// fields.
void ensureForLevel(Database& db, const Relations& rel, const Rules& rules, const QString& system,
                    const QString& table)
{
    // seen restarts for each variant, so a table that is both added to and subtracted from is
    // asked twice; the second ensure finds the index by name and returns false.
    for (AddAllayVariant v : {AddAllayVariant::Add, AddAllayVariant::Allay}) {
        QStringList seen;
        for (const RelatedField& f : rel.relatedFields(v, system, table)) {
            if (f.objectTable.isEmpty() || seen.contains(f.objectTable))
                continue;
            seen << f.objectTable;
            if (const auto key = rel.keyPair(v, system, table, f.objectTable))
                ensureOnField(db, f.objectTable, key->objectKey);
        }
    }
    for (const QString& field : rules.repeatPromptFields(table))
        ensureOnField(db, table, field);
    if (const auto number = rules.appliedAutoNumber(table))
        ensureNumberIndex(db, table, number->field);
}

} // namespace

bool ensure(Database& db, const QString& table, const QStringList& columns)
{
    if (table.isEmpty() || columns.isEmpty() || columns.contains(QString()) || !db.tableExists(table))
        return false;
    const QString name = indexName(table, columns);
    // Looking the name up first is what lets the result say the index was made now; IF NOT EXISTS
    // alone would not tell.
    QSqlQuery exists = db.prepare(db.kind() == DbKind::PostgreSQL
                                      ? QStringLiteral("SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND indexname = ?")
                                      : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
    exists.bindValue(0, name);
    Database::run(exists);
    if (exists.next())
        return false;
    // Releases the lookup's result before the CREATE runs on the same connection.
    exists.finish();
    try {
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                    .arg(name, db.dialect().ident(table), columns.join(QStringLiteral(", "))));
        return true;
    } catch (const DbError&) {
        // A definition naming a dropped column: the statements that use it report it.
        return false;
    }
}

bool ensureOnField(Database& db, const QString& table, const QString& field)
{
    return !field.isEmpty() && ensure(db, table, {db.dialect().ident(field)});
}

bool ensureNumberIndex(Database& db, const QString& table, const QString& field)
{
    return !field.isEmpty() && ensure(db, table, AutoNumbering::numberIndexColumns(db.dialect(), field));
}

QStringList ensureForRules(Database& db, const LevelRules& rules)
{
    QStringList made;
    const auto on = [&](const QString& table, const QString& field) {
        if (ensureOnField(db, table, field))
            made << QStringLiteral("%1(%2)").arg(table, field);
    };
    for (const StockRule& r : rules.stock)
        on(r.targetTable, r.targetKey);
    for (const QString& f : rules.uniqueFields)
        on(rules.table, f);
    // The number index is reported under its field, though its columns come from AutoNumbering.
    if (rules.autoNumber && ensureNumberIndex(db, rules.table, rules.autoNumber->field))
        made << QStringLiteral("%1(%2)").arg(rules.table, rules.autoNumber->field);
    if (rules.summation) {
        on(rules.summation->rule().detailTable, rules.summation->rule().detailLink);
        on(rules.summation->rule().masterTable, rules.summation->rule().masterLink);
    }
    // Each detail level gets an index on its link field in its own table, then the same walk over
    // its own rules, whose made list is appended.
    for (const LevelRules::Detail& d : rules.details) {
        on(d.rules->table, d.detailField);
        made << ensureForRules(db, *d.rules);
    }
    return made;
}

void ensureForTable(Database& db, const ConfigFile& dataIni, const QString& system, const QString& table)
{
    const Relations rel(dataIni.path());
    const Rules rules(dataIni.path());
    ensureForLevel(db, rel, rules, system, table);
    for (const QString& detail : rel.detailTables(system, table)) {
        // Both ends of each link get an index, one level below the table and one below that;
        // deeper levels are not walked.
        if (const auto link = rel.linkFields(system, table, detail)) {
            ensureOnField(db, detail, link->detailField);
            ensureOnField(db, table, link->masterField); // the summation writes the master by it
        }
        ensureForLevel(db, rel, rules, system, detail);
        for (const QString& third : rel.detailTables(system, detail)) {
            if (const auto link = rel.linkFields(system, detail, third)) {
                ensureOnField(db, third, link->detailField);
                ensureOnField(db, detail, link->masterField);
            }
            ensureForLevel(db, rel, rules, system, third);
        }
    }
}

} // namespace kesto::Indexes
