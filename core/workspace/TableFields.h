#pragma once

#include "core/config/ConfigFile.h"
#include "core/db/DataType.h"

#include <QString>
#include <QStringList>

namespace kesto {

class Database;
struct ColumnInfo;

// The parallel field lists of an open table, in the table's field order.
struct TableFields {
    QStringList names;
    QStringList aliases;   // display names
    QStringList typeNames; // "ftString", ...; empty where the dictionary names no known type
    QStringList cTypes;    // calculation types, empty without a dictionary
    QStringList styleCodes; // "2" single drop-down, "3" multi drop-down, "1" otherwise
    QStringList styles;     // the dictionary's input styles (empty without one)
    QStringList choices;    // the dictionary's drop-down lines, joined by CR LF
    int pictureField = -1;  // first picture field
    int memoField = -1;     // first memo field
    QString memoAlias;

    int count() const { return int(names.size()); }
    int indexOf(const QString& name) const { return int(names.indexOf(name)); }
    bool isNumeric(int i) const;
    bool isSortable(int i) const; // not memo, blob or picture
};

struct LoadedFields {
    TableFields fields;
    // Set when the dictionary was missing and has been made anew, or entries had to be
    // added for new columns: the window then shows this hint (caption "警告  ").
    QString hint;
    // The template entry of a rebuilt dictionary could not be written (the program
    // folder's file is not writable); the table opens all the same.
    QString writeError;
};

// Reads the table's columns, then its dictionary. A dictionary out of step is mended by
// field name (FieldDictionary::repairDictionary); a missing one is made from the columns
// and listed as a structure template in the program-folder file.
LoadedFields loadTableFields(Database& db, ConfigFile programIni, const QString& table);

// The fields as the columns alone give them (no dictionary): names as titles, plain styles.
TableFields columnFields(const QList<ColumnInfo>& columns);

QString styleCode(const QString& style);

} // namespace kesto
