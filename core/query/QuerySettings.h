#pragma once

#include "core/config/ConfigFile.h"

#include <QList>
#include <QString>

namespace kesto {

// The query dialogs' remembered choices in the program folder's file, in sections named
// by the table: T+"Query2" (the general query's four fields), T+"Query3" (single-item:
// field, operator, first-letter flag), T+"Query4" (range: field). Positions read back
// are checked against the lists they index: one out of range is unset (-1).
namespace QuerySettings {

QList<int> generalFields(const ConfigFile& ini, const QString& table, int fieldCount);
void setGeneralFields(ConfigFile ini, const QString& table, const QList<int>& positions);

struct Single {
    int field = 0;
    int op = 0;
    bool firstLetter = false;
};
Single single(const ConfigFile& ini, const QString& table, int fieldCount);
void setSingle(ConfigFile ini, const QString& table, const Single& s);

int rangeField(const ConfigFile& ini, const QString& table, int fieldCount);
void setRangeField(ConfigFile ini, const QString& table, int position);

// `QueWay` of section "Form": written to the program folder; read from there when it is
// present, else from the data folder (so a choice made with a separate data folder is
// not lost), 0 when neither has it or the value is out of 0..5.
int queryWay(const ConfigFile& programIni, const ConfigFile& dataIni);
void setQueryWay(ConfigFile programIni, int way);

} // namespace QuerySettings
} // namespace kesto
