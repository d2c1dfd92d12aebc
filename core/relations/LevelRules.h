#pragma once

#include "core/editing/RecordStore.h"
#include "core/metadata/Rules.h"
#include "core/editing/WriteHooks.h"
#include "core/relations/DetailCascade.h"
#include "core/relations/RuleHooks.h"
#include "core/relations/StockUpdates.h"
#include "core/relations/Summation.h"

#include <QDate>
#include <functional>
#include <memory>
#include <vector>
#include <optional>

namespace kesto {

class ConfigFile;

// What one level of a view (1 the main table, 2 the active tab's table, 3 the table
// under it) applies when its records are written, read from the settings when the view
// opens: in this order the automatic number (levels 1 and 2), the formulas, the
// duplicate prompt (levels 1 and 2), the addition and the subtraction updates, for
// levels 2 and 3 the summation into the level above, and the related rows that go with
// a deleted record (its lines, and their batches).
struct LevelRules {
    // A table under this one: its rows whose `detailField` equals this table's
    // `masterField` go with a deleted record, each through `rules`.
    struct Detail {
        QString masterField;
        QString detailField;
        std::shared_ptr<LevelRules> rules;
    };

    QString table;
    int level = 1;
    std::optional<AutoNumber> autoNumber;
    QStringList uniqueFields;
    QList<FormulaLine> formulas;
    QList<StockRule> stock;
    QList<Detail> details;
    std::shared_ptr<RecordStore> store;
    std::shared_ptr<WriteHookChain> hooks;          // runs the hooks below, in order
    std::vector<std::shared_ptr<WriteHooks>> owned; // what `hooks` runs
    std::shared_ptr<DuplicateWarnings> duplicates;   // null without unique fields
    std::shared_ptr<SummationUpdates> summation;     // null without a summation
    std::shared_ptr<DetailCascade> cascade;          // null without related tables
    std::shared_ptr<LevelRules> master;              // loadWriteRules(): the master summed into
};

struct LevelAbove {
    std::shared_ptr<RecordStore> store;
    std::shared_ptr<WriteHooks> hooks;
};

LevelRules loadLevelRules(Database& db, const ConfigFile& dataIni, const QString& system, const TableFields& fields,
                          const QString& table, int level, const std::optional<LevelAbove>& above,
                          std::function<QDate()> today = [] { return QDate::currentDate(); });

// The rules a write of `table` outside a view keeps (an import, a bulk command): those of
// level 1, and, when the table is the detail of a master in `system`, the summation into
// that master, written through the master's own rules.
LevelRules loadWriteRules(Database& db, const ConfigFile& dataIni, const QString& system, const TableFields& fields,
                          const QString& table, std::function<QDate()> today = [] { return QDate::currentDate(); });

} // namespace kesto
