/*
 * Qt Test cases that drive the form designer window, TBuildForm, against a demo system built fresh
 * for each test in a temporary folder. init creates the folder, database connection, recording
 * messenger and an all-rights administrator; cleanup releases them in reverse order so no file,
 * ini entry or logon reaches the next case. Each test picks a table with useTable, places elements
 * on the design, binds fields, and then checks save, open and property edits. The checks read the
 * messenger's last warning, the template file written to disk and the data ini's Form section. The
 * last case logs on the demo clerk to check that designing is limited to that user's tables and
 * that saving is refused.
 */
#include "controls/Messenger.h"
#include "core/auth/UserRights.h"
#include "core/config/Folders.h"
#include "core/workspace/CatalogueMenu.h"
#include "core/db/Database.h"
#include "core/setup/DemoSystem.h"
#include "support/DemoDay.h"
#include "core/setup/SystemSetup.h"
#include "formdesigner/FormDialogs.h"
#include "formdesigner/FormSurface.h"
#include "formdesigner/TBuildForm.h"
#include "formdesigner/template/FormTemplateFile.h"
#include "runtime/forms/CustomScreens.h"
#include "runtime/forms/DemoScreen.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace kesto;
using namespace kesto::form;

namespace {

// Shorthand that turns each UTF-8 literal into a QString, so the Chinese table, field and message
// texts compare as written.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

class TestFormDesigner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void aTableFillsTheFieldListsAndWritesTheAssignment();
    void placingBindingAndSavingARoundTrip();
    void saveAsksForATableAndRefusesUnboundBoxes();
    void newAndOpenWithTheirMessages();
    void propertyRowsApplyAndRefuse();
    void moveAllAndPageSize();
    void demoScreenAndScreenshot();
    void aClerkDesignsOnlyTheirTablesAndCannotSave();

private:
    // Holds the demo system. Its destruction deletes the folder, so cleanup resets it last, after
    // everything that reads files inside it.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Database> db_;
    // Installed as the global messenger in init. It records the last text and caption shown, and
    // hands out the queued answers in inputs when the form asks for a value.
    RecordingMessenger messenger_;
    std::unique_ptr<TBuildForm> form_;
};

void TestFormDesigner::init()
{
    // A new temporary folder for each test, so templates and ini entries saved by one case are
    // never seen by another.
    dir_ = std::make_unique<QTemporaryDir>();
    makeDemoSystem(dir_->path(), u("admin"), u("pw"), kesto::test::demoDay());
    // Points the program folder at the demo, so Folders::dataIni, templatePath and the runtime
    // screen lookup all resolve inside the temporary folder.
    Folders::setProgramFolder(dir_->path());
    db_ = connectSystemDatabase();
    // Reassigning clears the texts and inputs recorded during the previous test.
    messenger_ = RecordingMessenger();
    Messenger::install(&messenger_);
    CurrentUser::instance() = CurrentUser{u("admin"), UserRights::all(), true};
    // The form receives a raw pointer to the database, so db_ must outlive it; cleanup resets
    // form_ before db_ for that reason.
    form_ = std::make_unique<TBuildForm>(db_.get());
}

void TestFormDesigner::cleanup()
{
    // The form goes first because it holds db_ by raw pointer; the messenger is uninstalled before
    // messenger_ can be reassigned by the next init.
    form_.reset();
    Messenger::install(nullptr);
    CurrentUser::instance() = CurrentUser();
    db_.reset();
    dir_.reset();
}

void TestFormDesigner::aTableFillsTheFieldListsAndWritesTheAssignment()
{
    // With these flags the form name is the table name followed by m, as the next two checks show.
    QVERIFY(form_->useTable(u("员工"), {false, true}));
    QCOMPARE(form_->windowTitle(), u("界面设计器\\员工"));
    QCOMPARE(form_->formName(), u("员工m"));
    // Every user's screen follows the assignment: it is written on save, not on a choice.
    QCOMPARE(Folders::dataIni().readString(u("Form"), u("员工m")), QString());
    FormDesign& d = form_->design();
    // The placed Memo becomes the selection, so bindField applies to it: 姓名 is refused with the
    // warning below, while 简历 is accepted.
    d.place(ElementKind::Memo, QPoint(5, 5), QDateTime::currentDateTime());
    QVERIFY(!form_->bindField(u("姓名")));
    QCOMPARE(messenger_.lastText(), u("\"姓名\"字段不属于备注型"));
    QCOMPARE(messenger_.lastCaption(), u("警告!   "));
    QVERIFY(form_->bindField(u("简历")));
    // An Image placed at the same point becomes the new target: 简历 is now refused, and 照片 is
    // accepted.
    d.place(ElementKind::Image, QPoint(5, 5), QDateTime::currentDateTime());
    QVERIFY(!form_->bindField(u("简历")));
    QCOMPARE(messenger_.lastText(), u("\"简历\"字段不属于图象型"));
    QVERIFY(form_->bindField(u("照片")));
    QVERIFY(form_->save());
    // Saving writes only the key for the form name 员工m, whose value is the form name itself; the
    // plain table key stays empty.
    QCOMPARE(Folders::dataIni().readString(u("Form"), u("员工")), QString());
    QCOMPARE(Folders::dataIni().readString(u("Form"), u("员工m")), u("员工m"));
}

