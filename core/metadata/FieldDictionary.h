#pragma once

#include "core/db/Dialect.h"
#include "core/metadata/FieldEntry.h"
#include "core/metadata/Outcome.h"

#include <QList>
#include <QString>
#include <QStringList>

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

    QString createDictionaryStatement(const QString& table) const;
    // Creates the empty dictionary of `table`; raises DbError when the database refuses.
    Outcome createDictionary(const QString& table);
    bool dictionaryExists(const QString& table);

    QList<FieldEntry> entries(const QString& table);
    // Replaces every row of the dictionary with `rows`, in that order.
    void writeEntries(const QString& table, const QList<FieldEntry>& rows);

    // Checks every row, replaces an existing table (its rows are lost) and creates it
    // with one column per row, in stored order. The dictionary is kept either way.
    Outcome createDataTable(const QString& table);
    // Creates the dictionary templateName + "b" describing the columns of `table`.
    Outcome deriveDictionary(const QString& table, const QString& templateName);
    // The same from columns another database reported (a table shown from a database
    // opened beside the system database).
    Outcome deriveDictionary(const QList<ColumnInfo>& columns, const QString& templateName);
    // Adds a column and, only when the database accepts it, its dictionary row.
    Outcome addColumn(const QString& table, const NewColumn& column);
    // Drops a column and, only when the database accepts it, the first row naming it.
    Outcome dropColumn(const QString& table, const QString& name);
    // Copies the dictionary of `source` to `target` + "b", column types kept.
    Outcome copyDictionary(const QString& source, const QString& target);
    // Drops the table and its dictionary, each when it exists.
    void dropDataTable(const QString& table);

private:
    void insertRows(const QString& dictionary, const QList<FieldEntry>& rows);
    QString storedOrder() const;

    Database& db_;
};

} // namespace kesto
