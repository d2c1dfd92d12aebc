/*
 * Coordinates long write transactions with other writers and tells waiting users who holds the
 * database. On SQLite a LongWrite takes the write transaction first, then writes a JSON note
 * beside the database file; other connections' busy handler reads that note and keeps waiting
 * while it names a live process, else gives up after the plain timeout. On the server a LongWrite
 * waits for an exclusive advisory lock, records a row in kesto_holders, then opens its
 * transaction, while beginWrite takes the same key shared in every write transaction. Wait
 * messages reach a per-connection observer kept in a mutex-guarded map, and withdraw() undoes the
 * note, the lock and the thread counter.
 */
#include "core/db/LongWrite.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/db/NativeHandles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSaveFile>
#include <QSysInfo>
#include <QThread>
#include <cerrno>
#include <sqlite3.h>
#ifdef Q_OS_UNIX
#include <signal.h>
#endif

namespace kesto {
namespace {

// The server's advisory lock of long writes: "kesto" and 1, outside the range the
// names of lockName() hash to.
constexpr qint64 ServerKey = 0x6B6573746F000001LL;
// The key as decimal text, spliced into the advisory-lock statements.
const QString Key = QString::number(ServerKey);
// pg_locks shows the key's halves.
const QString KeyHalves = QStringLiteral("l.classid = %1 AND l.objid = %2 AND l.objsubid = 1")
                              .arg(quint32(quint64(ServerKey) >> 32))
                              .arg(quint32(quint64(ServerKey) & 0xFFFFFFFFu));
// Waits shorter than this show no message.
constexpr int ShowAfterMs = 1000;
// How long a writer waits for another one that left no note (Qt's own default).
constexpr int PlainBusyMs = 5000;

// Long writes this thread holds: a write of this thread on another connection would wait
// for itself, so it waits no longer than a plain write.
thread_local int heldHere = 0;

// One entry per connection: `clock` times the current busy wait and `shown` is the last text
// passed on, so a repeat is not told again.
struct Waiting {
    std::function<void(const QString&)> observer;
    QElapsedTimer clock;
    QString shown;
};

// Guards the map and its entries; both tell() and busyHandler() take it only around the map
// access.
QMutex waitingLock;
QHash<const Database*, Waiting>& waitings()
{
    static QHash<const Database*, Waiting> map;
    return map;
}

// The observer is copied out under the lock and called after it is released, so it runs without
// the mutex held.
void tell(Database& db, const QString& text)
{
    std::function<void(const QString&)> observer;
    {
        QMutexLocker lock(&waitingLock);
        Waiting& w = waitings()[&db];
        if (w.shown == text)
            return;
        w.shown = text;
        observer = w.observer;
    }
    if (observer)
        observer(text);
}

QString notePath(const Database& db)
{
    return db.settings().sqliteFile + QStringLiteral(".holder");
}

// Signal 0 only probes the process; a refusal other than "no such process" (e.g. no permission)
// still counts as alive. Notes from another host, and all notes off Unix, count as alive.
bool alive(const QJsonObject& o)
{
#ifdef Q_OS_UNIX
    // A note its writer left behind when it ended is no holder.
    if (o.value(QStringLiteral("host")).toString() == QSysInfo::machineHostName()) {
        const qint64 pid = o.value(QStringLiteral("pid")).toInteger();
        return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH);
    }
#else
    Q_UNUSED(o);
#endif
    return true;
}

// A missing file, text that is not a JSON object, or a dead writer all mean no holder.
std::optional<HolderNote> readNote(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    if (o.isEmpty() || !alive(o))
        return std::nullopt;
    return HolderNote{o.value(QStringLiteral("user")).toString(), o.value(QStringLiteral("work")).toString(),
                      o.value(QStringLiteral("table")).toString(),
                      QDateTime::fromString(o.value(QStringLiteral("started")).toString(), Qt::ISODateWithMs)};
}

// QSaveFile writes to a temporary file and commit() replaces the note in one step, so a reader
// sees the old note or the new one; if the file cannot be opened no note is written.
void writeNote(const QString& path, const HolderNote& note)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    const QJsonObject o{{QStringLiteral("user"), note.user},
                        {QStringLiteral("work"), note.work},
                        {QStringLiteral("table"), note.table},
                        {QStringLiteral("started"), note.started.toString(Qt::ISODateWithMs)},
                        {QStringLiteral("host"), QSysInfo::machineHostName()},
                        {QStringLiteral("pid"), QCoreApplication::applicationPid()}};
    f.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
    f.commit();
}