void TestFormDesigner::placingBindingAndSavingARoundTrip()
{
    form_->useTable(u("员工"), {true, false});
    form_->resize(900, 600);
    FormSurface* s = form_->surface();
    // Arming a tool and clicking places an Edit at the click point. As the first edit box it is
    // named 编辑框1, and it becomes selected.
    s->armTool(ElementKind::Edit);
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(40, 50));
    FormElement* e = form_->design().selected();
    QVERIFY(e);
    QCOMPARE(e->left, 40);
    QCOMPARE(e->name, u("编辑框1"));
    QVERIFY(form_->bindField(u("姓名")));
    QVERIFY(!e->text.isEmpty()); // the sample row's value
    // Dragging the box's right edge; the rubber band becomes the new size on release.
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(161, 60));
    QTest::mouseMove(s, QPoint(260, 60));
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(260, 60));
    QCOMPARE(form_->design().selected()->right, 260);
    QVERIFY(form_->save());
    // Reading the template back from disk checks the saved file rather than the in-memory design.
    const FormTemplate back = readFormTemplate(form_->templatePath(), u("员工"));
    QCOMPARE(back.list(ElementKind::Edit).size(), 1);
    QCOMPARE(back.list(ElementKind::Edit)[0].fieldName, u("姓名"));
    QCOMPARE(back.list(ElementKind::Edit)[0].right, 260);
    // The runtime finds it for the single-table view.
    QVERIFY(CustomScreens::screenFor(Folders::dataIni(), Folders::programFolder(), u("员工"), false));
}

void TestFormDesigner::saveAsksForATableAndRefusesUnboundBoxes()
{
    // No table: the table dialog comes first and nothing is saved.
    QTimer::singleShot(0, this, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            d->reject();
    });
    QVERIFY(!form_->save());
    QVERIFY(form_->table().isEmpty());
    form_->useTable(u("员工"), {true, false});
    form_->design().place(ElementKind::Image, QPoint(), QDateTime::currentDateTime());
    form_->design().place(ElementKind::Edit, QPoint(), QDateTime::currentDateTime());
    // Save refuses while an edit box has no bound field, and no template file is written.
    QVERIFY(!form_->save());
    QCOMPARE(messenger_.lastText(), u("编辑框1编辑框没有绑定字段"));
    QVERIFY(!QFile::exists(form_->templatePath()));
}

void TestFormDesigner::newAndOpenWithTheirMessages()
{
    form_->useTable(u("客户"), {true, false});
    // No template file exists yet for 客户, so openFile fails with the warning and caption checked
    // next.
    QVERIFY(!form_->openFile());
    QCOMPARE(messenger_.lastText(), u("没有此界面文件!  "));
    QCOMPARE(messenger_.lastCaption(), u("警告   "));
    FormElement& e = form_->design().place(ElementKind::Label, QPoint(3, 4), QDateTime::currentDateTime());
    e.text = u("客户卡");
    QVERIFY(form_->save());
    // This second label is added after the save, and openFile discards it by reloading the saved
    // design, which has one label. After the open, the window title is the template path.
    form_->design().place(ElementKind::Label, QPoint(30, 40), QDateTime::currentDateTime());
    QVERIFY(form_->openFile());
    QCOMPARE(form_->design().screen().list(ElementKind::Label).size(), 1);
    QCOMPARE(form_->windowTitle(), form_->templatePath());
}

void TestFormDesigner::propertyRowsApplyAndRefuse()
{
    form_->useTable(u("员工"), {true, false});
    form_->design().place(ElementKind::Edit, QPoint(10, 10), QDateTime::currentDateTime());
    form_->design().place(ElementKind::Edit, QPoint(10, 40), QDateTime::currentDateTime());
    // refresh rebuilds the property grid for the selected element, the second edit box, giving 12
    // rows with 名称 first.
    form_->refresh();
    QTableWidget* g = form_->properties();
    QCOMPARE(g->item(0, 0)->text(), u("名称"));
    QCOMPARE(g->rowCount(), 12);
    QVERIFY(form_->setProperty(u("左边距"), u("25")));
    // Changing the left edge keeps the width of 121, so right becomes 25 + 121 = 146; setting the
    // width to 80 then gives 25 + 80 = 105.
    QCOMPARE(form_->design().selected()->right, 25 + 121);
    QVERIFY(form_->setProperty(u("宽度"), u("80")));
    QCOMPARE(form_->design().selected()->right, 105);
    // Both names are refused, one because it is already taken and the other because of its form,
    // so the selected box keeps the name 编辑框2.
    QVERIFY(!form_->setProperty(u("名称"), u("编辑框1"))); // the other box's name
    QVERIFY(!form_->setProperty(u("名称"), u("a=b")));
    QCOMPARE(form_->design().selected()->name, u("编辑框2"));
    QVERIFY(form_->setProperty(u("锁定部件"), u("是")));
    QVERIFY(form_->design().selected()->locked);
}

