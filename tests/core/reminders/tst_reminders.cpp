/*
 * Checks Reminders on every backend: reading and writing reminder settings in an INI file, and
 * listing rows whose date column lies between today and a set number of days ahead. SetUp makes
 * two tables with identical columns, registers each under its own system in sys.ini, and fixes
 * both today_ and the time zone; TearDown unsets TZ again. Each reminder line shows a day count, a
 * caption column and a memo column. problems collects settings whose table or column is missing.
 */
#include "core/config/ConfigFile.h"
#include "core/db/Database.h"
#include "core/reminders/Reminders.h"
#include "support/TestDatabases.h"

#include <ctime>

using namespace kesto;

namespace {

// A contract table in system "合同管理", another table in "人事" that the user may not
// use, and a fixed today the day before clocks in Europe move forward.
class ReminderCases : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        // In this zone the clocks move forward on 2026-03-29, so the row at 2026-03-30 00:00 must
        // still count as 2 days ahead even though that day span is an hour short.
        qputenv("TZ", "Europe/Berlin");
        // tzset makes the C runtime reread TZ, so later local-time conversions in this process use
        // the new zone.
        tzset();
        makeTable(QStringLiteral("合同"));
        makeTable(QStringLiteral("人员"));
        // The sections named after a system plus Table tie each table to its system, which is how
        // check can leave out tables of systems not passed to it.
        ini_ = std::make_unique<ConfigFile>(folder() + QStringLiteral("sys.ini"));
        ini_->update([](IniDocument& doc) {
            doc.setValue(QStringLiteral("SysName"), QStringLiteral("合同管理"), QStringLiteral("合同管理"));
            doc.setValue(QStringLiteral("SysName"), QStringLiteral("人事"), QStringLiteral("人事"));
            doc.setValue(QStringLiteral("合同管理Table"), QStringLiteral("合同"), QStringLiteral("合同"));
            doc.setValue(QStringLiteral("人事Table"), QStringLiteral("人员"), QStringLiteral("人员"));
        });
    }
    void TearDown() override
    {
        qunsetenv("TZ");
        tzset();
        DatabaseTest::TearDown();
    }
    void makeTable(const QString& table)
    {
        // Names are quoted with the dialect's ident and types come from createColumnType, so the
        // same statement fits every backend.
        const Dialect& d = dialect();
        // The first arg call fills %1 to %7 with seven strings. The second fills the remaining %8
        // and %9 with the 金额 column and its type.
        db().exec(QStringLiteral("CREATE TABLE %1(%2 %3,%4 %5,%6 %7,%8 %9)")
                      .arg(d.ident(table), d.ident(QStringLiteral("编号")), d.createColumnType(DType::Integer, 0),
                           d.ident(QStringLiteral("到期")), d.createColumnType(DType::DateTime, 0),
                           d.ident(QStringLiteral("主题")), d.createColumnType(DType::String, 50))
                      .arg(d.ident(QStringLiteral("金额")), d.createColumnType(DType::Float, 0)));
    }
    void addRows(const QString& table, const QList<std::pair<const char*, const char*>>& rows)
    {
        // Rows are numbered from 1 and 金额 is n × 1.5, so the third row holds 4.5, the memo shown
        // in the expected lines. A null due gives a string-typed null to store NULL.
        int n = 0;
        for (const auto& [due, subject] : rows)
            db().insertRow(table,
                           {QStringLiteral("编号"), QStringLiteral("到期"), QStringLiteral("主题"), QStringLiteral("金额")},
                           {++n, due ? QVariant(QString::fromUtf8(due)) : QVariant(QMetaType(QMetaType::QString)),
                            QString::fromUtf8(subject), n * 1.5});
    }
    // By default 主题 is the caption column and 金额 is the memo column.
    void remind(const QString& table, const QString& date, int day, const QString& caption = QStringLiteral("主题"),
                const QString& memo = QStringLiteral("金额"))
    {
        Reminders::write(*ini_, {table, date, day, caption, memo});
    }
    ReminderCheck check(const QStringList& systems = {QStringLiteral("合同管理")})
    {
        return Reminders::check(db(), *ini_, systems, today_);
    }

    std::unique_ptr<ConfigFile> ini_;
    // check uses this as today, so results do not depend on the day the test runs.
    const QDate today_{2026, 3, 28};
};

} // namespace

TEST_P(ReminderCases, DueRecordsFromTodayToTheLastDayWithTheirDayCounts)
{
    // With 3 days from 2026-03-28, the row on the 27th and the one on April 1 fall outside, while
    // 23:59:59 on the 31st is still in at 3 days. The undated row never shows.
    addRows(QStringLiteral("合同"), {
                                      {"2026-03-27 23:00:00", "昨天"},
                                      {"2026-03-28", "今天"},
                                      {"2026-03-28 15:00:00", "今天下午"},
                                      {"2026-03-29", "明天"},
                                      {"2026-03-30 00:00:00", "夏令时后"},
                                      {"2026-03-31 23:59:59", "第三天"},
                                      {"2026-04-01", "第四天"},
                                      {nullptr, "无日期"},
                                  });
    remind(QStringLiteral("合同"), QStringLiteral("到期"), 3);
    const ReminderCheck got = check();
    EXPECT_TRUE(got.problems.isEmpty()) << got.problems.join(QLatin1Char('\n')).toStdString();
    // Lines keep the row order. 今天 is row 2, so its memo 3.0 shows as 3.
    EXPECT_EQ(got.lines, (QStringList{
                             QStringLiteral(" 还有0天  今天  3"),
                             QStringLiteral(" 还有0天  今天下午  4.5"),
                             QStringLiteral(" 还有1天  明天  6"),
                             QStringLiteral(" 还有2天  夏令时后  7.5"),
                             QStringLiteral(" 还有3天  第三天  9"),
                         }));
}

