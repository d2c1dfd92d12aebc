#include "core/metadata/FieldDictionary.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/metadata/EntryRules.h"
#include "core/metadata/NameRules.h"

#include <QSqlQuery>
#include <array>

namespace kesto {
namespace {

struct DictionaryColumn {
    const char* name;
    const char* type;
};

// The dictionary layout, in column order.
const std::array<DictionaryColumn, 9> layout = {{
    {"ID", "integer"},
    {"FName", "varchar(30)"},
    {"DType", "varchar(30)"},
    {"FSize", "integer"},
    {"CType", "varchar(10)"},
    {"FAlias", "varchar(30)"},
    {"FStyle", "varchar(15)"},
    {"FSelect", "text"},
    {"FKey", "varchar(15)"},
}};

const QString warning = QStringLiteral("警告  ");

Outcome refuse(const QString& message)
{
    return Outcome::failure(message, warning);
}

QString columnList(const Dialect& d)
{
    QStringList names;
    for (const DictionaryColumn& c : layout)
        names.append(d.ident(QString::fromLatin1(c.name)));
    return names.join(QLatin1Char(','));
}

Outcome unknownType(const QString& type)
{
    return refuse(QStringLiteral("数据类型“%1”不正确！  ").arg(type));
}

QString derivedStyle(kesto::DType type)
{
    if (type == kesto::DType::Memo)
        return FStyles::memoBox();
    if (type == kesto::DType::Graphic)
        return FStyles::imageBox();
    return FStyles::textBox();
}

} // namespace

FieldDictionary::FieldDictionary(Database& db)
    : db_(db)
{
}

QString FieldDictionary::createDictionaryStatement(const QString& table) const
{
    const Dialect& d = db_.dialect();
    QStringList defs;
    for (const DictionaryColumn& c : layout)
        defs.append(d.ident(QString::fromLatin1(c.name)) + QLatin1Char(' ') + QString::fromLatin1(c.type));
    return QStringLiteral("Create Table ") + d.ident(dictionaryName(table)) + QLatin1Char('(')
        + defs.join(QLatin1Char(',')) + QLatin1Char(')');
}

Outcome FieldDictionary::createDictionary(const QString& table)
{
    if (Outcome o = checkStorableName(table, QStringLiteral("表名")); !o)
        return o;
    db_.exec(createDictionaryStatement(table));
    return Outcome::success();
}

bool FieldDictionary::dictionaryExists(const QString& table)
{
    return db_.tableExists(dictionaryName(table));
}

QString FieldDictionary::storedOrder() const
{
    // The one place where the backends differ without a dialect hook: the name of the
    // row's position (see the class comment).
    if (db_.kind() == DbKind::SQLite)
        return QStringLiteral("rowid");
    return db_.dialect().ident(QStringLiteral("ID")) + QStringLiteral(", ctid");
}

QList<FieldEntry> FieldDictionary::entries(const QString& table)
{
    const Dialect& d = db_.dialect();
    QSqlQuery q = db_.query(QStringLiteral("SELECT ") + columnList(d) + QStringLiteral(" FROM ")
                            + d.ident(dictionaryName(table)) + QStringLiteral(" ORDER BY ") + storedOrder());
    QList<FieldEntry> out;
    while (q.next()) {
        FieldEntry e;
        if (!q.value(0).isNull())
            e.ID = q.value(0).toInt();
        e.FName = q.value(1).toString();
        e.DType = q.value(2).toString();
        e.FSize = q.value(3).toInt();
        e.CType = q.value(4).toString();
        e.FAlias = q.value(5).toString();
        e.FStyle = q.value(6).toString();
        e.FSelect = q.value(7).toString();
        e.FKey = q.value(8).toString();
        out.append(e);
    }
    return out;
}

void FieldDictionary::insertRows(const QString& dictionary, const QList<FieldEntry>& rows)
{
    const Dialect& d = db_.dialect();
    QSqlQuery q = db_.prepare(QStringLiteral("INSERT INTO ") + d.ident(dictionary) + QLatin1Char('(')
                              + columnList(d) + QStringLiteral(") VALUES (?,?,?,?,?,?,?,?,?)"));
    for (const FieldEntry& e : rows) {
        q.bindValue(0, e.ID ? QVariant(*e.ID) : QVariant(QMetaType::fromType<int>()));
        q.bindValue(1, e.FName);
        q.bindValue(2, e.DType);
        q.bindValue(3, e.FSize);
        q.bindValue(4, e.CType);
        q.bindValue(5, e.FAlias);
        q.bindValue(6, e.FStyle);
        q.bindValue(7, e.FSelect);
        q.bindValue(8, e.FKey);
        Database::run(q);
    }
}

void FieldDictionary::writeEntries(const QString& table, const QList<FieldEntry>& rows)
{
    Transaction t(db_);
    db_.exec(QStringLiteral("DELETE FROM ") + db_.dialect().ident(dictionaryName(table)));
    insertRows(dictionaryName(table), rows);
    t.commit();
}

Outcome FieldDictionary::createDataTable(const QString& table)
{
    if (Outcome o = checkStorableName(table, QStringLiteral("表名")); !o)
        return o;
    const Dialect& d = db_.dialect();
    QList<FieldEntry> rows = entries(table);
    const QList<FieldEntry> stored = rows;

    EntryRules rules;
    QStringList defs;
    for (FieldEntry& row : rows) {
        if (Outcome o = rules.check(row); !o)
            return o;
        if (Outcome o = checkStorableName(row.FName, QStringLiteral("字段名")); !o)
            return o;
        const auto type = dtypeFromName(row.DType);
        if (!type)
            return unknownType(row.DType);
        defs.append(d.ident(row.FName) + QLatin1Char(' ') + d.createColumnType(*type, row.FSize));
    }

    // One transaction: a table the database refuses to create leaves the old one in place.
    try {
        Transaction t(db_);
        if (db_.tableExists(table))
            db_.exec(QStringLiteral("DROP Table ") + d.ident(table));
        db_.exec(QStringLiteral("Create Table ") + d.ident(table) + QLatin1Char('(')
                 + defs.join(QLatin1Char(',')) + QLatin1Char(')'));
        if (rows != stored) { // rows that passed carry their display name
            db_.exec(QStringLiteral("DELETE FROM ") + d.ident(dictionaryName(table)));
            insertRows(dictionaryName(table), rows);
        }
        t.commit();
    } catch (const DbError& e) {
        return refuse(e.message());
    }
    return Outcome::success(QStringLiteral("数据库表创建成功！  "), warning);
}

Outcome FieldDictionary::deriveDictionary(const QString& table, const QString& templateName)
{
    if (Outcome o = checkStorableName(templateName, QStringLiteral("模板名")); !o)
        return o;
    if (!db_.tableExists(table))
        return refuse(QStringLiteral("数据库表“%1”不存在！  ").arg(table));
    return deriveDictionary(db_.columns(table), templateName);
}

Outcome FieldDictionary::deriveDictionary(const QList<ColumnInfo>& columns, const QString& templateName)
{
    if (Outcome o = checkStorableName(templateName, QStringLiteral("模板名")); !o)
        return o;
    QList<FieldEntry> rows;
    for (const ColumnInfo& c : columns) {
        const kesto::DType type = dtypeOf(c.kind);
        FieldEntry e;
        e.ID = int(rows.size()) + 1;
        e.FName = c.name;
        e.FAlias = c.name;
        e.DType = dtypeName(type);
        e.FSize = c.size;
        e.CType = CTypes::plain();
        e.FStyle = derivedStyle(type);
        rows.append(e);
    }
    // The layout is created with varchar on every backend: a column declared "string"
    // would take numeric affinity on SQLite and turn names like "123" into numbers.
    Transaction t(db_);
    db_.exec(createDictionaryStatement(templateName));
    insertRows(dictionaryName(templateName), rows);
    t.commit();
    return Outcome::success();
}

Outcome FieldDictionary::addColumn(const QString& table, const NewColumn& column)
{
    FieldEntry e;
    e.FName = column.name;
    e.FAlias = column.name;
    e.DType = column.dType;
    bool sizeOk = false;
    const int size = column.size.trimmed().toInt(&sizeOk);
    e.FSize = sizeOk ? size : 0;
    e.CType = column.cType;
    e.FStyle = column.fStyle;
    if (FStyles::isDropDown(column.fStyle))
        e.setChoices(column.choices);
    if (Outcome o = EntryRules::checkInput(e); !o)
        return o;
    bool positionOk = false;
    const int position = column.position.trimmed().toInt(&positionOk);
    if (!positionOk)
        return refuse(QStringLiteral("字段序数必须是整数！  "));
    e.ID = position;
    if (Outcome o = checkStorableName(column.name, QStringLiteral("字段名")); !o)
        return o;
    const auto type = dtypeFromName(column.dType);
    if (!type)
        return unknownType(column.dType);

    const Dialect& d = db_.dialect();
    // Types the add-field dialog does not offer get their create-time column type.
    const QString columnType = d.addedColumnType(*type, e.FSize).value_or(d.createColumnType(*type, e.FSize));
    try {
        Transaction t(db_);
        db_.exec(QStringLiteral("ALTER TABLE ") + d.ident(table) + QStringLiteral(" ADD ")
                 + d.ident(column.name) + QLatin1Char(' ') + columnType);
        insertRows(dictionaryName(table), {e});
        t.commit();
    } catch (const DbError&) {
        return refuse(QStringLiteral("增加字段失败！  "));
    }
    return Outcome::success(QStringLiteral("增加字段完毕！  "), warning);
}

Outcome FieldDictionary::dropColumn(const QString& table, const QString& name)
{
    const Dialect& d = db_.dialect();
    try {
        Transaction t(db_);
        db_.exec(QStringLiteral("ALTER TABLE ") + d.ident(table) + QStringLiteral(" DROP ") + d.ident(name));
        QList<FieldEntry> rows = entries(table);
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].FName == name) {
                rows.removeAt(i);
                db_.exec(QStringLiteral("DELETE FROM ") + d.ident(dictionaryName(table)));
                insertRows(dictionaryName(table), rows);
                break;
            }
        }
        t.commit();
    } catch (const DbError&) {
        return refuse(QStringLiteral("删除字段失败！  "));
    }
    return Outcome::success();
}

Outcome FieldDictionary::copyDictionary(const QString& source, const QString& target)
{
    if (Outcome o = checkStorableName(target, QStringLiteral("表名")); !o)
        return o;
    db_.dialect().selectInto(db_, dictionaryName(target), dictionaryName(source));
    return Outcome::success();
}

void FieldDictionary::dropDataTable(const QString& table)
{
    const Dialect& d = db_.dialect();
    Transaction t(db_);
    if (db_.tableExists(table))
        db_.exec(QStringLiteral("DROP Table ") + d.ident(table));
    if (db_.tableExists(dictionaryName(table)))
        db_.exec(QStringLiteral("DROP Table ") + d.ident(dictionaryName(table)));
    t.commit();
}

} // namespace kesto