void TestFormDesigner::moveAllAndPageSize()
{
    form_->design().place(ElementKind::Label, QPoint(10, 10), QDateTime::currentDateTime());
    // Every element is locked, yet the move below still shifts the label. The queued answers are
    // taken in order: the first call takes 15 and the second takes -3.
    form_->design().setAllLocked(true);
    messenger_.inputs = {u("15"), u("-3")};
    // Move by 15 along the axis chosen by 3: left goes from 10 to 25.
    form_->moveAllCommand(3);
    QCOMPARE(form_->design().screen().list(ElementKind::Label)[0].left, 25);
    form_->moveAllCommand(1); // not positive: nothing moves
    QCOMPARE(form_->design().screen().list(ElementKind::Label)[0].top, 10);

    // The page-size dialog starts at 620 by 430. Typing x leaves the width box empty, so the box
    // takes no letters.
    TPageSizeForm d(u("员工"), 620, 430);
    QTest::keyClicks(d.widthBox(), u("x"));
    QVERIFY(d.widthBox()->text().isEmpty());
    d.confirm(); // a box is empty: nothing returned
    QCOMPARE(d.result(), QSize());
    d.widthBox()->setText(u("800"));
    d.confirm();
    // Only the width was changed, so the height keeps its starting value of 430.
    QCOMPARE(d.result(), QSize(800, 430));
}

void TestFormDesigner::demoScreenAndScreenshot()
{
    // addDemoScreen writes a demo screen that screenFor then finds with one image. Opening it in
    // the designer shows no unbound box.
    addDemoScreen(Folders::programFolder());
    const auto screen = CustomScreens::screenFor(Folders::dataIni(), Folders::programFolder(), u("员工"), false);
    QVERIFY(screen);
    QCOMPARE(screen->list(ElementKind::Image).size(), 1);
    form_->useTable(u("员工"), {true, false});
    QVERIFY(form_->openFile());
    QCOMPARE(form_->design().unboundProblem(), QString());
    form_->design().select({ElementKind::Edit, 1});
    form_->refresh();
    // The screenshot is taken only when KESTO_SCREENSHOT_DIR is set; otherwise the test ends after
    // the checks above.
    const QString out = qEnvironmentVariable("KESTO_SCREENSHOT_DIR");
    if (out.isEmpty())
        return;
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    // A short wait lets the exposed window finish painting before it is grabbed.
    QTest::qWait(100);
    QVERIFY(form_->grab().save(out + u("/formdesigner.png")));
}

// The demo's clerk may query 人事管理 only: the designer offers its tables alone, shows
// no row of another table, and changes no one's screen.
void TestFormDesigner::aClerkDesignsOnlyTheirTablesAndCannotSave()
{
    UserRights query;
    query.query = true;
    query.sys = true;
    CurrentUser::instance() = CurrentUser{DemoClerk, query, true};

    // The picker is filled only with the systems the clerk may use, which is one, 人事管理. Choosing
    // any other system lists no tables.
    TSelFormTable picker(permittedSystems(Folders::dataIni(), *db_, CurrentUser::instance()));
    QCOMPARE(picker.systemBox()->count(), 1);
    QCOMPARE(picker.systemBox()->itemText(0), u("人事管理"));
    picker.chooseSystem(u("进销存管理")); // not offered: lists nothing
    QCOMPARE(picker.tableList()->count(), 0);

    // 客户 lies outside the clerk's systems, so useTable refuses it with a message naming the table
    // and leaves both the table and the field list empty.
    QVERIFY(!form_->useTable(u("客户"), {true, false}));
    QVERIFY(messenger_.lastText().contains(u("客户")));
    QVERIFY(form_->table().isEmpty());
    QVERIFY(form_->fieldList()->count() == 0);

    QVERIFY(form_->useTable(u("员工"), {true, false}));
    FormElement& e = form_->design().place(ElementKind::Label, QPoint(3, 4), QDateTime::currentDateTime());
    e.text = u("员工卡");
    // A clerk may design but not save: save fails with the administrator-only message, and neither
    // the template file nor the ini entry is written.
    QVERIFY(!form_->save());
    QVERIFY(messenger_.lastText().contains(u("只有管理员")));
    QVERIFY(!QFile::exists(form_->templatePath()));
    QCOMPARE(Folders::dataIni().readString(u("Form"), u("员工")), QString());
}

QTEST_MAIN(TestFormDesigner)
#include "tst_formdesigner.moc"
