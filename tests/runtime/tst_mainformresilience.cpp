// The main window with its editing commands when the ground moves under it: the
// settings folder cannot be written, a table vanishes, the grid's model is replaced.
#include "controls/Messenger.h"
#include "core/auth/UserRights.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/grid/TableWindowModel.h"
#include "core/setup/DemoSystem.h"
#include "core/setup/SystemSetup.h"
#include "runtime/editing/MainFormEditing.h"
#include "runtime/editing/RecordEditor.h"
#include "runtime/editing/StandardPage.h"
#include "runtime/shell/MainMenus.h"
#include "runtime/shell/TMainForm.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include "support/MainFormSession.h"

using namespace kesto;

class TestMainFormResilience : public QObject, protected test::MainFormSession {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void closingReportsAnUnwritableFolderAndStillCloses();
    void editingCommandsAfterTheTableIsGone_data();
    void editingCommandsAfterTheTableIsGone();
    void pendingEditIsWrittenBeforeAnotherTableOpens();
    void storedSortOrderCarriesOnlyNamesAndDirections();
    void aTableThatFailedToOpenIsNotRememberedForTheNextStart();

private:
    QAction* act(const char* path) { return form_->menus().action(QString::fromUtf8(path)); }
    QAction* tableItem(const QString& caption)
    {
        for (QAction* a : form_->menus().menu(QStringLiteral("数据库表"))->actions())
            if (a->text() == caption)
                return a;
        return nullptr;
    }
    int count(const QString& table)
    {
        return db_->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + db_->dialect().ident(table)).toInt();
    }

};

void TestMainFormResilience::init()
{
    startSession();
    form_->openTableItem(QStringLiteral("客户"));
    form_->enterEntrySystem();
    QVERIFY(editing_->editor()->isOpen());
    messenger_.shown.clear();
}

void TestMainFormResilience::cleanup()
{
    endSession();
}

// Tests run as root, so no folder is read-only: a folder below a plain file is one that
// can never be created or written.
void TestMainFormResilience::closingReportsAnUnwritableFolderAndStillCloses()
{
    const QString blocker = dir_->filePath(QStringLiteral("blocker"));
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    form_->show();
    act("编辑/修改")->trigger();
    editing_->page()->setValue(1, QStringLiteral("关窗前改的"));
    Folders::setProgramFolder(blocker + QStringLiteral("/home"));

    QVERIFY(form_->close());
    QVERIFY(!form_->isVisible());
    QCOMPARE(messenger_.shown.size(), 1);
    QCOMPARE(messenger_.shown.first().kind, Messenger::Kind::Error);
    QCOMPARE(messenger_.shown.first().caption, QStringLiteral("错误   "));
    QVERIFY(messenger_.shown.first().text.contains(QStringLiteral("配置文件不能写入")));
    // Only the layout is lost: the record being edited is written, the table closed.
    QCOMPARE(count(QStringLiteral("客户")), 3);
    QCOMPARE(db_->scalar(QStringLiteral("SELECT 名称 FROM 客户 WHERE 编号='KH001'")).toString(),
             QStringLiteral("关窗前改的"));
    QCOMPARE(form_->dataModel(), nullptr);
}

// After the grid's model is gone, an editing command must not reach it: the editor is
// closed and the commands do nothing.
void TestMainFormResilience::editingCommandsAfterTheTableIsGone_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("back from the platform") << QStringLiteral("platform");
    QTest::newRow("opening a dropped table") << QStringLiteral("dropped");
}

void TestMainFormResilience::editingCommandsAfterTheTableIsGone()
{
    QFETCH(QString, how);
    if (how == QLatin1String("platform")) {
        form_->rebuildSystemsMenu();
    } else {
        db_->exec(QStringLiteral("DROP TABLE 商品"));
        QAction* item = tableItem(QStringLiteral("商品"));
        QVERIFY(item);
        item->trigger();
        QCOMPARE(messenger_.shown.size(), 1);
        QCOMPARE(messenger_.shown.first().caption, QStringLiteral("错误   "));
        QVERIFY(messenger_.shown.first().text.contains(QStringLiteral("商品")));
    }
    QCOMPARE(form_->dataModel(), nullptr);
    QVERIFY(!editing_->editor()->isOpen());

    messenger_.shown.clear();
    messenger_.answers = {Messenger::Answer::Ok, Messenger::Answer::Ok};
    for (const char* p : {"编辑/增加", "编辑/修改", "编辑/复制记录", "编辑/删除", "编辑/全部删除", "tool/插入",
                          "编辑/写入"})
        act(p)->trigger();
    QCOMPARE(editing_->editor()->state(), RecordEditor::State::Browse);
    QCOMPARE(count(QStringLiteral("客户")), 3);
    QVERIFY(messenger_.shown.isEmpty());
}

// A record being edited when another table is chosen is written to its own table first.
void TestMainFormResilience::pendingEditIsWrittenBeforeAnotherTableOpens()
{
    act("编辑/修改")->trigger();
    QCOMPARE(editing_->editor()->state(), RecordEditor::State::Edit);
    editing_->page()->setValue(1, QStringLiteral("改过的名称"));
    tableItem(QStringLiteral("员工"))->trigger();
    QCOMPARE(form_->currentTable(), QStringLiteral("员工"));
    QCOMPARE(editing_->editor()->table(), QStringLiteral("员工"));
    QCOMPARE(db_->scalar(QStringLiteral("SELECT 名称 FROM 客户 WHERE 编号='KH001'")).toString(),
             QStringLiteral("改过的名称"));
}

// The table's stored sort order is read from the settings file: words after a field
// name other than a direction never reach the statement.
void TestMainFormResilience::storedSortOrderCarriesOnlyNamesAndDirections()
{
    Folders::dataIni().writeString(QStringLiteral("OrderField"), QStringLiteral("客户"),
                                   QStringLiteral("名称 desc LIMIT 1, 编号 OR 1"));
    form_->openTableItem(QStringLiteral("客户"));
    form_->enterQuerySystem();
    QCOMPARE(form_->orderText(), QStringLiteral("名称 DESC,编号"));
    QVERIFY(messenger_.shown.isEmpty());
    QCOMPARE(form_->dataModel()->rowCount(), 3);
}

// The table written back at close is the last one that opened, so a table that is gone
// does not make the next start fail.
void TestMainFormResilience::aTableThatFailedToOpenIsNotRememberedForTheNextStart()
{
    db_->exec(QStringLiteral("DROP TABLE 商品"));
    tableItem(QStringLiteral("商品"))->trigger();
    QCOMPARE(messenger_.shown.size(), 1);
    QVERIFY(form_->close());
    QCOMPARE(Folders::dataIni().readString(QStringLiteral("Form"), QStringLiteral("TableName")),
             QStringLiteral("客户"));
}

QTEST_MAIN(TestMainFormResilience)
#include "tst_mainformresilience.moc"
