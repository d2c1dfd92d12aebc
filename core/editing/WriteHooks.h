#pragma once

#include "core/editing/RecordStore.h"

#include <QString>
#include <QVariantMap>

namespace kesto {

// What runs around writing a record of a table: the duplicate-value check and the
// addition and subtraction updates of related tables come in here. The defaults do
// nothing.
class WriteHooks {
public:
    struct Write {
        QString table;
        bool isNew = false;
        QVariantMap oldValues; // the record before the edit; empty for a new record
        QVariantMap values;    // what was written
    };
    virtual ~WriteHooks() = default;
    // Before the statement runs, for instance to note old values of source fields.
    virtual void beforePost(const Write&) {}
    // After the record is stored: duplicate check, then the updates.
    virtual void afterPost(const Write&) {}
};

} // namespace kesto
