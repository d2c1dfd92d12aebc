#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

namespace kesto {

class Database;

// Hears of rows that other connections commit to the tables an open view shows, so the
// grids can show them without a user action. Each backend has its own way (the dialect
// makes the watch): the server announces every committed change of a table through a
// trigger and LISTEN/NOTIFY, heard on a connection of the watch's own; the embedded file
// is asked for its data version on a short timer, over the connection that reads, which
// sees the commits of every other connection and none of its own. Changes written over
// the watched connection itself are never reported: their writer shows them already.
class ChangeWatch : public QObject {
    Q_OBJECT
public:
    ~ChangeWatch() override;

    // The tables to hear of, as the catalogue names them; none stops watching (no timer,
    // no listening connection). Raises DbError when the watch cannot start.
    virtual void watch(const QStringList& tables) = 0;
    const QStringList& tables() const { return tables_; }
    // The statements the watch ran on the database so far: the cost of an idle view.
    int statementCount() const { return statements_; }

    // Polls the embedded file's data version every `intervalMs` while it watches.
    static std::unique_ptr<ChangeWatch> polling(Database& db, int intervalMs = DefaultInterval);
    // Listens on the server for the notices of installChangeNotice()'s triggers.
    static std::unique_ptr<ChangeWatch> listening(Database& db);
    static constexpr int DefaultInterval = 500;
    // The notices' channel on the server.
    static QString channel() { return QStringLiteral("kesto_change"); }

Q_SIGNALS:
    // Another connection committed changes to `table`; empty when the backend cannot
    // say which table (the embedded file: any of those watched). `key` is the one
    // changed row's key as text, empty when a statement changed several rows or the
    // table has no key of its own.
    void changed(const QString& table, const QString& key);

protected:
    explicit ChangeWatch(QObject* parent = nullptr) : QObject(parent) {}
    void setTables(const QStringList& tables) { tables_ = tables; }
    void countStatement() { ++statements_; }

private:
    QStringList tables_;
    int statements_ = 0;
};

// Makes `table` announce its changes when it does not yet (a system made before the
// grids were live), as far as the user may: false when the database refuses (no right
// to add a trigger), which leaves the table as it was and its grids without live rows.
bool ensureChangeNotice(Database& db, const QString& table);

} // namespace kesto
