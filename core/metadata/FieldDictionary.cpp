/*
 * Manages a data table together with its companion dictionary, the table name with "b" appended,
 * whose nine columns describe each field. Creating the table and adding, dropping, renaming or
 * retyping a column each change the data table through the Dialect and then rewrite the dictionary
 * rows, most of them inside one Transaction. Rows are read back in storedOrder; where the backend
 * reads by ID, addColumn and repairDictionary keep IDs rising with the table's column order. Row
 * checks come from EntryRules, name checks from NameRules and value checks from ValueConversion,
 * and results return as Outcome values.
 */
#include "core/metadata/FieldDictionary.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/metadata/EntryRules.h"
#include "core/metadata/NameRules.h"
#include "core/metadata/ValueConversion.h"

#include <QSqlQuery>
#include <algorithm>
#include <array>

namespace kesto {
namespace {

// One column of the dictionary layout: its name and the SQL type written into the create
// statement.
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

// Passed as the second text of Outcome::success after a table is created or a column is added.
const QString warning = QStringLiteral("警告  ");


// Quotes each layout column through the dialect and joins them with commas in layout order, so
// SELECT positions 0–8 and INSERT placeholders line up with the layout.
QString columnList(const Dialect& d)
{
    QStringList names;
    for (const DictionaryColumn& c : layout)
        names.append(d.ident(QString::fromLatin1(c.name)));
    return names.join(QLatin1Char(','));
}

Outcome unknownType(const QString& type)
{
    return Outcome::refusal(QStringLiteral("数据类型“%1”不正确！  ").arg(type));
}

// Memo columns get a memo box, graphic columns an image box, and every other type a text box.
QString derivedStyle(kesto::DType type)
{
    if (type == kesto::DType::Memo)
        return FStyles::memoBox();
    if (type == kesto::DType::Graphic)
        return FStyles::imageBox();
    return FStyles::textBox();
}

// Builds the row for a column that has no entry: the type comes from the column kind, the size is
// taken as reported, the calculation type is plain and FAlias equals FName; FSelect and FKey keep
// their defaults.
FieldEntry derivedEntry(const ColumnInfo& c, int id)
{
    const kesto::DType type = dtypeOf(c.kind);
    FieldEntry e;
    e.ID = id;
    e.FName = c.name;
    e.FAlias = c.name;
    e.DType = dtypeName(type);
    e.FSize = c.size;
    e.CType = CTypes::plain();
    e.FStyle = derivedStyle(type);
    return e;
}

// The width of the dictionary's name columns (FName, FAlias varchar(30)).
constexpr int nameWidth = 30;

} // namespace

FieldDictionary::FieldDictionary(Database& db)
    : db_(db)
{
}

Outcome FieldDictionary::checkTableName(const QString& table) const
{
    if (Outcome o = checkStorableName(table, QStringLiteral("表名")); !o)
        return o;
    if (isSystemTableName(table))
        return Outcome::refusal(QStringLiteral("“%1”是系统表，不能用作数据库表名称！  ").arg(table));
    // Passing "b" makes the length check cover the dictionary name as well as the table name.
    return checkNameLength(db_.dialect(), table, QStringLiteral("表名"), QStringLiteral("b"));
}

Outcome FieldDictionary::checkFieldName(const QString& name) const
{
    if (Outcome o = checkStorableName(name, QStringLiteral("字段名")); !o)
        return o;
    if (Outcome o = checkNameLength(db_.dialect(), name, QStringLiteral("字段名")); !o)
        return o;
    // On backends that enforce text width, a name longer than 30 would not fit the varchar(30)
    // FName and FAlias columns.
    if (db_.dialect().enforcesTextWidth() && name.size() > nameWidth)
        return Outcome::refusal(QStringLiteral("字段名“%1”太长：字段字典最多保存%2个字符！  ").arg(name).arg(nameWidth));
    return Outcome::success();
}

int FieldDictionary::rowCount(const QString& table)
{
    if (!db_.tableExists(table))
        return 0;
    // A missing table yields 0 instead of a failing count query.
    return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + db_.dialect().ident(table)).toInt();
}

QString FieldDictionary::replaceRowsQuestion(const QString& table, int rows)
{
    return QStringLiteral("数据库表“%1”中有%2条记录，重新创建将删除这些记录，是否继续?  ").arg(table).arg(rows);
}