TEST_P(ReminderCases, SettingsAreReadInOrderWithTheirDefaults)
{
    // The Awoke section lists 人员 first. The 关闭 entry has an empty value and is left out. Day abc
    // is not a number, so 人员 gets 1 day, and its caption and memo stay empty.
    ini_->update([](IniDocument& doc) {
        doc.setValue(QStringLiteral("Awoke"), QStringLiteral("人员"), QStringLiteral("到期"));
        doc.setValue(QStringLiteral("Awoke"), QStringLiteral("关闭"), QString());
        doc.setValue(QStringLiteral("人员Awoke"), QStringLiteral("Day"), QStringLiteral("abc"));
    });
    remind(QStringLiteral("合同"), QStringLiteral("到期"), 10);
    const QList<ReminderSetting> got = Reminders::read(*ini_);
    // Settings come back in entry order: 人员 first, then 合同 as written by remind.
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0], (ReminderSetting{QStringLiteral("人员"), QStringLiteral("到期"), 1, {}, {}}));
    EXPECT_EQ(got[1], (ReminderSetting{QStringLiteral("合同"), QStringLiteral("到期"), 10, QStringLiteral("主题"),
                                       QStringLiteral("金额")}));
    // write stores the day count as text in the table's own Awoke section.
    EXPECT_EQ(ini_->readString(QStringLiteral("合同Awoke"), QStringLiteral("Day")), QStringLiteral("10"));
}

TEST_P(ReminderCases, TablesOfSystemsTheUserMayNotUseAreLeftOut)
{
    addRows(QStringLiteral("合同"), {{"2026-03-29", "合同到期"}});
    addRows(QStringLiteral("人员"), {{"2026-03-28", "合同续签"}});
    remind(QStringLiteral("人员"), QStringLiteral("到期"), 1);
    remind(QStringLiteral("合同"), QStringLiteral("到期"), 1);
    // Only 合同管理 is passed by default, so the 人员 row is dropped even though its setting comes
    // first.
    EXPECT_EQ(check().lines, QStringList{QStringLiteral(" 还有1天  合同到期  1.5")});
    // Tables in the order of the settings.
    EXPECT_EQ(check({QStringLiteral("合同管理"), QStringLiteral("人事")}).lines,
              (QStringList{QStringLiteral(" 还有0天  合同续签  1.5"), QStringLiteral(" 还有1天  合同到期  1.5")}));
    // With no permitted systems, no table is checked at all.
    EXPECT_TRUE(check({}).lines.isEmpty());
}

TEST_P(ReminderCases, AMissingTableOrColumnIsReportedOnceAndSkipped)
{
    addRows(QStringLiteral("合同"), {{"2026-03-29", "合同到期"}});
    addRows(QStringLiteral("人员"), {{"2026-03-29", "续签"}});
    ini_->update([](IniDocument& doc) {
        // 已删除 is registered but never created. 人员 is now also in 合同管理, so its missing caption
        // column is reached.
        doc.setValue(QStringLiteral("合同管理Table"), QStringLiteral("已删除"), QStringLiteral("已删除"));
        doc.setValue(QStringLiteral("合同管理Table"), QStringLiteral("人员"), QStringLiteral("人员"));
    });
    remind(QStringLiteral("已删除"), QStringLiteral("到期"), 1);
    remind(QStringLiteral("人员"), QStringLiteral("到期"), 1, QStringLiteral("无此字段"));
    remind(QStringLiteral("合同"), QStringLiteral("到期"), 1);
    const ReminderCheck got = check();
    // Each missing table or column gives one problem and is skipped, while the remaining setting
    // still yields its line.
    EXPECT_EQ(got.problems, (QStringList{QStringLiteral("提醒设置中的数据库表“已删除”不存在，已跳过！  "),
                                         QStringLiteral("提醒设置中的字段“人员.无此字段”不存在，已跳过！  ")}));
    EXPECT_EQ(got.lines, QStringList{QStringLiteral(" 还有1天  合同到期  1.5")});
}

TEST_P(ReminderCases, NoSettingsOrNoDueRowsGiveNoLines)
{
    addRows(QStringLiteral("合同"), {{"2026-05-01", "很久以后"}});
    // With no settings there are no lines. After remind, the only row is still far beyond 3 days.
    EXPECT_TRUE(check().lines.isEmpty());
    remind(QStringLiteral("合同"), QStringLiteral("到期"), 3);
    const ReminderCheck got = check();
    EXPECT_TRUE(got.lines.isEmpty());
    EXPECT_TRUE(got.problems.isEmpty());
}

TEST_P(ReminderCases, TheDialogOffersDateColumnsAndValueColumns)
{
    // Only the DateTime column is offered as a date, while every column, 到期 included, is offered
    // as a value.
    EXPECT_EQ(Reminders::dateColumns(db(), QStringLiteral("合同")), QStringList{QStringLiteral("到期")});
    EXPECT_EQ(Reminders::valueColumns(db(), QStringLiteral("合同")),
              (QStringList{QStringLiteral("编号"), QStringLiteral("到期"), QStringLiteral("主题"), QStringLiteral("金额")}));
}

KESTO_ON_EVERY_BACKEND(ReminderCases);
