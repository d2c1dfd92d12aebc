#pragma once

#include "core/db/RowKey.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace kesto {

class Database;

// One record write as the hooks see it.
struct Write {
    enum class Kind { Insert, Update, Delete };
    QString table;
    Kind kind = Kind::Update;
    RowKey key;         // the row's key; for Insert, the new row's key once the INSERT ran
    QVariantMap before; // the whole stored row before the write (empty for Insert)
    QVariantMap after;  // Insert/Update: before the statement, the values to write (a hook
                        // may change them, e.g. confirm an automatic number); after it,
                        // the whole stored row read back by key. Empty for Delete.
};

// What runs around writing a record: the duplicate-value check and the addition and
// subtraction updates of related tables come in here. Both run inside the write's
// transaction; an exception from either (kesto::Error, DbError) rolls the record and
// everything the hooks did back. The defaults do nothing.
class WriteHooks {
public:
    virtual ~WriteHooks() = default;
    // Before the statement.
    virtual void beforeWrite(Database& db, Write& w)
    {
        Q_UNUSED(db);
        Q_UNUSED(w);
    }
    // Insert and Update, right after the statement and before the row is read back:
    // work on the row itself (its calculated fields). `w.key` may be moved on (an
    // address key changes with each write). Returns whether the row changed.
    virtual bool afterStatement(Database& db, Write& w)
    {
        Q_UNUSED(db);
        Q_UNUSED(w);
        return false;
    }
    // After the statement and the read-back.
    virtual void afterWrite(Database& db, const Write& w)
    {
        Q_UNUSED(db);
        Q_UNUSED(w);
    }
};

// Several hooks run as one, in the order added. Not owning.
class WriteHookChain : public WriteHooks {
public:
    void add(WriteHooks* hooks)
    {
        if (hooks)
            hooks_.append(hooks);
    }
    void clear() { hooks_.clear(); }
    bool isEmpty() const { return hooks_.isEmpty(); }

    void beforeWrite(Database& db, Write& w) override
    {
        for (WriteHooks* h : hooks_)
            h->beforeWrite(db, w);
    }
    bool afterStatement(Database& db, Write& w) override
    {
        bool changed = false;
        for (WriteHooks* h : hooks_)
            changed = h->afterStatement(db, w) || changed;
        return changed;
    }
    void afterWrite(Database& db, const Write& w) override
    {
        for (WriteHooks* h : hooks_)
            h->afterWrite(db, w);
    }

private:
    QList<WriteHooks*> hooks_;
};

} // namespace kesto