bool tryLock(Database& db, const QString& sql)
{
    return db.scalar(sql).toBool();
}

// Takes the server's lock with `sql` (a try), telling the observer who holds it while
// it waits.
void waitForLock(Database& db, const QString& sql)
{
    if (tryLock(db, sql))
        return;
    QElapsedTimer clock;
    clock.start();
    bool shown = false;
    // Polls every 100 ms; from the first second on, each round looks the holder up and tells it,
    // tell() dropping unchanged texts. The empty text at the end is sent only if something was
    // shown.
    do {
        if (clock.elapsed() >= ShowAfterMs) {
            const std::optional<HolderNote> note = LongWrite::holder(db);
            tell(db, note ? note->waitText() : QStringLiteral("另一用户正在成批写入，请稍候……"));
            shown = true;
        }
        QThread::msleep(100);
    } while (!tryLock(db, sql));
    if (shown)
        tell(db, {});
}

// SQLite passes the number of earlier calls for this lock attempt, so count 0 restarts the clock.
// Returning 1 retries, 0 gives up with busy. Example: with no note the wait ends at 5000 ms; with
// a live holder's note it goes on as long as the note exists. Sleeps 5 ms during the first 100 ms,
// then 100 ms.
int busyHandler(void* context, int count)
{
    auto* db = static_cast<Database*>(context);
    qint64 waited = 0;
    {
        QMutexLocker lock(&waitingLock);
        Waiting& w = waitings()[db];
        if (count == 0 || !w.clock.isValid())
            w.clock.start();
        waited = w.clock.elapsed();
    }
    std::optional<HolderNote> note;
    // A thread that holds a long write itself skips the note, so it never waits on its own write
    // longer than the plain timeout.
    if (waited >= ShowAfterMs && heldHere == 0) {
        note = readNote(notePath(*db));
        if (note)
            tell(*db, note->waitText());
    }
    if (!note && waited >= PlainBusyMs) {
        tell(*db, {});
        return 0;
    }
    sqlite3_sleep(waited < 100 ? 5 : 100);
    return 1;
}

} // namespace

QString HolderNote::waitText(const QDateTime& now) const
{
    // An invalid start, or one after `now`, shows 0 seconds; one started 12 s before `now` shows
    // 12.
    const qint64 seconds = started.isValid() ? std::max<qint64>(0, started.secsTo(now)) : 0;
    const QString who = user.isEmpty() ? QStringLiteral("另一用户") : QStringLiteral("用户") + user;
    const QString what = table.isEmpty() ? work : QStringLiteral("%1表%2").arg(work, table);
    return QStringLiteral("%1正在%2，已%3秒，请稍候……").arg(who, what).arg(seconds);
}

// Three paths: inside an open transaction only a Transaction is made; on SQLite the transaction
// comes before the note; on the server the lock, then the note, then the transaction. A failing
// note row is ignored, so holder() then falls back to the session's user.
LongWrite::LongWrite(Database& db, HolderNote note) : db_(db)
{
    if (db.transactionDepth() > 0) {
        transaction_ = std::make_unique<Transaction>(db);
        return;
    }
    if (!note.started.isValid())
        note.started = QDateTime::currentDateTimeUtc();
    if (db.kind() == DbKind::SQLite) {
        // The write lock first: the note may only replace a note of nobody's.
        transaction_ = std::make_unique<Transaction>(db);
        writeNote(notePath(db), note);
        noted_ = true;
        ++heldHere;
        return;
    }
    waitForLock(db, QStringLiteral("SELECT pg_try_advisory_lock(%1)").arg(Key));
    locked_ = true;
    ++heldHere;
    try {
        // Committed at once, so that the waiting users read it; a user who may not make
        // the table is shown by name of the server's role.
        LongWrites::ensureHolderTable(db);
        // Clears any row left under this backend's pid before the new one.
        db.exec(QStringLiteral("DELETE FROM kesto_holders WHERE pid = pg_backend_pid()"));
        QSqlQuery q = db.prepare(QStringLiteral("INSERT INTO kesto_holders VALUES (pg_backend_pid(), ?, ?, ?, ?)"));
        q.bindValue(0, note.user);
        q.bindValue(1, note.work);
        q.bindValue(2, note.table);
        q.bindValue(3, note.started);
        Database::run(q);
        noted_ = true;
    } catch (const Error&) {
    }
    try {
        transaction_ = std::make_unique<Transaction>(db);
    } catch (...) {
        // Lets go of the lock and the note before rethrowing, since the destructor does not run
        // for a failed constructor.
        withdraw();
        throw;
    }
}

