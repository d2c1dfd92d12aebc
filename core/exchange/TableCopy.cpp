/*
 * Copies a table of the system database under a new name, together with its field dictionary, and
 * records tables in the configuration files. checkCopyTarget applies the name rules that need no
 * answer from the user. copyTable repeats those checks and refuses an existing target unless
 * replace is set. It then builds the chosen dictionary rows through chosenEntries and, in one
 * Transaction, drops the old table, writes the dictionary, creates the data table from it and
 * optionally copies rows with one INSERT … SELECT. Names are compared through existingTable, so
 * every check sees a name the way the database resolves it.
 */
#include "core/exchange/TableCopy.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/metadata/Catalogue.h"
#include "core/metadata/FieldDictionary.h"
#include "core/metadata/NameRules.h"

namespace kesto::exchange {

namespace {

const QString Warning = QStringLiteral("警告  ");

// Every refusal in this file goes through here, so all of them share the warning title, while
// database errors in copyTable carry their own.
Outcome refuse(const QString& message)
{
    return Outcome::failure(message, Warning);
}

// The dictionary rows of the chosen columns, in the chosen order, renumbered.
std::optional<QList<FieldEntry>> chosenEntries(Database& db, const QString& source, const QStringList& columns)
{
    // The table's real columns, together with the stored dictionary rows (none when there is no
    // dictionary), go to matchColumns, whose result is the full list the selection below picks
    // from.
    const QList<ColumnInfo> info = db.columns(source);
    // A table made outside the platform has no dictionary: its columns lend the rows.
    FieldDictionary dict(db);
    const QList<FieldEntry> stored = dict.dictionaryExists(source) ? dict.entries(source) : QList<FieldEntry>{};
    const QList<FieldEntry> all = FieldDictionary::matchColumns(stored, info, true);
    // No selection means every matched row, in matchColumns' order and numbering.
    if (columns.isEmpty())
        return all;
    QList<FieldEntry> rows;
    // Names are matched exactly against FName. One unknown name fails the whole selection with
    // nullopt, which copyTable reports as a missing field. A name listed twice is taken twice.
    for (const QString& c : columns) {
        auto it = std::find_if(all.begin(), all.end(), [&c](const FieldEntry& e) { return e.FName == c; });
        if (it == all.end())
            return std::nullopt;
        rows << *it;
        // IDs are renumbered from 1 in selection order: choosing C then A gives C the ID 1 and A
        // the ID 2, whatever their IDs in the source.
        rows.last().ID = int(rows.size());
    }
    return rows;
}

} // namespace

// Returns the database's own spelling of the first table equal to name under the dialect's
// letter-case rule. Asking for "Goods" when the table is "goods" returns "goods" where case is
// ignored, and an empty string where it counts.
QString existingTable(Database& db, const QString& name)
{
    const Qt::CaseSensitivity cs = db.dialect().tableNameCase();
    for (const QString& t : db.tableNames())
        if (t.compare(name, cs) == 0)
            return t;
    return {};
}

// The checks run in order and the first failure is returned unchanged.
Outcome checkCopyTarget(Database& db, const QString& source, const QString& target)
{
    FieldDictionary dict(db);
    if (Outcome o = dict.checkTableName(target); !o)
        return o;
    if (isSystemTableName(target))
        return refuse(QStringLiteral("“%1”是系统表，不能覆盖！  ").arg(target));
    // Comparing resolved names catches a target that differs from the source only in letter case
    // where the dialect ignores case.
    const QString same = existingTable(db, target);
    if (!same.isEmpty() && same == existingTable(db, source))
        return refuse(QStringLiteral("不能把数据库表保存到它自己！  "));
    // "货物b" is the dictionary of 货物, and a template's dictionary has no table at all.
    if (target.endsWith(QLatin1Char('b')) && (!existingTable(db, target.chopped(1)).isEmpty() || dict.isDictionary(target)))
        return refuse(QStringLiteral("“%1”是数据库表的字段字典，不能覆盖！  ").arg(target));
    // The target's dictionary name belongs to another table unless the target is there
    // and it is its own dictionary.
    const QString dictName = FieldDictionary::dictionaryName(target);
    // An existing dictName is accepted only when the target itself exists and dictName really is a
    // dictionary. For a new target, any table with that name blocks the copy.
    if (!existingTable(db, dictName).isEmpty() && (same.isEmpty() || !dict.isDictionary(dictName)))
        return refuse(QStringLiteral("数据库表“%1”已经存在，不能作为“%2”的字段字典！  ").arg(dictName, target));
    return Outcome::success();
}

Outcome copyTable(Database& db, const TableCopy& copy)
{
    // The name rules come first, so a forbidden target is refused before the user is asked about
    // replacing.
    if (Outcome o = checkCopyTarget(db, copy.source, copy.target); !o)
        return o;
    const QString existing = existingTable(db, copy.target);
    // The target is looked up before the transaction starts, and its resolved spelling is the name
    // that gets dropped.
    if (!existing.isEmpty() && !copy.replace)
        return refuse(QStringLiteral("数据库表已经存在，是否要覆盖?  "));
    // Only DbError is turned into an Outcome here; any other exception passes to the caller.
    try {
        const std::optional<QList<FieldEntry>> rows = chosenEntries(db, copy.source, copy.columns);
        if (!rows)
            return refuse(QStringLiteral("源数据库表中没有所选的字段！  "));
        // An empty list can only come from an empty selection over a source that gives no rows.
        if (rows->isEmpty())
            return refuse(QStringLiteral("没有选择字段！  "));
        const Dialect& d = db.dialect();
        FieldDictionary dict(db);
        // From here on every change is inside the transaction; each early return below skips
        // commit().
        Transaction t(db);
        // The old table is dropped first, then its dictionary is recreated under the same name.
        if (!existing.isEmpty())
            dict.dropDataTable(existing);
        if (Outcome o = dict.createDictionary(copy.target); !o)
            return o;
        // The dictionary rows are written before the data table is created, because the table is
        // built from them.
        dict.writeEntries(copy.target, *rows);
        if (Outcome o = dict.createDataTable(copy.target); !o)
            return o;
        if (copy.copyRows) {
            // The same quoted list names both the target and the source columns, so each value
            // lands in the column of the same name whatever the table order.
            QStringList columns;
            for (const FieldEntry& e : *rows)
                columns << d.ident(e.FName);
            const QString list = columns.join(QLatin1Char(','));
            QString sql = QStringLiteral("INSERT INTO ") + d.ident(copy.target) + QLatin1Char('(') + list
                          + QStringLiteral(") SELECT ") + list + QStringLiteral(" FROM ") + d.ident(copy.source);
            // Condition and order are appended unchanged, as the statement text the query system
            // built.
            if (!copy.condition.trimmed().isEmpty())
                sql += QStringLiteral(" WHERE ") + copy.condition;
            if (!copy.order.trimmed().isEmpty())
                sql += QStringLiteral(" ORDER BY ") + copy.order;
            db.exec(sql);
            // Copied automatic numbers are explicit values: the next generated one goes
            // on after the highest.
            for (const FieldEntry& e : *rows)
                if (dtypeFromName(e.DType) == DType::AutoInc)
                    d.continueSerial(db, copy.target, e.FName);
        }
        t.commit();
    } catch (const DbError& e) {
        return Outcome::failure(e.message(), QStringLiteral("错误   "));
    }
    return Outcome::success();
}

// The two files are written independently. The table is listed under its system with its own name
// as both key and value. A template is keyed by the table, with its dictionary name as the value.
void registerTable(ConfigFile dataIni, ConfigFile programIni, const QString& system, const QString& table,
                   bool asTemplate)
{
    dataIni.writeString(sectionTable(system), table, table);
    if (asTemplate)
        programIni.writeString(CatalogueSections::cyclostyle(), table, FieldDictionary::dictionaryName(table));
}

} // namespace kesto::exchange
