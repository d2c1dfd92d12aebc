/*
 * Checks how the runtime reaches the report designer and how the designer picks its master table.
 * One test swaps the designer library's entry for fakeEntry, whose counters g_calls and g_window
 * record the call made from the Tools menu. Other tests drive the designer and its table picker
 * directly on the session's database. A design saved, reopened and saved unchanged must stay
 * byte-identical and then appear in the runtime's special reports menu. A clerk with query rights
 * only is kept to their own system and cannot save. Each test gets a fresh main-form session from
 * init and cleanup.
 */
#include "reportdesigner/TBuildReportForm.h"
#include "reportdesigner/TSelTableForm.h"
#include "reportdesigner/template/TemplateFile.h"
#include "runtime/shell/MainMenus.h"
#include "core/auth/UserRights.h"
#include "core/setup/DemoSystem.h"
#include "tests/support/MainFormSession.h"

#include <QAction>
#include <QComboBox>
#include <QLibrary>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>

using namespace kesto;

namespace {
// Calls the fake entry has had; the test sets it to 0 before triggering the menu item.
int g_calls = 0;
// The window handle passed on the last call.
quintptr g_window = 0;
void fakeEntry(quintptr window)
{
    ++g_calls;
    g_window = window;
}
} // namespace

// The runtime reaches the designer through its Tools menu; the designer picks its master
// table from the data folder's catalogue.
class TestDesignerLoading : public QObject, private test::MainFormSession {
    Q_OBJECT
private Q_SLOTS:
    void init() { startSession(); }
    void cleanup() { endSession(); }

    void theLibraryExportsItsEntry()
    {
        // The library is looked for next to the test executable.
        QLibrary lib(QCoreApplication::applicationDirPath() + QStringLiteral("/libkestop.so"));
        QVERIFY2(lib.load(), qPrintable(lib.errorString()));
        // The designer's entry must be an exported symbol of that library.
        QVERIFY(lib.resolve("ShowBuildReportForm"));
    }

    void theToolsMenuCallsTheDesignerWithTheWindow()
    {
        // The fake entry stands in for the library, so no designer window opens.
        form_->kestopLoader().useEntry(&fakeEntry);
        g_calls = 0;
        QAction* entry = nullptr;
        // The item is found by its caption inside the Tools menu.
        for (QAction* a : form_->menuBar()->actions())
            if (a->text() == QStringLiteral("工具") && a->menu())
                for (QAction* item : a->menu()->actions())
                    if (item->text() == QStringLiteral("报表设计器"))
                        entry = item;
        QVERIFY(entry);
        entry->trigger();
        QCOMPARE(g_calls, 1);
        // The designer is given the main window's native handle.
        QCOMPARE(g_window, quintptr(form_->winId()));
    }

    void aMissingLibraryIsReportedByName()
    {
        // The loader is pointed at the session's temporary folder, where no library exists.
        LibraryLoader loader(QStringLiteral("kestop"), QStringLiteral("ShowBuildReportForm"), dir_->path());
        QVERIFY(!loader.call(0));
        // The message names the file the loader looked for, built from the library's name.
        QCOMPARE(messenger_.lastText(), QStringLiteral("不能加载libkestop.so"));
    }