// The transaction ends before the note and lock go, so no waiter starts while it is still open.
LongWrite::~LongWrite()
{
    transaction_.reset();
    withdraw();
}

void LongWrite::commit()
{
    transaction_->commit();
    withdraw();
}

void LongWrite::withdraw()
{
    // Mirrors the increments: the server counts on `locked_`, SQLite on `noted_`.
    if (locked_ || (noted_ && db_.kind() == DbKind::SQLite))
        --heldHere;
    if (noted_ && db_.kind() == DbKind::SQLite)
        QFile::remove(notePath(db_));
    try {
        if (noted_ && db_.kind() == DbKind::PostgreSQL)
            db_.exec(QStringLiteral("DELETE FROM kesto_holders WHERE pid = pg_backend_pid()"));
        if (locked_)
            db_.scalar(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(Key));
    } catch (const Error&) {
        // A lost connection let go of both.
    }
    // Clearing both flags makes the destructor's second withdraw() after commit() do nothing,
    // counter included.
    noted_ = locked_ = false;
}

std::optional<HolderNote> LongWrite::holder(Database& db)
{
    if (db.kind() == DbKind::SQLite)
        return readNote(notePath(db));
    // Read inside a waiting transaction too: nothing here may fail.
    const bool noted = !db.scalar(QStringLiteral("SELECT to_regclass('kesto_holders')")).isNull();
    const QString columns = noted ? QStringLiteral("SELECT COALESCE(h.user_name, a.usename), h.work, h.table_name, "
                                                   "COALESCE(h.started, a.xact_start, a.backend_start) FROM pg_locks l "
                                                   "JOIN pg_stat_activity a ON a.pid = l.pid "
                                                   "LEFT JOIN kesto_holders h ON h.pid = l.pid ")
                                  : QStringLiteral("SELECT a.usename, NULL, NULL, COALESCE(a.xact_start, a.backend_start) "
                                                   "FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid ");
    QSqlQuery q = db.query(columns
                           + QStringLiteral("WHERE l.locktype = 'advisory' AND l.granted AND l.mode = 'ExclusiveLock' AND "
                                            "l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) AND ")
                           + KeyHalves);
    if (!q.next())
        return std::nullopt;
    HolderNote note{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toDateTime()};
    // With no note row the work falls back to a generic label.
    if (note.work.isEmpty())
        note.work = QStringLiteral("成批写入");
    return note;
}

void setWaitObserver(Database& db, std::function<void(const QString&)> observer)
{
    QMutexLocker lock(&waitingLock);
    waitings()[&db].observer = std::move(observer);
}

namespace LongWrites {

void ensureHolderTable(Database& db)
{
    // Tests for the table before creating it, so a user who may not create tables issues no CREATE
    // once it exists.
    if (db.scalar(QStringLiteral("SELECT to_regclass('kesto_holders')")).isNull())
        db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS kesto_holders (pid INTEGER, user_name VARCHAR(100), "
                               "work VARCHAR(40), table_name VARCHAR(200), started TIMESTAMP WITH TIME ZONE)"));
}

void beginWrite(Database& db)
{
    // A shared, transaction-scoped hold: shared holders do not block each other, but all of them
    // wait for the exclusive long writer, and the hold ends with the transaction.
    const QString take = QStringLiteral("SELECT pg_try_advisory_xact_lock_shared(%1)").arg(Key);
    if (heldHere > 0)
        tryLock(db, take); // this thread's own long write holds it: never wait for it
    else
        waitForLock(db, take);
}

void waited(Database& db)
{
    tell(db, {});
}

void installBusyHandler(Database& db)
{
    // `&db` is the handler's context; forget() drops the map entry when the connection closes. If
    // no native handle is found, no handler is installed.
    if (sqlite3* h = sqliteHandle(db.connection()))
        sqlite3_busy_handler(h, busyHandler, &db);
}

void forget(Database& db)
{
    QMutexLocker lock(&waitingLock);
    waitings().remove(&db);
}

} // namespace LongWrites
} // namespace kesto
