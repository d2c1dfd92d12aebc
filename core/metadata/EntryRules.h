#pragma once

#include "core/metadata/FieldEntry.h"
#include "core/metadata/Outcome.h"

#include <QList>

namespace kesto {

// The checks a dictionary row must pass before it is stored. Key rows must open the
// dictionary and follow one another; that needs the rows seen so far, so the rules keep
// two counters: rows checked and key rows met since the last reset. They reset at the
// start of a whole-dictionary check and after either key message.
class EntryRules {
public:
    // Checks one row as the next row in order; stops at the first failure. A row that
    // passes gets FAlias := FName, the display name the platform always writes.
    Outcome check(FieldEntry& row);
    void reset();

    // Resets, then checks every row in order and stops at the first failure; `failedRow`
    // receives its index (or -1).
    Outcome checkAll(QList<FieldEntry>& rows, int* failedRow = nullptr);

    // Field name, type, size, calculation type, style and choices, without ID and key
    // position: what the add-field dialog asks for.
    static Outcome checkInput(const FieldEntry& row);

    int rowsChecked() const { return rowsChecked_; }
    int keysMet() const { return keysMet_; }

private:
    int rowsChecked_ = 0;
    int keysMet_ = 0;
};

} // namespace kesto
