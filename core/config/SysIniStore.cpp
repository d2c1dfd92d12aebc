/*
 * Copies the program-folder sys.ini into the SysIni table and back. `save` reads all bytes, then
 * inside one Transaction either inserts row ID 1 or overwrites the row with the lowest ID.
 * `restore` reads FFile from the row picked by the same ordering and writes it through QSaveFile.
 * Table and column names go through the dialect's `ident`, and values go in as bound parameters.
 */
#include "core/config/SysIniStore.h"

#include "core/Error.h"
#include "core/db/Database.h"

#include <QFile>
#include <QSaveFile>

namespace kesto::SysIniStore {

Result save(Database& db, const QString& iniPath)
{
    QFile f(iniPath);
    if (!f.open(QIODevice::ReadOnly))
        return {false, QStringLiteral("配置文件不能读取：%1  ").arg(iniPath)};
    const QByteArray bytes = f.readAll();
    // `readAll` alone does not tell a full read from a failed one; the device error does.
    if (f.error() != QFileDevice::NoError) // a short copy must not be reported as saved
        return {false, QStringLiteral("配置文件不能读取：%1  ").arg(iniPath)};

    const Dialect& d = db.dialect();
    const QString table = d.ident(QStringLiteral("SysIni"));
    const QString id = d.ident(QStringLiteral("ID"));
    const QString name = d.ident(QStringLiteral("FName"));
    const QString file = d.ident(QStringLiteral("FFile"));
    Transaction t(db);
    // The row count decides between inserting a first row and updating an existing one.
    const bool empty = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt() == 0;
    QSqlQuery q;
    if (empty) {
        q = db.prepare(QStringLiteral("INSERT INTO %1(%2,%3,%4) VALUES (?,?,?)").arg(table, id, name, file));
        q.addBindValue(1);
        q.addBindValue(QStringLiteral("sys.ini"));
        q.addBindValue(bytes);
        Database::run(q);
    } else {
        // Only the first row counts; the others are left as they are.
        const QVariant firstId = db.scalar(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1 LIMIT 1").arg(id, table));
        q = db.prepare(QStringLiteral("UPDATE %1 SET %2=?,%3=?,%4=? WHERE %2 %5")
                           .arg(table, id, name, file, firstId.isNull() ? QStringLiteral("IS NULL") : QStringLiteral("=?")));
        // That row's ID is set to 1 whatever it was before, along with the name and the bytes.
        q.addBindValue(1);
        q.addBindValue(QStringLiteral("sys.ini"));
        q.addBindValue(bytes);
        if (!firstId.isNull())
            q.addBindValue(firstId);
        Database::run(q);
    }
    t.commit();
    return {true, QStringLiteral("保存完毕！  ")};
}

Result restore(Database& db, const QString& iniPath)
{
    const Dialect& d = db.dialect();
    // Picks the row by the same ORDER BY ID as `save`.
    QSqlQuery q = db.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 LIMIT 1")
                               .arg(d.ident(QStringLiteral("FFile")), d.ident(QStringLiteral("SysIni")),
                                    d.ident(QStringLiteral("ID"))));
    if (!q.next())
        return {false, QStringLiteral("数据库中没有保存系统配置，不能更新！   ")};
    const QByteArray bytes = q.value(0).toByteArray();
    QSaveFile f(iniPath);
    // QSaveFile writes to a temporary file and replaces `iniPath` only on commit, so a failed
    // write leaves the old file in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return {false, QStringLiteral("配置文件不能写入：%1\n%2  ").arg(iniPath, f.errorString())};
    return {true, QStringLiteral("更新完毕！  ")};
}

} // namespace kesto::SysIniStore
