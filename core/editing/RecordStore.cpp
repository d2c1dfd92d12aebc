#include "core/editing/RecordStore.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/db/SingleStatement.h"
#include "core/editing/FieldValues.h"

namespace kesto {

RecordStore::RecordStore(Database& db, QString table, TableFields fields)
    : db_(db), table_(std::move(table)), fields_(std::move(fields))
{
}

FieldKind RecordStore::kindOf(int field) const
{
    return fieldKindFromName(fields_.typeNames.value(field)).value_or(FieldKind::String);
}

QVariant RecordStore::bound(const QString& name, const QVariant& value) const
{
    const int i = fields_.indexOf(name);
    if (i < 0)
        throw Error(QStringLiteral("表%1中没有字段%2").arg(table_, name));
    try {
        return FieldValues::storable(kindOf(i), value);
    } catch (const Error& e) {
        // Name the field: the user may have changed several at once.
        throw Error(fields_.aliases.value(i, name) + QStringLiteral(": ") + e.message());
    }
}

void RecordStore::insert(const QVariantMap& values)
{
    const Dialect& d = db_.dialect();
    QStringList columns, marks;
    QVariantList binds;
    for (int i = 0; i < fields_.count(); ++i) {
        const QString& name = fields_.names.at(i);
        if (!values.contains(name))
            continue;
        binds << bound(name, values.value(name));
        columns << d.ident(name);
        marks << QStringLiteral("?");
    }
    QString sql;
    if (columns.isEmpty())
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(d.ident(table_));
    else
        sql = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                  .arg(d.ident(table_), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    QSqlQuery q = db_.prepare(sql);
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    Database::run(q);
}

void RecordStore::update(const RowKey& key, const QVariantMap& values)
{
    if (!key.isValid())
        throw Error(QStringLiteral("当前记录无法定位，不能写入"));
    const Dialect& d = db_.dialect();
    QStringList sets;
    QVariantList binds;
    for (int i = 0; i < fields_.count(); ++i) {
        const QString& name = fields_.names.at(i);
        if (!values.contains(name))
            continue;
        binds << bound(name, values.value(name));
        sets << d.ident(name) + QStringLiteral(" = ?");
    }
    if (sets.isEmpty())
        return;
    QSqlQuery q = db_.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                  .arg(d.ident(table_), sets.join(QStringLiteral(", ")), key.condition));
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    q.bindValue(int(binds.size()), key.value);
    Database::run(q);
}

void RecordStore::remove(const RowKey& key)
{
    if (!key.isValid())
        throw Error(QStringLiteral("当前记录无法定位，不能删除"));
    QSqlQuery q = db_.prepare(QStringLiteral("DELETE FROM %1 WHERE %2").arg(db_.dialect().ident(table_), key.condition));
    q.bindValue(0, key.value);
    Database::run(q);
}

int RecordStore::removeMany(const QString& keyCondition, const QVariantList& keys)
{
    if (keyCondition.isEmpty())
        throw Error(QStringLiteral("当前记录无法定位，不能删除"));
    Transaction t(db_);
    QSqlQuery q = db_.prepare(QStringLiteral("DELETE FROM %1 WHERE %2").arg(db_.dialect().ident(table_), keyCondition));
    int n = 0;
    for (const QVariant& k : keys) {
        q.bindValue(0, k);
        Database::run(q);
        n += q.numRowsAffected() > 0 ? q.numRowsAffected() : 0;
    }
    t.commit();
    return n;
}

void RecordStore::removeAll()
{
    db_.exec(QStringLiteral("DELETE FROM ") + db_.dialect().ident(table_));
}

qint64 RecordStore::count()
{
    return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + db_.dialect().ident(table_)).toLongLong();
}

QVariantMap RecordStore::copiedValues(const QSqlRecord& record) const
{
    QVariantMap out;
    for (int i = 1; i < fields_.count(); ++i) {
        const QString& name = fields_.names.at(i);
        const int at = record.indexOf(name);
        if (at >= 0 && kindOf(i) != FieldKind::AutoInc)
            out.insert(name, record.value(at));
    }
    return out;
}

QStringList RecordStore::distinctValues(const QString& field)
{
    const Dialect& d = db_.dialect();
    const QString col = d.ident(field);
    QSqlQuery q = db_.query(QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(col, d.ident(table_)));
    QStringList out;
    while (q.next()) {
        const QString v = q.value(0).toString();
        if (!q.value(0).isNull() && !v.isEmpty())
            out << v;
    }
    return out;
}

void RecordStore::runUserStatement(Database& db, const QString& sql)
{
    SingleStatement::run(db, sql);
}

} // namespace kesto
