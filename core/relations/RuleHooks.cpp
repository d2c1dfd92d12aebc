/*
 * Two rule hooks: one replaces an inserted record's automatic number before the write, the other
 * records repeated field values after it.
 */
#include "core/relations/RuleHooks.h"

#include "core/editing/AutoNumbering.h"
#include "core/relations/DuplicateCheck.h"

namespace kesto {

void AutoNumberConfirmation::beforeWrite(Database& db, Write& w)
{
    // Updates, deletes, and inserts that leave the number field out keep their values.
    if (w.kind != Write::Kind::Insert || !w.after.contains(rule_.field))
        return;
    const QString proposed = w.after.value(rule_.field).toString();
    w.after.insert(rule_.field, AutoNumbering::confirmedNumber(db, w.table, rule_, proposed, today_()));
}

void DuplicateWarnings::afterWrite(Database& db, const Write& w)
{
    if (w.kind == Write::Kind::Delete)
        return;
    // Replaced on every insert or update, so only the latest write's repeats remain.
    found_ = DuplicateCheck::repeatedFields(db, w.table, fields_, w.after);
}

} // namespace kesto
