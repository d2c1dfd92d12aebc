/*
 * Opens one named Qt SQL connection per Database, to an SQLite file or a PostgreSQL server, with a
 * dialect that spells names and prepares each new connection. Statement paths call checkUsable
 * first and route failures through afterFailure, which replaces a lost server connection, bumps
 * the generation and, when a transaction was open, marks the object broken until rollback unwinds
 * it. Transactions nest by a depth counter, inner levels using numbered savepoints. A
 * driver-to-owner map lets the static run() find the Database whose statement failed.
 */
#include "core/db/Database.h"

#include "core/Error.h"
#include "core/config/Folders.h"
#include "core/config/FormSettings.h"
#include "core/db/LongWrite.h"
#include "core/db/NativeHandles.h"

#include <QAtomicInt>
#include <QHash>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>

namespace kesto {
namespace {

QString nextConnectionName()
{
    // Each connection needs its own name in Qt's connection registry; the atomic counter gives
    // kesto-0, kesto-1 and so on, even across threads.
    static QAtomicInt counter;
    return QStringLiteral("kesto-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString errorText(const QSqlError& e)
{
    // Falls back from the database's text to Qt's text to a message with the native error code, so
    // a DbError never carries an empty message.
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    if (t.isEmpty())
        t = QStringLiteral("数据库没有给出错误说明（错误代码%1）").arg(e.nativeErrorCode().isEmpty() ? QStringLiteral("未知") : e.nativeErrorCode());
    return t;
}

// Which of our connections a driver belongs to, so that a prepared statement's failure
// can mend the connection it ran on.
QMutex ownersLock;
// A function-local static, so the map exists at first use; every access holds ownersLock.
QHash<const QSqlDriver*, Database*>& owners()
{
    static QHash<const QSqlDriver*, Database*> map;
    return map;
}

Database* ownerOf(const QSqlQuery& q)
{
    QMutexLocker lock(&ownersLock);
    return owners().value(q.driver());
}

// "host", "host:port" or "host,port".
std::pair<QString, int> hostAndPort(const QString& text)
{
    QString host = text.trimmed();
    int port = -1;
    // The last ':' or ',' splits off a port only when it is not the first character and the rest
    // is a whole number: "db:5433" gives ("db", 5433), while "db" and "db:x" keep the whole text
    // as host with port -1.
    const int sep = int(host.lastIndexOf(QRegularExpression(QStringLiteral("[:,]"))));
    if (sep > 0) {
        bool ok = false;
        const int p = host.mid(sep + 1).toInt(&ok);
        if (ok) {
            port = p;
            host = host.left(sep);
        }
    }
    return {host, port};
}

const QString LostWork = QStringLiteral("与数据库服务器的连接已断开，这次操作没有完成");

} // namespace

ConnectionSettings ConnectionSettings::forSystem(const ProgramSettings& s, const QString& dataFolder)
{
    ConnectionSettings c;
    if (s.isAccessDB) {
        c.kind = DbKind::SQLite;
        c.sqliteFile = dataFolder + sqliteFileName();
        c.sharedFolder = Folders::isSharedFolder(dataFolder);
    } else {
        c.kind = DbKind::PostgreSQL;
        c.host = s.server;
        c.databaseName = s.dataBaseName;
        c.userName = s.userName;
        c.password = s.passWord;
    }
    return c;
}

bool Database::serverAnswers(const ConnectionSettings& settings)
{
    if (settings.kind != DbKind::PostgreSQL)
        return false;
    const auto [host, port] = hostAndPort(settings.host);
    return postgresServerAnswers(host, port);
}

std::unique_ptr<Database> Database::open(const ConnectionSettings& settings)
{
    std::unique_ptr<Database> d(new Database);
    d->settings_ = settings;
    d->name_ = nextConnectionName();
    d->dialect_ = Dialect::create(settings.kind);

    if (settings.kind == DbKind::SQLite) {
        // Unless a new system is being created, a missing file is an error rather than a new empty
        // database.
        if (!settings.createIfMissing && !QFileInfo::exists(settings.sqliteFile))
            throw DbError(QStringLiteral("数据库文件不存在：%1").arg(settings.sqliteFile), {});
        d->db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->name_);
        d->db_.setDatabaseName(settings.sqliteFile);
        // A statement waits up to 5000 ms for another connection's lock before failing as busy; a
        // read-only file is opened so nothing in it can change.
        d->db_.setConnectOptions(settings.readOnly ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY")
                                                   : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        d->db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), d->name_);
        const auto [host, port] = hostAndPort(settings.host);
        // Values go in as separate connection options, never spliced into one string,
        // so a ';' or a quote in a password cannot change what is connected to.
        d->db_.setHostName(host);
        if (port > 0)
            d->db_.setPort(port);
        d->db_.setDatabaseName(settings.databaseName);
        d->db_.setUserName(settings.userName);
        if (!settings.password.isEmpty())
            d->db_.setPassword(settings.password);
        // Backslashes are plain characters in string literals. Pinned at connection
        // start, over any role or database setting, because the driver spells bound
        // values by the setting it finds when the connection opens; the dialect then
        // checks that it holds.
        // Options given here replace libpq's PGOPTIONS, so the environment's come first.
        QString options = qEnvironmentVariable("PGOPTIONS").trimmed();
        // Backslashes and quotes are escaped because the whole list is placed inside the
        // single-quoted options value below.
        options.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
        if (!options.isEmpty())
            options += QLatin1Char(' ');
        options += QStringLiteral("-c standard_conforming_strings=on");
        d->db_.setConnectOptions(QStringLiteral("connect_timeout=10;options='%1'").arg(options));
    }
    // A failed open removes the half-registered connection from Qt's registry before throwing, so
    // its name is not left behind.
    if (!d->db_.open()) {
        const QString text = errorText(d->db_.lastError());
        d->db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(d->name_);
        throw DbError(text, {});
    }
    {
        QMutexLocker lock(&ownersLock);
        owners().insert(d->db_.driver(), d.get());
    }
    d->dialect_->prepare(*d);
    return d;
}

const Dialect& Database::dialect() const
{
    // Keywords are read only once the connection is open; while readKeywords reports failure,
    // keywordsRead_ stays false and the read is tried again.
    if (!keywordsRead_ && db_.isOpen()) {
        QSqlDatabase connection = db_;
        keywordsRead_ = dialect_->readKeywords(connection);
    }
    return *dialect_;
}

Database::~Database()
{
    close();
}

void Database::close()
{
    // An empty name means already closed, so close() may run again, as it does from the
    // destructor.
    if (name_.isEmpty())
        return;
    LongWrites::forget(*this);
    {
        QMutexLocker lock(&ownersLock);
        owners().remove(db_.driver());
    }
    if (db_.isValid())
        db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
    name_.clear();
    depth_ = 0;
}

void Database::reopen()
{
    // Any transaction ends with the old connection, so depth and the broken flag reset, and the
    // generation bump tells holders of prepared statements, such as the polling change watch, to
    // prepare them again.
    db_.close();
    depth_ = 0;
    broken_ = false;
    ++generation_;
    if (!db_.open())
        throw DbError(errorText(db_.lastError()), {});
    dialect_->prepare(*this);
}

bool Database::isOpen() const
{
    return db_.isValid() && db_.isOpen();
}

QString Database::afterFailure(const QString& text)
{
    // A server connection that could not be opened again last time is tried again.
    const bool lost = kind() == DbKind::PostgreSQL && (!db_.isOpen() || serverConnectionLost(db_));
    // SQLite failures and failures after close() return the text unchanged; a server connection
    // left closed by a failed reconnect counts as lost, so the next failure tries again.
    if (!lost || name_.isEmpty())
        return text;
    // The server ended the connection: whatever the open transaction did is undone
    // there. A new connection serves the next command; until the transaction here has
    // unwound, nothing runs outside it.
    const bool inTransaction = depth_ > 0;
    db_.close();
    ++generation_;
    QString outcome;
    if (db_.open()) {
        try {
            dialect_->prepare(*this);
            outcome = QStringLiteral("%1（%2）。已重新连接，请再做一次").arg(LostWork, text);
        } catch (const DbError& e) {
            // A connection whose dialect setup failed is closed again, so the next failure counts
            // it as lost and reconnects.
            db_.close();
            outcome = QStringLiteral("%1（%2），也不能重新连接：%3").arg(LostWork, text, e.message());
        }
    } else {
        outcome = QStringLiteral("%1（%2），也不能重新连接：%3").arg(LostWork, text, errorText(db_.lastError()));
    }
    // broken_ is set only when a transaction was open as the connection dropped: at depth 2 the
    // first rollback() leaves depth 1, still broken, and the second reaches 0 and clears it.
    broken_ = inTransaction;
    return outcome;
}

void Database::checkUsable(const QString& sql) const
{
    if (broken_)
        throw DbError(LostWork, sql);
}

void Database::exec(const QString& sql)
{
    checkUsable(sql);
    QSqlQuery q(db_);
    if (!q.exec(sql))
        throw DbError(afterFailure(errorText(q.lastError())), sql);
}

QSqlQuery Database::query(const QString& sql, bool forwardOnly)
{
    checkUsable(sql);
    QSqlQuery q(db_);
    q.setForwardOnly(forwardOnly);
    if (!q.exec(sql))
        throw DbError(afterFailure(errorText(q.lastError())), sql);
    return q;
}

QSqlQuery Database::prepare(const QString& sql)
{
    checkUsable(sql);
    QSqlQuery q(db_);
    if (!q.prepare(sql))
        throw DbError(afterFailure(errorText(q.lastError())), sql);
    return q;
}

void Database::run(QSqlQuery& prepared)
{
    // run() is static, so the statement's driver is its only link back to a Database; a statement
    // of an unregistered connection just reports its own error.
    if (!prepared.exec()) {
        const QString text = errorText(prepared.lastError());
        // The statement belongs to one of our connections; find it to mend a lost one.
        if (Database* owner = ownerOf(prepared))
            throw DbError(owner->afterFailure(text), prepared.lastQuery());
        throw DbError(text, prepared.lastQuery());
    }
}

QSqlQuery Database::prepareInsert(const QString& table, const QStringList& columns)
{
    QStringList names, marks;
    for (const QString& c : columns) {
        // Table and column names are quoted by the dialect; values only ever go in through bound
        // '?' placeholders.
        names << dialect().ident(c);
        marks << QStringLiteral("?");
    }
    return prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(dialect().ident(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
}

void Database::insertRow(const QString& table, const QStringList& columns, const QVariantList& values)
{
    QSqlQuery q = prepareInsert(table, columns);
    // Positional binding: values[i] fills the i-th '?', so values must follow the order of
    // columns.
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    run(q);
}

QVariant Database::scalar(const QString& sql)
{
    QSqlQuery q = query(sql);
    if (!q.next())
        return {};
    return q.value(0);
}

QVariantMap Database::firstRow(const QString& table)
{
    QSqlQuery q = query(QStringLiteral("SELECT * FROM ") + dialect().ident(table) + QStringLiteral(" LIMIT 1"));
    QVariantMap row;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            row.insert(q.record().fieldName(i), q.value(i));
    return row;
}

QStringList Database::tableNames()
{
    return dialect().tableNames(*this);
}

bool Database::tableExists(const QString& name)
{
    return tableNames().contains(name, Qt::CaseSensitive);
}

QList<ColumnInfo> Database::columns(const QString& table)
{
    return dialect().columns(*this, table);
}

namespace {

QString savepointName(int depth)
{
    // Savepoints are named by the depth they open at: the first inner begin(), at depth 1, sets
    // kesto_sp1, which commit() and rollback() at depth 2 address as depth_ - 1.
    return QStringLiteral("kesto_sp%1").arg(depth);
}

} // namespace

void Database::begin(bool forWriting)
{
    checkUsable(QStringLiteral("BEGIN"));
    if (depth_ == 0) {
        // A read-only connection never asks for the write lock, even when forWriting is set.
        const bool writing = forWriting && !settings_.readOnly;
        const QString statement = writing ? dialect().beginWriteStatement() : QString();
        // A dialect with its own begin statement for writing runs it through exec; otherwise Qt's
        // plain transaction start is used.
        if (!statement.isEmpty()) {
            exec(statement);
            LongWrites::waited(*this);
        } else if (!db_.transaction()) {
            throw DbError(afterFailure(errorText(db_.lastError())), QStringLiteral("BEGIN"));
        } else if (writing && kind() == DbKind::PostgreSQL) {
            // A long write of another user holds the system: wait for it, saying who.
            try {
                LongWrites::beginWrite(*this);
            } catch (...) {
                // If waiting for another user's long write fails, the just-started transaction is
                // undone, so no transaction is left open at depth 0.
                db_.rollback();
                throw;
            }
        }
    } else {
        exec(QStringLiteral("SAVEPOINT ") + savepointName(depth_));
    }
    ++depth_;
}

void Database::commit()
{
    checkUsable(QStringLiteral("COMMIT"));
    // At depth 1 the real transaction commits; if that commit fails, depth_ keeps its value, so a
    // following rollback() can still undo it.
    if (depth_ <= 1) {
        if (!db_.commit())
            throw DbError(errorText(db_.lastError()), QStringLiteral("COMMIT"));
        depth_ = 0;
        return;
    }
    exec(QStringLiteral("RELEASE SAVEPOINT ") + savepointName(depth_ - 1));
    --depth_;
}

void Database::rollback()
{
    if (broken_) {
        // The server undid the transaction with the connection it lost.
        depth_ = std::max(0, depth_ - 1);
        broken_ = depth_ > 0;
        return;
    }
    // Failures of the rollback statements are ignored, so rollback() does not throw and can run
    // from Transaction's destructor.
    if (depth_ <= 1) {
        db_.rollback();
        depth_ = 0;
        return;
    }
    --depth_;
    // Also clears PostgreSQL's failed state, so the outer transaction can go on.
    const QString name = savepointName(depth_);
    QSqlQuery q(db_);
    // The savepoint is released only after it was rolled back to, so the next inner begin() at
    // this depth can use the name again.
    if (q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name))
        q.exec(QStringLiteral("RELEASE SAVEPOINT ") + name);
}

Transaction::~Transaction()
{
    // done_ is set only after db_.commit() returns, so a commit that threw still rolls back here.
    if (!done_)
        db_.rollback();
}

void Transaction::commit()
{
    db_.commit();
    done_ = true;
}

} // namespace kesto
