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
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "support/MainFormSession.h"

using namespace kesto;

class TestMainFormEditing : public QObject, protected test::MainFormSession {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void pageFollowsTheOpenTable();
    void toolButtonsEditTheTable();
    void appearanceGoesIntoTheWindowSettings();
    void screenshot();

private:
    QAction* act(const char* path) { return form_->menus().action(QString::fromUtf8(path)); }

};

void TestMainFormEditing::init()
{
    startSession();
}

void TestMainFormEditing::cleanup()
{
    endSession();
}

void TestMainFormEditing::pageFollowsTheOpenTable()
{
    // In a master-detail view the first tab holds the page above the related grids.
    QWidget* first = form_->pageControl()->widget(0);
    QVERIFY(first == editing_->page() || first->isAncestorOf(editing_->page()));
    form_->openTableItem(QStringLiteral("客户"));
    form_->enterEntrySystem();
    QCOMPARE(editing_->page()->fieldCount(), 6);
    QVERIFY(editing_->page()->entryMode());
    QCOMPARE(editing_->editor()->table(), QStringLiteral("客户"));
    QCOMPARE(editing_->page()->value(0).toString(), QStringLiteral("KH001"));
    form_->moveNext();
    QCOMPARE(editing_->page()->value(0).toString(), QStringLiteral("KH002"));
    form_->enterQuerySystem();
    QVERIFY(!editing_->page()->entryMode());
}

void TestMainFormEditing::toolButtonsEditTheTable()
{
    form_->openTableItem(QStringLiteral("客户"));
    form_->enterEntrySystem();
    act("tool/增加")->trigger();
    QCOMPARE(editing_->editor()->state(), RecordEditor::State::Append);
    QVERIFY(act("tool/写入")->isEnabled());
    editing_->page()->setValue(0, QStringLiteral("KH004"));
    editing_->page()->setValue(1, QStringLiteral("新客户"));
    act("tool/写入")->trigger();
    QCOMPARE(editing_->editor()->state(), RecordEditor::State::Browse);
    QVERIFY(!act("tool/写入")->isEnabled());
    QCOMPARE(db_->scalar(QStringLiteral("SELECT 名称 FROM 客户 WHERE 编号='KH004'")).toString(), QStringLiteral("新客户"));
    QCOMPARE(form_->statusText(1), QStringLiteral("当前数据库记录总数为4个！   "));
    QCOMPARE(form_->currentRow(), 3);

    messenger_.answers = {Messenger::Answer::Ok};
    act("tool/删除")->trigger();
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM 客户")).toInt(), 3);
}

void TestMainFormEditing::appearanceGoesIntoTheWindowSettings()
{
    form_->openTableItem(QStringLiteral("客户"));
    form_->enterEntrySystem();
    messenger_.inputs = {QStringLiteral("88")};
    act("界面调整/标题栏/标题栏宽度")->trigger();
    QCOMPARE(editing_->page()->label(0)->width(), 88);
    QCOMPARE(form_->settings().labelWidth, 88);
}

// Saves the main window with the page when KESTO_SCREENSHOT_DIR names a folder.
void TestMainFormEditing::screenshot()
{
    const QString out = qEnvironmentVariable("KESTO_SCREENSHOT_DIR");
    if (out.isEmpty())
        QSKIP("KESTO_SCREENSHOT_DIR not set");
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    form_->openTableItem(QStringLiteral("员工"));
    form_->enterEntrySystem();
    QTest::qWait(100);
    QVERIFY(form_->grab().save(out + QStringLiteral("/mainform-staff.png")));
}

QTEST_MAIN(TestMainFormEditing)
#include "tst_mainformediting.moc"
