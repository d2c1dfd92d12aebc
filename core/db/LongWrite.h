#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kesto {

class Database;
class Transaction;

// Who holds the system for a long write (a bulk command, an import), and since when.
struct HolderNote {
    QString user;
    QString work;  // "批量修改", "全部删除", "导入" ...
    QString table;
    QDateTime started; // UTC
    // What a user whose write waits reads: "用户<user>正在<work>表<table>，已N秒……".
    QString waitText(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
};

// A write transaction whose holder the other users see while their writes wait for it.
// SQLite has one writer at a time: the note lies in a file beside the database while
// the transaction holds the write lock, and a waiting writer's busy handler reads it
// (and waits for as long as it is there, not only the usual five seconds). On the server
// the long writer holds the system's write lock exclusively, every other write
// transaction takes it shared when it begins, and the note is a row of kesto_holders
// written outside the transaction, so that others see it at once.
// Opened inside another transaction it is a savepoint of it and notes nothing.
class LongWrite {
public:
    LongWrite(Database& db, HolderNote note);
    ~LongWrite();
    LongWrite(const LongWrite&) = delete;
    LongWrite& operator=(const LongWrite&) = delete;
    void commit();

    // The holder of the system as seen from another connection; nullopt when no long
    // write holds it.
    static std::optional<HolderNote> holder(Database& db);

private:
    void withdraw();

    Database& db_;
    std::unique_ptr<Transaction> transaction_;
    bool noted_ = false;
    bool locked_ = false;
};

// While a write of this connection waits for a long write, `observer` is told who holds
// the system (after a second, then each time the text changes), and an empty text when
// the wait ends. It runs on the waiting thread, inside the wait: it may repaint, not run
// statements. An empty function removes it.
void setWaitObserver(Database& db, std::function<void(const QString&)> observer);

namespace LongWrites {
// The server's table of long writers' notes, made when missing (by whoever may make
// tables: users with a role of their own only write its rows).
void ensureHolderTable(Database& db);
// Database::begin: the server's shared hold, waiting for a long writer first.
void beginWrite(Database& db);
// After SQLite's write lock was taken: a wait shown ends.
void waited(Database& db);
// SqliteDialect::prepare: the busy handler that waits and tells.
void installBusyHandler(Database& db);
// The connection closes: its observer and wait state go.
void forget(Database& db);
} // namespace LongWrites

} // namespace kesto
