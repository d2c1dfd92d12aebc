#pragma once

#include "core/editing/WriteHooks.h"
#include "core/metadata/Rules.h"

#include <QDate>
#include <QStringList>
#include <functional>

namespace kesto {

// The automatic number of a new record is confirmed while it is written: a number
// another user took in the meantime gives way to the next free one (AutoNumbering::
// confirmedNumber), inside the write's transaction.
class AutoNumberConfirmation : public WriteHooks {
public:
    AutoNumberConfirmation(AutoNumber rule, std::function<QDate()> today)
        : rule_(std::move(rule)), today_(std::move(today)) {}
    void beforeWrite(Database& db, Write& w) override;

private:
    AutoNumber rule_;
    std::function<QDate()> today_;
};

// The duplicate-value prompt after a write of level 1 or 2. The names are kept for the
// window to show once the write committed (a write that rolls back warns of nothing).
class DuplicateWarnings : public WriteHooks {
public:
    explicit DuplicateWarnings(QStringList uniqueFields) : fields_(std::move(uniqueFields)) {}
    void beforeWrite(Database&, Write&) override { found_.clear(); }
    void afterWrite(Database& db, const Write& w) override;
    // The repeated fields of the last write, then forgets them.
    QStringList take() { return std::exchange(found_, {}); }

private:
    QStringList fields_;
    QStringList found_;
};

} // namespace kesto
