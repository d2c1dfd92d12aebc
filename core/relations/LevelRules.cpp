/*
 * Assembles, for one table at one level of a view, the record store and the chain of write hooks
 * that runs when its records are written. Hooks are appended in a fixed order, which is the order
 * the chain runs them. Each hook is registered in the chain by raw pointer and kept alive in
 * owned. Levels 1 and 2 recurse into each detail table at the next level, so deletes reach down to
 * level 3 and no further. loadWriteRules starts from level 1 and, for a table that is a master's
 * detail, adds the summation into that master.
 */
#include "core/relations/LevelRules.h"

#include "core/config/ConfigFile.h"
#include "core/db/Database.h"
#include "core/metadata/Relations.h"
#include "core/relations/Formulas.h"

namespace kesto {

LevelRules loadLevelRules(Database& db, const ConfigFile& dataIni, const QString& system, const TableFields& fields,
                          const QString& table, int level, const std::optional<LevelAbove>& above,
                          std::function<QDate()> today)
{
    const Relations relations(dataIni.path());
    const Rules rules(dataIni.path());
    LevelRules out;
    out.table = table;
    out.level = level;
    out.store = std::make_shared<RecordStore>(db, table, fields);
    out.hooks = std::make_shared<WriteHookChain>();
    // The chain holds only a raw pointer, so the shared pointer must stay in owned for as long as
    // the chain may run the hook.
    const auto add = [&out](std::shared_ptr<WriteHooks> hook) {
        out.hooks->add(hook.get());
        out.owned.push_back(std::move(hook));
    };
    out.formulas = rules.formulas(system, table);
    if (level <= 2) {
        out.autoNumber = rules.appliedAutoNumber(table);
        // A rule whose field is blank or not among the table's fields is dropped, so no
        // confirmation hook is added for it.
        if (out.autoNumber && (out.autoNumber->field.isEmpty() || fields.indexOf(out.autoNumber->field) < 0))
            out.autoNumber.reset();
        if (out.autoNumber)
            add(std::make_shared<AutoNumberConfirmation>(*out.autoNumber, today));
        // Keys that are not fields of the table are ignored.
        for (const QString& f : rules.repeatPromptFields(table))
            if (fields.indexOf(f) >= 0)
                out.uniqueFields << f;
        if (!out.uniqueFields.isEmpty()) {
            out.duplicates = std::make_shared<DuplicateWarnings>(out.uniqueFields);
            add(out.duplicates);
        }
    }
    if (!out.formulas.isEmpty())
        add(std::make_shared<FormulaUpdates>(out.formulas, out.store));
    out.stock = loadStockRules(relations, system, table);
    if (!out.stock.isEmpty())
        add(std::make_shared<StockUpdates>(out.stock));
    // Only a level that was given the level above sums into it. The upper store and hooks are
    // handed to the summation so the upper record is written through that level's own rules.
    if (level >= 2 && above && above->store) {
        if (auto rule = loadSummation(relations, system, above->store->table(), table)) {
            out.summation = std::make_shared<SummationUpdates>(*rule, above->store, above->hooks);
            add(out.summation);
        }
    }
    // The rows of the levels below go with a deleted record; three levels at most, so a
    // relation that points back at its own table ends.
    if (level < 3) {
        auto cascade = std::make_shared<DetailCascade>();
        for (const QString& detail : relations.detailTables(system, table)) {
            const auto link = relations.linkFields(system, table, detail);
            // A detail with no link, or with a blank field on either side of the link, is skipped.
            if (!link || link->masterField.isEmpty() || link->detailField.isEmpty())
                continue;
            // Deleting needs no field list; the level above is going, so no summation.
            auto below = std::make_shared<LevelRules>(
                loadLevelRules(db, dataIni, system, TableFields(), detail, level + 1, std::nullopt, today));
            // Passing below->cascade lets a deleted level-1 record reach its level-3 rows through
            // the level-2 rows.
            cascade->add({link->masterField, link->detailField, below->store, below->hooks, {}, below->cascade});
            out.details.append({link->masterField, link->detailField, below});
        }
        // An empty cascade is neither added to the chain nor kept, so cascade stays null.
        if (!cascade->isEmpty()) {
            out.cascade = cascade;
            add(cascade);
        }
    }
    return out;
}

LevelRules loadWriteRules(Database& db, const ConfigFile& dataIni, const QString& system, const TableFields& fields,
                          const QString& table, std::function<QDate()> today)
{
    LevelRules out = loadLevelRules(db, dataIni, system, fields, table, 1, std::nullopt, today);
    const Relations relations(dataIni.path());
    // Only the first table that lists this one among its details is used. The loop breaks there
    // even when no summation rule exists.
    for (const QString& master : db.tableNames()) {
        if (master == table || !relations.detailTables(system, master).contains(table))
            continue;
        auto above = std::make_shared<LevelRules>(
            loadLevelRules(db, dataIni, system, columnFields(db.columns(master)), master, 1, std::nullopt, today));
        if (auto rule = loadSummation(relations, system, master, table)) {
            out.summation = std::make_shared<SummationUpdates>(*rule, above->store, above->hooks);
            // It is added after every hook loadLevelRules put in the chain, so the summation runs
            // last. out.master keeps the master's owned hooks alive, since its chain points to
            // them only by raw pointer.
            out.hooks->add(out.summation.get());
            out.owned.push_back(out.summation);
            out.master = above;
        }
        break;
    }
    return out;
}

} // namespace kesto
