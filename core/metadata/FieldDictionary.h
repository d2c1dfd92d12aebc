#pragma once

#include "core/db/Dialect.h"
#include "core/metadata/FieldEntry.h"
#include "core/metadata/Outcome.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kesto {

class Database;

// What the add-field dialog hands over: its boxes as typed.
struct NewColumn {
    QString position; // "字段序数": must hold a whole number
    QString name;
    QString dType;
    QString size;     // "字段大小": empty counts as missing for "字符型"
    QString cType;
    QString fStyle;
    QStringList choices; // "下拉框选项", kept only for drop-down styles
};

// A data table's companion dictionary (table name + "b") and the statements that
// create, alter and drop the two together.
//
// Stored order: rows are read in the order they were written. SQLite keeps it in the
// rowid. The server kind has no such column and the dictionary layout has no room for
// one; its rows are read by ID, rows with equal IDs in their physical order, which is
// what the designer's renumbering and row moves maintain.
//
// Validations return an Outcome with the message to show; database failures that have
// a message of their own come back the same way, any other raises DbError.
class FieldDictionary {
public:
    explicit FieldDictionary(Database& db);

    static QString dictionaryName(const QString& table) { return table + QLatin1Char('b'); }

    // A name for a new table (or template): storable, not a system table, and short
    // enough for the backend together with its dictionary's "b".
    Outcome checkTableName(const QString& table) const;
    // A field name: storable and short enough for the backend and the dictionary.
    Outcome checkFieldName(const QString& name) const;
    // Rows of the table; 0 when it does not exist.
    int rowCount(const QString& table);
    // Asked before a table that holds rows is dropped or replaced (default answer: no).
    static QString replaceRowsQuestion(const QString& table, int rows);
    // Asked before the dictionary of an existing table is replaced.
    static QString replaceTableDictionaryQuestion(const QString& table);
    // Whether `name` is the dictionary of an existing table or of a template: a table with
    // the dictionary's columns whose name is another name + "b".
    bool isDictionary(const QString& name);

    QString createDictionaryStatement(const QString& table) const;
    // Creates the empty dictionary of `table`; raises DbError when the database refuses.
    Outcome createDictionary(const QString& table);
    bool dictionaryExists(const QString& table);

    QList<FieldEntry> entries(const QString& table);
    // Replaces every row of the dictionary with `rows`, in that order.
    void writeEntries(const QString& table, const QList<FieldEntry>& rows);

    // Checks every row, replaces an existing table and creates it with one column per
    // row, in stored order. The dictionary is kept either way. An existing table that
    // holds rows is replaced only with `replaceRows` (the caller has asked); otherwise
    // the command is refused and the table kept.
    Outcome createDataTable(const QString& table, bool replaceRows = false);
    // Creates the dictionary templateName + "b" describing the columns of `table`; with
    // `replace`, a dictionary of that name is replaced in the same transaction.
    Outcome deriveDictionary(const QString& table, const QString& templateName, bool replace = false);
    // The same from columns another database reported (a table shown from a database
    // opened beside the system database).
    Outcome deriveDictionary(const QList<ColumnInfo>& columns, const QString& templateName, bool replace = false);
    // Brings the dictionary in step with the table's columns by field name: entries of
    // columns that still exist are kept, missing columns get a derived entry, entries of
    // vanished columns are dropped; rows follow the table's column order. Returns how
    // many entries were added, or nullopt when the dictionary already matched.
    std::optional<int> repairDictionary(const QString& table, const QList<ColumnInfo>& columns);
    // The rows the repair writes (exposed for tests).
    static QList<FieldEntry> matchColumns(const QList<FieldEntry>& rows, const QList<ColumnInfo>& columns,
                                          bool renumber, int* added = nullptr);
    // Renames a column of the table and its dictionary entry together.
    Outcome renameColumn(const QString& table, const QString& from, const QString& to);
    // Gives the column `entry.FName` the type `entry.DType` (width `entry.FSize`),
    // converting the stored values, and stores the entry. A value that cannot convert
    // refuses the change with the table and dictionary as they were.
    Outcome changeColumnType(const QString& table, const FieldEntry& entry);
    // Adds a column and, only when the database accepts it, its dictionary row.
    Outcome addColumn(const QString& table, const NewColumn& column);
    // Drops a column and, only when the database accepts it, the first row naming it.
    Outcome dropColumn(const QString& table, const QString& name);
    // Copies the dictionary of `source` to `target` + "b", column types kept.
    Outcome copyDictionary(const QString& source, const QString& target);
    // Drops the table and its dictionary, each when it exists.
    void dropDataTable(const QString& table);
    // Drops only the dictionary of `table` (a template's), when it exists.
    void dropDictionary(const QString& table);

private:
    void insertRows(const QString& dictionary, const QList<FieldEntry>& rows);
    QString storedOrder() const;
    // The server kind reads rows by ID, so IDs must follow the table's column order.
    bool orderedById() const;

    Database& db_;
};

} // namespace kesto
