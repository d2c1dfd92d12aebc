/*
 * Reads and writes the reminder settings kept in the data ini file, and after logon collects the
 * due lines for them. check reads every setting and keeps those whose table is listed under one of
 * the given systems. For each, checkOne resolves the three named columns case-insensitively,
 * selects only the rows whose date lies in a half-open range of ISO text, and turns each row into
 * a line with its day count and the display text of subject and content. A problem with a setting
 * becomes a message instead of stopping the check.
 */
#include "core/reminders/Reminders.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/editing/FieldValues.h"
#include "core/db/RowKey.h"
#include "core/grid/DisplayText.h"
#include "core/metadata/Catalogue.h"

#include <QSet>
#include <QSqlQuery>
#include <optional>

namespace kesto::Reminders {
namespace {

const QString DayKey = QStringLiteral("Day");
const QString CaptionKey = QStringLiteral("Caption");
const QString MemoKey = QStringLiteral("Memo");

// Names of the table's columns whose kind is one of kinds, in the order db.columns returns them.
QStringList columnsOfKinds(Database& db, const QString& table, std::initializer_list<FieldKind> kinds)
{
    QStringList out;
    for (const ColumnInfo& c : db.columns(table))
        if (std::find(kinds.begin(), kinds.end(), c.kind) != kinds.end())
            out.append(c.name);
    return out;
}

// Case-insensitive, so a setting spelled in another letter case still finds its column; the first
// match wins.
std::optional<ColumnInfo> findColumn(const QList<ColumnInfo>& columns, const QString& name)
{
    for (const ColumnInfo& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return std::nullopt;
}

// A stored date in any of its forms: a date or date-time value, or ISO text with or
// without the time.
std::optional<QDate> dateOf(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString stored = v.toString();
    // The stored ISO form first: it is what the range selected, and parsing it is cheap.
    if (stored.size() >= 10) {
        const QDate d = QDate::fromString(QStringView(stored).left(10), Qt::ISODate);
        if (d.isValid() && (stored.size() == 10 || stored.at(10) == QLatin1Char(' ') || stored.at(10) == QLatin1Char('T')))
            return d;
    }
    // The date is the first ten characters of the normalised text; a result that is no valid date
    // comes back as an invalid QDate, which checkOne skips.
    const auto text = FieldValues::normalizeDateTime(stored);
    if (!text)
        return std::nullopt;
    return QDate::fromString(text->left(10), QStringLiteral("yyyy-MM-dd"));
}

// Each table named in the table section of any given system; a table listed under several systems
// appears once.
QSet<QString> tablesOf(const ConfigFile& dataIni, const QStringList& systems)
{
    const IniDocument doc = dataIni.document();
    QSet<QString> out;
    for (const QString& s : systems)
        for (const QString& t : doc.keys(sectionTable(s)))
            out.insert(t);
    return out;
}

void checkOne(Database& db, const ReminderSetting& s, const QDate& today, ReminderCheck& out)
{
    // Each problem ends the check of this setting only; the caller moves on to the next one.
    if (!db.tableExists(s.table)) {
        out.problems.append(QStringLiteral("提醒设置中的数据库表“%1”不存在，已跳过！  ").arg(s.table));
        return;
    }
    const QList<ColumnInfo> columns = db.columns(s.table);
    // found holds the date, subject and content columns, in the same order as names.
    std::optional<ColumnInfo> found[3];
    const QString* names[3] = {&s.dateColumn, &s.caption, &s.memo};
    for (int i = 0; i < 3; ++i) {
        found[i] = findColumn(columns, *names[i]);
        if (!found[i]) {
            out.problems.append(
                QStringLiteral("提醒设置中的字段“%1.%2”不存在，已跳过！  ").arg(s.table, *names[i]));
            return;
        }
    }
    const Dialect& d = db.dialect();
    // The column name as stored goes into the SQL, not the setting's spelling.
    const QString date = d.ident(found[0]->name);
    const KeyColumn key = KeyColumn::of(db, s.table);
    QString sql = QStringLiteral("SELECT %1,%2,%3 FROM %4 WHERE %1>=? AND %1<?")
                      .arg(date, d.ident(found[1]->name), d.ident(found[2]->name), d.ident(s.table));
    // With a key column the lines come in key order; otherwise in the order the database returns
    // them.
    if (key.isValid())
        sql += QStringLiteral(" ORDER BY ") + key.column;
    // The half-open range of calendar days: ISO text compares in date order, so both the
    // date and the date-time forms fall inside it.
    QSqlQuery q = db.prepare(sql);
    q.setForwardOnly(true);
    q.addBindValue(today.toString(Qt::ISODate));
    // With day 7 the range runs from today up to, but not including, today plus 8, so a date-time
    // late on the seventh day, whose text starts with that day's date, still sorts below the upper
    // bound.
    q.addBindValue(today.addDays(s.day + 1).toString(Qt::ISODate));
    Database::run(q);
    while (q.next()) {
        const std::optional<QDate> due = dateOf(q.value(0));
        // Rows whose date cannot be read are skipped without a message.
        if (!due || !due->isValid())
            continue;
        const qint64 n = today.daysTo(*due);
        // The range is checked again in whole days: n is 0 for today and at most day, so with day
        // 7 the lines run from 0 to 7 days ahead.
        if (n < 0 || n > s.day)
            continue;
        out.lines.append(line(int(n), displayText(q.value(1), found[1]->kind), displayText(q.value(2), found[2]->kind)));
    }
}

} // namespace

QList<ReminderSetting> read(const ConfigFile& dataIni)
{
    const IniDocument doc = dataIni.document();
    QList<ReminderSetting> out;
    for (const QString& table : doc.keys(section())) {
        const QString date = doc.value(section(), table).value_or(QString());
        if (date.isEmpty())
            continue;
        ReminderSetting s;
        s.table = table;
        s.dateColumn = date;
        const int day = ConfigFile::parseInteger(doc.value(tableSection(table), DayKey).value_or(QString()), 1);
        // parseInteger gets 1 as its fallback; a negative result also becomes 1, while 0 stays and
        // limits the check to today.
        s.day = day < 0 ? 1 : day;
        s.caption = doc.value(tableSection(table), CaptionKey).value_or(QString());
        s.memo = doc.value(tableSection(table), MemoKey).value_or(QString());
        out.append(s);
    }
    return out;
}

void write(ConfigFile& dataIni, const ReminderSetting& s)
{
    // All four values go in one update call, so the setting is written as a whole.
    dataIni.update([&](IniDocument& doc) {
        doc.setValue(section(), s.table, s.dateColumn);
        doc.setValue(tableSection(s.table), DayKey, QString::number(s.day));
        doc.setValue(tableSection(s.table), CaptionKey, s.caption);
        doc.setValue(tableSection(s.table), MemoKey, s.memo);
    });
}

QString line(int days, const QString& subject, const QString& content)
{
    return QStringLiteral(" 还有") + QString::number(days) + QStringLiteral("天  ") + subject + QStringLiteral("  ")
           + content;
}

QStringList dateColumns(Database& db, const QString& table)
{
    return columnsOfKinds(db, table, {FieldKind::Date, FieldKind::DateTime});
}

QStringList valueColumns(Database& db, const QString& table)
{
    // Kinds whose values can be shown as text: numbers, money, dates and times, and strings and
    // memos.
    return columnsOfKinds(db, table,
                          {FieldKind::Integer, FieldKind::Float, FieldKind::BCD, FieldKind::Currency, FieldKind::Date,
                           FieldKind::Time, FieldKind::DateTime, FieldKind::String, FieldKind::WideString,
                           FieldKind::Memo});
}

ReminderCheck check(Database& db, const ConfigFile& dataIni, const QStringList& systems, const QDate& today)
{
    ReminderCheck out;
    const QList<ReminderSetting> settings = read(dataIni);
    // Without settings, the systems' tables are never read.
    if (settings.isEmpty())
        return out;
    const QSet<QString> permitted = tablesOf(dataIni, systems);
    for (const ReminderSetting& s : settings) {
        // Tables outside the user's systems are skipped without a message.
        if (!permitted.contains(s.table))
            continue;
        // An Error from one setting becomes a problem message that quotes it, and the loop goes
        // on.
        try {
            checkOne(db, s, today, out);
        } catch (const Error& e) {
            out.problems.append(QStringLiteral("提醒设置“%1”不能读取：%2").arg(s.table, e.message()));
        }
    }
    return out;
}

} // namespace kesto::Reminders
