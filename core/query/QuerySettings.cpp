/*
 * Reads and writes the query dialogs' remembered choices through ConfigFile. Each reader takes the
 * stored number with a default and passes a field position through checked() against the current
 * field count. Each writer stores its values as text, the multi-key ones in one update() call.
 * queryWay chooses between the program-folder file and the data-folder file.
 */
#include "core/query/QuerySettings.h"

namespace kesto::QuerySettings {
namespace {

QString section(const QString& table, const char* suffix)
{
    return table + QLatin1String(suffix);
}

int checked(int position, int count)
{
    // Out of range gives -1: position 7 with 5 fields, any negative position, and every position
    // when the count is 0.
    return position >= 0 && position < count ? position : -1;
}

} // namespace

QList<int> generalFields(const ConfigFile& ini, const QString& table, int fieldCount)
{
    QList<int> out;
    for (int row = 0; row < 4; ++row)
        out << checked(ini.readInteger(section(table, "Query2"), QString::number(row + 1), row), fieldCount);
    return out;
}

void setGeneralFields(ConfigFile ini, const QString& table, const QList<int>& positions)
{
    ini.update([&](IniDocument& doc) {
        for (int row = 0; row < 4; ++row)
            doc.setValue(section(table, "Query2"), QString::number(row + 1), QString::number(positions.value(row, -1)));
    });
}

Single single(const ConfigFile& ini, const QString& table, int fieldCount)
{
    const QString s = section(table, "Query3");
    Single out;
    out.field = checked(ini.readInteger(s, QStringLiteral("1"), 0), fieldCount);
    // The operator is stored and returned as is, with no range check here.
    out.op = ini.readInteger(s, QStringLiteral("2"), 0);
    out.firstLetter = ini.readBool(s, QStringLiteral("3"), false);
    return out;
}

void setSingle(ConfigFile ini, const QString& table, const Single& single)
{
    const QString s = section(table, "Query3");
    ini.update([&](IniDocument& doc) {
        doc.setValue(s, QStringLiteral("1"), QString::number(single.field));
        doc.setValue(s, QStringLiteral("2"), QString::number(single.op));
        doc.setValue(s, QStringLiteral("3"), single.firstLetter ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

int rangeField(const ConfigFile& ini, const QString& table, int fieldCount)
{
    return checked(ini.readInteger(section(table, "Query4"), QStringLiteral("1"), 0), fieldCount);
}

void setRangeField(ConfigFile ini, const QString& table, int position)
{
    ini.writeInteger(section(table, "Query4"), QStringLiteral("1"), position);
}

int queryWay(const ConfigFile& programIni, const ConfigFile& dataIni)
{
    const QString form = QStringLiteral("Form"), key = QStringLiteral("QueWay");
    // Presence of the key, not its value, decides: a stored 0 in the program file wins over any
    // value in the data file.
    const int way = programIni.keyExists(form, key) ? programIni.readInteger(form, key, 0)
                                                    : dataIni.readInteger(form, key, 0);
    return way >= 0 && way <= 5 ? way : 0; // 5: the button shows all records
}

void setQueryWay(ConfigFile programIni, int way)
{
    programIni.writeInteger(QStringLiteral("Form"), QStringLiteral("QueWay"), way);
}

} // namespace kesto::QuerySettings
