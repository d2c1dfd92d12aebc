#include "core/db/ChangeWatch.h"

#include "core/Error.h"
#include "core/db/Database.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDriver>
#include <QSqlError>
#include <QTimer>
#include <optional>

namespace kesto {
namespace {

// The embedded file: PRAGMA data_version changes whenever another connection (of this
// program or another) commits, and never for the connection's own commits.
class PollingWatch final : public ChangeWatch {
public:
    PollingWatch(Database& db, int intervalMs) : db_(db)
    {
        timer_.setInterval(intervalMs);
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    }

    void watch(const QStringList& tables) override
    {
        setTables(tables);
        if (tables.isEmpty()) {
            timer_.stop();
            return;
        }
        if (!timer_.isActive()) {
            version_ = read();
            timer_.start();
        }
    }

private:
    std::optional<qint64> read()
    {
        if (!db_.isOpen())
            return std::nullopt;
        if (generation_ != db_.generation()) {
            // A connection opened again has a version count of its own.
            statement_ = db_.prepare(QStringLiteral("PRAGMA data_version"));
            generation_ = db_.generation();
            version_.reset();
        }
        countStatement();
        if (!statement_.exec() || !statement_.next())
            return std::nullopt;
        const qint64 v = statement_.value(0).toLongLong();
        statement_.finish();
        return v;
    }

    void poll()
    {
        // Our own work in progress: its reads would see its uncommitted rows.
        if (db_.transactionDepth() > 0)
            return;
        std::optional<qint64> now;
        try {
            now = read();
        } catch (const DbError&) {
            return; // the file is being replaced or reopened: asked again next time
        }
        if (!now)
            return;
        const bool moved = version_ && *version_ != *now;
        version_ = now;
        if (moved)
            Q_EMIT changed({}, {});
    }

    Database& db_;
    QTimer timer_;
    QSqlQuery statement_;
    int generation_ = -1;
    std::optional<qint64> version_;
};

// The server: the triggers of installChangeNotice() send one notice per statement,
// heard on a connection that runs nothing else (a connection that also runs statements
// may take a notice in with their results, where nothing would wake the program for it).
class ListeningWatch final : public ChangeWatch {
public:
    explicit ListeningWatch(Database& db) : db_(db) {}

    void watch(const QStringList& tables) override
    {
        setTables(tables);
        if (tables.isEmpty()) {
            listener_.reset();
            return;
        }
        if (listener_ && listener_->isOpen())
            return;
        std::unique_ptr<Database> listener = db_.dialect().separateReader(db_);
        countStatement();
        schema_ = listener->scalar(QStringLiteral("SELECT current_schema()")).toString();
        QSqlDriver* driver = listener->connection().driver();
        connect(driver, &QSqlDriver::notification, this,
                [this](const QString& name, QSqlDriver::NotificationSource, const QVariant& payload) {
                    if (name == channel())
                        heard(payload.toString());
                });
        countStatement();
        if (!driver->subscribeToNotification(channel()))
            throw DbError(driver->lastError().text(), QStringLiteral("LISTEN ") + channel());
        listener_ = std::move(listener);
        ownProcess();
    }

private:
    // The server process of the watched connection, whose own notices are left out; read
    // again when the connection was opened anew.
    qint64 ownProcess()
    {
        if (pidGeneration_ != db_.generation()) {
            try {
                countStatement();
                pid_ = db_.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
                pidGeneration_ = db_.generation();
            } catch (const DbError&) {
                pid_ = 0;
            }
        }
        return pid_;
    }

    void heard(const QString& payload)
    {
        const QJsonObject notice = QJsonDocument::fromJson(payload.toUtf8()).object();
        // Another schema of the same database (another system, a test) has its own tables.
        if (notice.value(QStringLiteral("schema")).toString() != schema_)
            return;
        if (notice.value(QStringLiteral("pid")).toInteger() == ownProcess())
            return;
        const QString table = notice.value(QStringLiteral("table")).toString();
        if (!tables().contains(table, Qt::CaseInsensitive))
            return;
        const QJsonValue key = notice.value(QStringLiteral("key"));
        Q_EMIT changed(table, key.isString() ? key.toString() : QString());
    }

    Database& db_;
    std::unique_ptr<Database> listener_;
    QString schema_;
    qint64 pid_ = 0;
    int pidGeneration_ = -1;
};

} // namespace

ChangeWatch::~ChangeWatch() = default;

std::unique_ptr<ChangeWatch> ChangeWatch::polling(Database& db, int intervalMs)
{
    return std::make_unique<PollingWatch>(db, intervalMs);
}

std::unique_ptr<ChangeWatch> ChangeWatch::listening(Database& db)
{
    return std::make_unique<ListeningWatch>(db);
}

bool ensureChangeNotice(Database& db, const QString& table)
{
    try {
        if (db.dialect().hasChangeNotice(db, table))
            return true;
        Transaction t(db);
        db.dialect().installChangeNotice(db, table);
        t.commit();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

} // namespace kesto