    // A report designed from nothing, saved, reopened and saved unchanged, and then listed
    // by the runtime for its master table.
    void aDesignedReportIsListedUnderSpecialReports()
    {
        const QString path = Folders::dataFolder() + QStringLiteral("入库汇总.prn");
        {
            // Each designer lives in its own block, so it is destroyed before the file is read or
            // opened again.
            report::TBuildReportForm designer(db_.get());
            // The choosers return fixed answers instead of opening dialogs.
            designer.setTableChooser([] { return std::pair{QStringLiteral("进销存管理"), QStringLiteral("入库单")}; });
            designer.setFileChooser([path](bool) { return path; });
            designer.newReport();
            // A band is made current before a tool is armed; releasing in the band places the
            // element, and bindField ties the text box to a field.
            designer.pickBand(4, false);
            designer.armTool(report::ElementKind::Text);
            designer.releaseInBand(4, {10, 2});
            designer.bindField(QStringLiteral("单号"));
            designer.pickBand(2, false);
            designer.armTool(report::ElementKind::Label);
            designer.releaseInBand(2, {300, 10});
            designer.save();
        }
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        saved.close();
        {
            report::TBuildReportForm designer(db_.get());
            QVERIFY(designer.openTemplateFile(path));
            QCOMPARE(designer.templ().elements.size(), 2);
            designer.save();
        }
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Reopened and saved without changes, the file must match the first save byte for byte.
        QCOMPARE(saved.readAll(), bytes);

        // Opening the master table makes the runtime list its reports; the menu entry is the file
        // name without its extension.
        form_->openTableItem(QStringLiteral("入库单"));
        QStringList listed;
        for (QAction* a : form_->menus().menu(QStringLiteral("特殊报表"))->actions())
            listed.append(a->text());
        QVERIFY2(listed.contains(QStringLiteral("入库汇总")), qPrintable(listed.join(QLatin1Char(','))));
    }

    // The demo's clerk may query 人事管理 only: the designer offers its tables alone, lists
    // no field of another table, takes no other table for a detail band, and changes no
    // report every user prints.
    void aClerkDesignsOnlyWithinTheirSystemsAndCannotSave()
    {
        // Query and sys rights only, with no entry right.
        UserRights query;
        query.query = true;
        query.sys = true;
        CurrentUser::instance() = CurrentUser{DemoClerk, query, true};
        report::TSelTableForm picker(*db_);
        // The picker offers the clerk exactly one system.
        QCOMPARE(picker.systemBox()->count(), 1);
        QCOMPARE(picker.systemBox()->itemText(0), QStringLiteral("人事管理"));

        const QString path = Folders::dataFolder() + QStringLiteral("员工卡.prn");
        report::TBuildReportForm designer(db_.get());
        designer.setTableChooser([] { return std::pair{QStringLiteral("人事管理"), QStringLiteral("员工")}; });
        designer.setFileChooser([path](bool) { return path; });
        designer.newReport();
        QVERIFY(!designer.fieldsOf(QStringLiteral("员工")).isEmpty());
        QVERIFY(designer.fieldsOf(QStringLiteral("客户")).isEmpty());
        designer.addDetailTable();
        // A table from another system is turned down for the detail band, and its table name stays
        // empty.
        designer.applyRow(QStringLiteral("从表数据表"), QStringLiteral("客户"));
        QCOMPARE(designer.templ().detailTables[0].tableName, QString());
        designer.applyRow(QStringLiteral("从表数据表"), QStringLiteral("员工"));
        QCOMPARE(designer.templ().detailTables[0].tableName, QStringLiteral("员工"));

        // Saving needs an administrator: the message says so, no file is written and no ini
        // section is added.
        designer.save();
        QVERIFY(messenger_.lastText().contains(QStringLiteral("只有管理员")));
        QVERIFY(!QFile::exists(path));
        QVERIFY(Folders::dataIni().readSection(QStringLiteral("员工Report")).isEmpty());
    }

    void theTablePickerReadsTheCatalogue()
    {
        report::TSelTableForm picker(*db_);
        QCOMPARE(picker.windowTitle(), QStringLiteral("选择数据库表"));
        QVERIFY(picker.systemBox()->count() > 0);
        // Confirming with no table selected takes nothing.
        picker.confirm(); // no table chosen: nothing taken
        QVERIFY(picker.table().isEmpty());
        // Choosing the system fills the table list, from which the table is then picked by exact
        // text.
        picker.systemBox()->setCurrentIndex(picker.systemBox()->findText(QStringLiteral("进销存管理")));
        const auto found = picker.tableList()->findItems(QStringLiteral("入库单"), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        picker.tableList()->setCurrentItem(found.first());
        picker.confirm();
        QCOMPARE(picker.system(), QStringLiteral("进销存管理"));
        QCOMPARE(picker.table(), QStringLiteral("入库单"));
        QCOMPARE(picker.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestDesignerLoading)
#include "tst_designerloading.moc"
