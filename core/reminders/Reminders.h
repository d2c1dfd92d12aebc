#pragma once

#include "core/config/ConfigFile.h"
#include "core/db/Dialect.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace kesto {

class Database;

// A table marked for reminders: section `Awoke` names its date column, section
// <table>"Awoke" the days to look ahead and the subject and content columns.
struct ReminderSetting {
    QString table;
    QString dateColumn;
    int day = 1;
    QString caption; // subject column
    QString memo;    // content column
    bool operator==(const ReminderSetting&) const = default;
};

// What the check after logon found: the lines of "今日提醒", and one message for each
// setting it had to skip.
struct ReminderCheck {
    QStringList lines;
    QStringList problems;
};

namespace Reminders {

inline QString section() { return QStringLiteral("Awoke"); }
inline QString tableSection(const QString& table) { return table + QStringLiteral("Awoke"); }

// The settings in the order of section `Awoke`; entries with an empty value are off.
QList<ReminderSetting> read(const ConfigFile& dataIni);
// One write for the whole setting.
void write(ConfigFile& dataIni, const ReminderSetting& setting);

// " 还有" n "天  " subject "  " content.
QString line(int days, const QString& subject, const QString& content);

// Columns the setting dialog offers: dates, and subjects or contents.
QStringList dateColumns(Database& db, const QString& table);
QStringList valueColumns(Database& db, const QString& table);

// The due records of every set table that lies in one of `systems` (the systems the
// user may use): dated from `today` up to `today` + its days, counted in calendar days.
// Only those rows are read. A setting naming a missing table or column, or one the
// database refuses, is skipped with a problem message.
ReminderCheck check(Database& db, const ConfigFile& dataIni, const QStringList& systems, const QDate& today);

} // namespace Reminders
} // namespace kesto