QString FieldDictionary::replaceTableDictionaryQuestion(const QString& table)
{
    return QStringLiteral("“%1”是数据库表“%2”的字段字典，覆盖后该表的字段名称、输入框样式和下拉框内容将被替换，是否要覆盖?  ")
        .arg(dictionaryName(table), table);
}

bool FieldDictionary::isDictionary(const QString& name)
{
    // The cheap tests run first: the name must end in "b" with at least one character before it.
    // Then the columns must match the layout in count and order, compared case-insensitively by
    // name only; column types are not compared.
    if (!name.endsWith(QLatin1Char('b')) || name.size() < 2 || !db_.tableExists(name))
        return false;
    const QList<ColumnInfo> columns = db_.columns(name);
    if (columns.size() != int(layout.size()))
        return false;
    for (size_t i = 0; i < layout.size(); ++i)
        if (columns[int(i)].name.compare(QLatin1String(layout[i].name), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

QString FieldDictionary::createDictionaryStatement(const QString& table) const
{
    const Dialect& d = db_.dialect();
    QStringList defs;
    for (const DictionaryColumn& c : layout)
        defs.append(d.ident(QString::fromLatin1(c.name)) + QLatin1Char(' ') + QString::fromLatin1(c.type));
    // Example: table "goods" gives Create Table goodsb(ID integer,FName varchar(30),...), with
    // each name quoted by the dialect.
    return QStringLiteral("Create Table ") + d.ident(dictionaryName(table)) + QLatin1Char('(')
        + defs.join(QLatin1Char(',')) + QLatin1Char(')');
}

Outcome FieldDictionary::createDictionary(const QString& table)
{
    if (Outcome o = checkTableName(table); !o)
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
    // The dialect builds the ORDER BY term from the quoted ID column: write order where the
    // backend keeps it, ID otherwise.
    return db_.dialect().insertionOrder(db_.dialect().ident(QStringLiteral("ID")));
}

bool FieldDictionary::orderedById() const
{
    return !db_.dialect().keepsInsertionOrder();
}

QList<FieldEntry> FieldDictionary::entries(const QString& table)
{
    const Dialect& d = db_.dialect();
    QSqlQuery q = db_.query(QStringLiteral("SELECT ") + columnList(d) + QStringLiteral(" FROM ")
                            + d.ident(dictionaryName(table)) + QStringLiteral(" ORDER BY ") + storedOrder());
    QList<FieldEntry> out;
    while (q.next()) {
        FieldEntry e;
        // A NULL ID stays unset in the optional ID rather than becoming 0.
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
    // The statement is prepared once and rebound for each row; the column list and the nine
    // placeholders share layout order.
    QSqlQuery q = db_.prepare(QStringLiteral("INSERT INTO ") + d.ident(dictionary) + QLatin1Char('(')
                              + columnList(d) + QStringLiteral(") VALUES (?,?,?,?,?,?,?,?,?)"));
    for (const FieldEntry& e : rows) {
        // An unset ID is bound as a typed int NULL.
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
    // The delete and all inserts share one Transaction, which is committed only after the last
    // insert.
    Transaction t(db_);
    db_.exec(QStringLiteral("DELETE FROM ") + db_.dialect().ident(dictionaryName(table)));
    insertRows(dictionaryName(table), rows);
    t.commit();
}

Outcome FieldDictionary::createDataTable(const QString& table, bool replaceRows)
{
    if (Outcome o = checkTableName(table); !o)
        return o;
    const Dialect& d = db_.dialect();
    // A copy of the stored rows is kept so that the dictionary is rewritten only when check
    // changed a row, for example by setting FAlias from FName.
    QList<FieldEntry> rows = entries(table);
    const QList<FieldEntry> stored = rows;

    // A fresh EntryRules per call, so key-position counting starts at the first stored row.
    EntryRules rules;
    QStringList defs;
    for (FieldEntry& row : rows) {
        // Every row is checked before anything is dropped; the first failing row ends the command
        // with the table untouched.
        if (Outcome o = rules.check(row); !o)
            return o;
        if (Outcome o = checkFieldName(row.FName); !o)
            return o;
        const auto type = dtypeFromName(row.DType);
        if (!type)
            return unknownType(row.DType);
        // Column definitions follow stored order, so the table's columns match the dictionary rows
        // one for one.
        defs.append(d.ident(row.FName) + QLatin1Char(' ') + d.createColumnType(*type, row.FSize));
    }

    if (!replaceRows) {
        // rowCount is 0 for a table that does not exist, so a first creation never reaches this
        // refusal.
        if (const int n = rowCount(table); n > 0)
            return Outcome::refusal(QStringLiteral("数据库表“%1”中有%2条记录，没有重新创建！  ").arg(table).arg(n));
    }

    // One transaction: a table the database refuses to create leaves the old one in place.
    try {
        Transaction t(db_);
        if (db_.tableExists(table))
            db_.exec(QStringLiteral("DROP Table ") + d.ident(table));
        db_.exec(QStringLiteral("Create Table ") + d.ident(table) + QLatin1Char('(')
                 + defs.join(QLatin1Char(',')) + QLatin1Char(')'));
        // The grids of other users show what is written here next.
        d.installChangeNotice(db_, table);
        if (rows != stored) { // rows that passed carry their display name
            db_.exec(QStringLiteral("DELETE FROM ") + d.ident(dictionaryName(table)));
            insertRows(dictionaryName(table), rows);
        }
        t.commit();
    } catch (const DbError& e) {
        // The database's own message is returned, and the transaction ends without a commit.
        return Outcome::refusal(e.message());
    }
    return Outcome::success(QStringLiteral("数据库表创建成功！  "), warning);
}

Outcome FieldDictionary::deriveDictionary(const QString& table, const QString& templateName, bool replace)
{
    if (Outcome o = checkStorableName(templateName, QStringLiteral("模板名")); !o)
        return o;
    if (!db_.tableExists(table))
        return Outcome::refusal(QStringLiteral("数据库表“%1”不存在！  ").arg(table));
    // The overload repeats the storable check and adds the length check with the "b" suffix.
    return deriveDictionary(db_.columns(table), templateName, replace);
}

Outcome FieldDictionary::deriveDictionary(const QList<ColumnInfo>& columns, const QString& templateName, bool replace)
{
    if (Outcome o = checkStorableName(templateName, QStringLiteral("模板名")); !o)
        return o;
    if (Outcome o = checkNameLength(db_.dialect(), templateName, QStringLiteral("模板名"), QStringLiteral("b")); !o)
        return o;
    QList<FieldEntry> rows;
    for (const ColumnInfo& c : columns) {
        // Checked before anything is dropped: a name the dictionary cannot hold would
        // otherwise fail half-way.
        if (Outcome o = checkFieldName(c.name); !o)
            return o;
        // IDs number the columns 1, 2, 3… in the order the columns are listed.
        rows.append(derivedEntry(c, int(rows.size()) + 1));
    }
    // The layout is created with varchar on every backend: a column declared "string"
    // would take numeric affinity on SQLite and turn names like "123" into numbers.
    Transaction t(db_);
    // Without replace, an existing dictionary is not dropped, and the create statement runs
    // against it.
    if (replace && dictionaryExists(templateName))
        db_.exec(QStringLiteral("DROP Table ") + db_.dialect().ident(dictionaryName(templateName)));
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
    // The size text is trimmed; text that is not a whole number counts as 0, which checkInput
    // refuses for string fields.
    const int size = column.size.trimmed().toInt(&sizeOk);
    e.FSize = sizeOk ? size : 0;
    e.CType = column.cType;
    e.FStyle = column.fStyle;
    // Choices are kept only for drop-down styles, stored in FSelect joined by CRLF.
    if (FStyles::isDropDown(column.fStyle))
        e.setChoices(column.choices);
    // checkInput runs before the position is parsed, so an empty name is reported ahead of a bad
    // position.
    if (Outcome o = EntryRules::checkInput(e); !o)
        return o;
    bool positionOk = false;
    const int position = column.position.trimmed().toInt(&positionOk);
    if (!positionOk)
        return Outcome::refusal(QStringLiteral("字段序数必须是整数！  "));
    e.ID = position;
    if (Outcome o = checkFieldName(column.name); !o)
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
        if (orderedById()) {
            // The column is added at the end of the table; an ID below the others would
            // read the entry back in another place than its column.
            int last = 0;
            // Example: stored IDs 1, 2 and 5 with position 3 give last = 5, so the new row gets ID
            // 6; a position of 8 would be kept.
            for (const FieldEntry& r : entries(table))
                last = qMax(last, r.ID.value_or(0));
            if (position <= last)
                e.ID = last + 1;
        }
        // The row is inserted only after ALTER TABLE succeeded, and one commit covers both.
        insertRows(dictionaryName(table), {e});
        t.commit();
    } catch (const DbError&) {
        // Any DbError becomes the same generic refusal; the database message is not passed on.
        return Outcome::refusal(QStringLiteral("增加字段失败！  "));
    }
    return Outcome::success(QStringLiteral("增加字段完毕！  "), warning);
}

Outcome FieldDictionary::dropColumn(const QString& table, const QString& name)
{
    const Dialect& d = db_.dialect();
    try {
        Transaction t(db_);
        const QList<ColumnInfo> columns = db_.columns(table);
        // The column is matched by exact, case-sensitive name against what the database reports.
        const auto column = std::find_if(columns.begin(), columns.end(),
                                         [&name](const ColumnInfo& c) { return c.name == name; });
        // Returning here ends the transaction without a commit.
        if (column == columns.end())
            return Outcome::refusal(QStringLiteral("删除字段失败！  "));
        d.dropColumn(db_, table, *column);
        QList<FieldEntry> rows = entries(table);
        // Only the first row with that FName is removed, and the dictionary is rewritten only when
        // such a row exists.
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
        return Outcome::refusal(QStringLiteral("删除字段失败！  "));
    }
    return Outcome::success();
}

Outcome FieldDictionary::copyDictionary(const QString& source, const QString& target)
{
    if (Outcome o = checkTableName(target); !o)
        return o;
    // The target name is checked; the dialect copies the source dictionary into the new table.
    db_.dialect().selectInto(db_, dictionaryName(target), dictionaryName(source));
    return Outcome::success();
}

void FieldDictionary::dropDataTable(const QString& table)
{
    const Dialect& d = db_.dialect();
    Transaction t(db_);
    // Each drop has its own existence test, so a table without a dictionary, or a dictionary
    // without its table, is still removed.
    if (db_.tableExists(table))
        db_.exec(QStringLiteral("DROP Table ") + d.ident(table));
    if (db_.tableExists(dictionaryName(table)))
        db_.exec(QStringLiteral("DROP Table ") + d.ident(dictionaryName(table)));
    t.commit();
}

void FieldDictionary::dropDictionary(const QString& table)
{
    if (dictionaryExists(table))
        db_.exec(QStringLiteral("DROP Table ") + db_.dialect().ident(dictionaryName(table)));
}

QList<FieldEntry> FieldDictionary::matchColumns(const QList<FieldEntry>& rows, const QList<ColumnInfo>& columns,
                                                bool renumber, int* added)
{
    QList<FieldEntry> out;
    int made = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const ColumnInfo& c = columns[i];
        // Entries are matched by exact FName; the first row with a given name wins, and rows that
        // name no column are left out.
        auto kept = std::find_if(rows.begin(), rows.end(), [&c](const FieldEntry& r) { return r.FName == c.name; });
        if (kept != rows.end()) {
            out.append(*kept);
        } else {
            // A new entry takes the column's 1-based position as its ID.
            out.append(derivedEntry(c, i + 1));
            ++made;
        }
    }
    // IDs must rise strictly, and an unset ID counts as 0. Example: kept IDs 1 and 3 with a new
    // column at position 2 give 1, 3, 2, which is not increasing, so renumber turns them into 1,
    // 2, 3.
    bool increasing = true;
    for (int i = 1; i < out.size() && increasing; ++i)
        increasing = out[i - 1].ID.value_or(0) < out[i].ID.value_or(0);
    if (renumber && !increasing)
        for (int i = 0; i < out.size(); ++i)
            out[i].ID = i + 1;
    if (added)
        *added = made;
    return out;
}

std::optional<int> FieldDictionary::repairDictionary(const QString& table, const QList<ColumnInfo>& columns)
{
    const QList<FieldEntry> rows = entries(table);
    int added = 0;
    // Renumbering happens only on backends that read rows by ID; elsewhere the write order already
    // follows the columns.
    const QList<FieldEntry> matched = matchColumns(rows, columns, orderedById(), &added);
    // When nothing changed, the write is skipped and nullopt reports that no repair was needed.
    if (matched == rows)
        return std::nullopt;
    writeEntries(table, matched);
    // The count may be 0 when rows were only dropped, reordered or renumbered.
    return added;
}

Outcome FieldDictionary::renameColumn(const QString& table, const QString& from, const QString& to)
{
    if (to.isEmpty())
        return Outcome::refusal(QStringLiteral("字段名称不能为空！  "));
    // Renaming to the same name succeeds without touching the database.
    if (to == from)
        return Outcome::success();
    if (Outcome o = checkFieldName(to); !o)
        return o;
    try {
        Transaction t(db_);
        // The column is renamed before the dictionary rows are rewritten, inside the same
        // transaction.
        db_.dialect().renameColumn(db_, table, from, to);
        QList<FieldEntry> rows = entries(table);
        for (FieldEntry& r : rows) {
            if (r.FName != from)
                continue;
            r.FName = to;
            if (r.FAlias.isEmpty() || r.FAlias == from) // the platform keeps the two equal
                r.FAlias = to;
        }
        // Every dictionary row is rewritten in stored order.
        db_.exec(QStringLiteral("DELETE FROM ") + db_.dialect().ident(dictionaryName(table)));
        insertRows(dictionaryName(table), rows);
        t.commit();
    } catch (const DbError& e) {
        return Outcome::refusal(QStringLiteral("字段“%1”不能改名为“%2”：%3  ").arg(from, to, e.message()));
    }
    return Outcome::success();
}

Outcome FieldDictionary::changeColumnType(const QString& table, const FieldEntry& entry)
{
    const auto type = dtypeFromName(entry.DType);
    if (!type)
        return unknownType(entry.DType);
    const QList<ColumnInfo> columns = db_.columns(table);
    const auto column = std::find_if(columns.begin(), columns.end(),
                                     [&entry](const ColumnInfo& c) { return c.name == entry.FName; });
    if (column == columns.end())
        return Outcome::refusal(QStringLiteral("数据库表“%1”中没有字段“%2”！  ").arg(table, entry.FName));
    // Only a column that is already auto-increment may keep or take the auto-increment type.
    if (*type == DType::AutoInc && column->kind != FieldKind::AutoInc)
        return Outcome::refusal(QStringLiteral("字段“%1”不能改为自动型！  ").arg(entry.FName));
    // The widened size goes into a copy. Example: a longest stored value of 35 gives 35, and one
    // of 12 gives 20.
    FieldEntry changed = entry;
    if (*type == DType::String && changed.FSize <= 0) // wide enough for every value, 20 at least
        changed.FSize = qMax(20, longestText(db_, table, entry.FName));

    // Rows with that FName are replaced whole by the changed entry, ID and key mark included.
    QList<FieldEntry> rows = entries(table);
    for (FieldEntry& r : rows)
        if (r.FName == entry.FName)
            r = changed;
    const Dialect& d = db_.dialect();
    // The same kind (and, for strings, the same width) means only the dictionary changes; a new
    // string width counts as a type change.
    const bool sameType = dtypeOf(column->kind) == *type
                          && (*type != DType::String || column->size == changed.FSize);
    try {
        Transaction t(db_);
        if (!sameType) {
            // Values are tested before anything changes; a refusal returns from inside the
            // transaction, which is never committed.
            if (const auto bad = firstUnconvertibleValue(db_, table, entry.FName, *type, changed.FSize))
                return Outcome::refusal(QStringLiteral("字段“%1”的值“%2”不能转换为%3，数据库表未作修改！  ")
                                  .arg(entry.FName, *bad, entry.DType));
            const bool textBefore = column->kind == FieldKind::String || column->kind == FieldKind::Memo
                                    || column->kind == FieldKind::WideString;
            // Time counts as a text target here, so blank text in it is kept.
            const bool textAfter = *type == DType::String || *type == DType::Memo || *type == DType::Time;
            if (textBefore && !textAfter) // blank text is no value in a column of another kind
                db_.exec(QStringLiteral("UPDATE ") + d.ident(table) + QStringLiteral(" SET ") + d.ident(entry.FName)
                         + QStringLiteral(" = NULL WHERE TRIM(") + d.ident(entry.FName) + QStringLiteral(") = ''"));
            // The new column type comes from createColumnType, using the possibly widened size.
            d.changeColumnType(db_, table, *column, d.createColumnType(*type, changed.FSize));
        }
        // The dictionary is rewritten even when only the entry changed.
        db_.exec(QStringLiteral("DELETE FROM ") + d.ident(dictionaryName(table)));
        insertRows(dictionaryName(table), rows);
        t.commit();
    } catch (const DbError& e) {
        return Outcome::refusal(QStringLiteral("字段“%1”不能改为%2，数据库表未作修改：%3  ").arg(entry.FName, entry.DType, e.message()));
    }
    return Outcome::success();
}

} // namespace kesto
