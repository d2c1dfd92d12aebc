#include "core/Error.h"
#include "core/db/LongWrite.h"
#include "support/TestDatabases.h"

#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <chrono>
#include <thread>

using namespace kesto;
using namespace kesto::test;
using namespace std::chrono_literals;

namespace {

class LongWriteCases : public DatabaseTest {};

} // namespace

// A long write holds the system: another user sees who holds it at once; that user's
// write waits for it past the usual five seconds, is told who holds the system and for
// how long, and goes through once the long write commits.
TEST_P(LongWriteCases, AWaitingWriterIsToldWhoHoldsTheSystem)
{
    db().exec(QStringLiteral("CREATE TABLE 单(单号 Varchar(20))"));
    QMutex lock;
    QStringList told;
    const auto toldSoFar = [&] {
        QMutexLocker l(&lock);
        return told;
    };
    std::optional<HolderNote> seen;
    std::string error;
    const auto began = std::chrono::steady_clock::now();
    {
        LongWrite write(db(), {QStringLiteral("张三"), QStringLiteral("批量修改"), QStringLiteral("单"),
                               QDateTime::currentDateTimeUtc().addSecs(-42)});
        db().exec(QStringLiteral("INSERT INTO 单 VALUES('D1')"));
        std::thread other([&] {
            try {
                auto second = reconnect();
                seen = LongWrite::holder(*second);
                setWaitObserver(*second, [&](const QString& text) {
                    QMutexLocker l(&lock);
                    told << text;
                });
                Transaction t(*second);
                second->exec(QStringLiteral("INSERT INTO 单 VALUES('D2')"));
                t.commit();
            } catch (const Error& e) {
                error = e.message().toStdString();
            }
        });
        while (toldSoFar().isEmpty() && std::chrono::steady_clock::now() - began < 20s)
            std::this_thread::sleep_for(50ms);
        std::this_thread::sleep_until(began + 5500ms);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 单")).toInt(), 1);
        write.commit();
        other.join();
    }
    EXPECT_EQ(error, "");
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->user, QStringLiteral("张三"));
    EXPECT_EQ(seen->work, QStringLiteral("批量修改"));
    EXPECT_EQ(seen->table, QStringLiteral("单"));
    const QStringList texts = toldSoFar();
    ASSERT_GE(texts.size(), 2);
    const QRegularExpressionMatch told0 =
        QRegularExpression(QStringLiteral("^用户张三正在批量修改表单，已(\\d+)秒，请稍候……$")).match(texts.first());
    ASSERT_TRUE(told0.hasMatch()) << texts.first().toStdString();
    EXPECT_GE(told0.captured(1).toInt(), 43); // since the holder's start, not the wait's
    EXPECT_EQ(texts.last(), QString()); // the wait ended
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 单")).toInt(), 2);
    EXPECT_FALSE(LongWrite::holder(db()).has_value());
    EXPECT_FALSE(db().tableNames().contains(QStringLiteral("kesto_holders")));
}

// A long write that fails leaves nothing: no rows, no holder, and the next long write
// takes the system at once.
TEST_P(LongWriteCases, ARolledBackLongWriteLeavesNoHolder)
{
    db().exec(QStringLiteral("CREATE TABLE 单(单号 Varchar(20))"));
    {
        LongWrite write(db(), {QStringLiteral("李四"), QStringLiteral("全部删除"), QStringLiteral("单"), {}});
        db().exec(QStringLiteral("INSERT INTO 单 VALUES('D1')"));
        EXPECT_TRUE(reconnect()->scalar(QStringLiteral("SELECT 1")).isValid());
        ASSERT_TRUE(LongWrite::holder(*reconnect()).has_value());
    }
    EXPECT_FALSE(LongWrite::holder(*reconnect()).has_value());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 单")).toInt(), 0);
    LongWrite again(db(), {QStringLiteral("李四"), QStringLiteral("导入"), QStringLiteral("单"), {}});
    again.commit();
}

// A write on another connection of the holder's own thread would wait for itself: it
// waits no longer than any write (SQLite then refuses it as before; the server lets it
// through, its rows apart).
TEST_P(LongWriteCases, AWriteOfTheHoldersOwnThreadDoesNotWaitForIt)
{
    db().exec(QStringLiteral("CREATE TABLE 单(单号 Varchar(20))"));
    db().exec(QStringLiteral("CREATE TABLE 账(单号 Varchar(20))"));
    LongWrite write(db(), {QStringLiteral("张三"), QStringLiteral("全部删除"), QStringLiteral("单"), {}});
    auto second = reconnect();
    const auto other = [&] {
        Transaction t(*second);
        second->exec(QStringLiteral("INSERT INTO 账 VALUES('D1')"));
        t.commit();
    };
    if (GetParam() == DbKind::SQLite)
        EXPECT_THROW(other(), DbError);
    else
        EXPECT_NO_THROW(other());
    write.commit();
}

TEST(HolderNote, SaysWhoWhatAndHowLong)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_EQ((HolderNote{QStringLiteral("王五"), QStringLiteral("全部删除"), QStringLiteral("入库明细"), now.addSecs(-75)}
                   .waitText(now)),
              QStringLiteral("用户王五正在全部删除表入库明细，已75秒，请稍候……"));
    EXPECT_EQ((HolderNote{{}, QStringLiteral("成批写入"), {}, {}}.waitText(now)), QStringLiteral("另一用户正在成批写入，已0秒，请稍候……"));
}

KESTO_ON_EVERY_BACKEND(LongWriteCases);
