/*
 * Tests custom entry screens. Each screen is a template written as a ".frm" file in the program
 * folder and assigned to a table under the "Form" key of the data ini; opening the table in entry
 * mode then shows a CustomPage, or else the standard page. init builds a fresh demo schema on a
 * PostgreSQL server, installs a recording messenger, makes an all-rights administrator current and
 * starts a main form, and cleanup undoes these in reverse order. The helpers at the top build
 * templates of labelled edit boxes, one row per field, with fixed sizes that the cases then check.
 */
#include "controls/Messenger.h"
#include "core/auth/UserRights.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/grid/TableWindowModel.h"
#include "formdesigner/template/FormTemplateFile.h"
#include "runtime/editing/MainFormEditing.h"
#include "runtime/editing/RecordEditor.h"
#include "runtime/editing/StandardPage.h"
#include "runtime/forms/CustomPage.h"
#include "runtime/forms/CustomScreens.h"
#include "runtime/forms/DemoScreen.h"
#include "runtime/forms/TUserCustForm.h"
#include "runtime/shell/MainMenus.h"
#include "runtime/shell/TMainForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include "support/DemoSystemOnBackend.h"

using namespace kesto;
using form::ElementKind;
using form::FormElement;
using form::FormTemplate;

namespace {

// Converts UTF-8 text, such as the Chinese table and field names, into a QString.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Every box is 150 wide; an edit is 22 high and any other kind 90. For example, an edit at top 20
// spans left 100 to 250 and top 20 to 42.
FormElement box(ElementKind kind, const QString& field, int top, int left = 100)
{
    FormElement e;
    e.kind = kind;
    e.name = field;
    e.fieldName = field;
    e.text = field;
    e.left = left;
    e.top = top;
    e.right = left + 150;
    e.bottom = top + (kind == ElementKind::Edit ? 22 : 90);
    return e;
}

// Labels fill the left column from 20 to 95 and start 3 below the row's top; for top 20 that gives
// 23 to 40.
FormElement label(const QString& text, int top)
{
    FormElement e;
    e.kind = ElementKind::Label;
    e.name = text;
    e.text = text;
    e.left = 20;
    e.top = top + 3;
    e.right = 95;
    e.bottom = top + 20;
    return e;
}

// A screen of labelled edit boxes, one per field, top to bottom.
FormTemplate screenOf(const QString& table, const QStringList& fields)
{
    FormTemplate t;
    t.tableName = table;
    t.color = WinColor{WinColor::SkyBlue};
    // Rows are 30 apart, so three fields sit at tops 20, 50 and 80.
    int top = 20;
    for (const QString& f : fields) {
        t.list(ElementKind::Label).append(label(f, top));
        t.list(ElementKind::Edit).append(box(ElementKind::Edit, f, top));
        top += 30;
    }
    return t;
}

} // namespace

// Each case runs between init and cleanup, so every case gets its own schema, form and messenger.
class TestCustomScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void missingOrUnsafeTemplateGivesTheStandardPage();
    void eachViewHasItsOwnAssignment();
    void recordsEnteredOnTheScreenRunTheRules();
    void enterMovesThroughTheEditBoxes();
    void aBoxOfAMissingFieldStaysEmptyAndNeverWrites();
    void labelsMemosPicturesAndALargeArea();
    void choiceDialogWritesTheSingleTableKeys();
    void theDemoStaffCard();

private:
    void assign(const QString& table, const QString& value, bool masterDetail = false);
    void save(const FormTemplate& t, const QString& name);
    void open(const QString& table, TableKind kind = TableKind::Plain);
    CustomPage* screen() const;
    QString stored(const QString& sql) { return db_->scalar(sql).toString(); }

    // schema_ receives the demo schema's name from makeDemoOnBackend so that cleanup can drop it.
    std::unique_ptr<QTemporaryDir> dir_;
    QString schema_;
    std::unique_ptr<Database> db_;
    RecordingMessenger messenger_;
    std::unique_ptr<TMainForm> form_;
    // Set in init; it gives the cases the current page and the record editor.
    MainFormEditing* editing_ = nullptr;
};

void TestCustomScreen::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    db_ = test::makeDemoOnBackend(dir_->path(), &schema_);
    // Without a configured server the case is skipped, and no other member is set up.
    if (!db_)
        QSKIP("no PostgreSQL server configured (KESTO_TEST_PG_HOST)");
    messenger_ = RecordingMessenger();
    Messenger::install(&messenger_);
    // The messenger and the current user are in place before the main form is built and started.
    CurrentUser::instance() = CurrentUser{QStringLiteral("admin"), UserRights::all(), true};
    form_ = std::make_unique<TMainForm>(*db_);
    form_->resize(1000, 700);
    editing_ = new MainFormEditing(*form_);
    form_->startUp();
}

void TestCustomScreen::cleanup()
{
    // The form goes first, while the messenger and the database it uses still exist. The schema is
    // dropped before the connection is closed.
    form_.reset();
    Messenger::install(nullptr);
    CurrentUser::instance() = CurrentUser();
    test::dropDemoSchema(db_.get(), schema_);
    schema_.clear();
    db_.reset();
    dir_.reset();
}

void TestCustomScreen::assign(const QString& table, const QString& value, bool masterDetail)
{
    // A master-detail view has its own key, the table name plus "m"; for example, 入库单 becomes
    // 入库单m.
    Folders::dataIni().writeString(u("Form"), masterDetail ? table + u("m") : table, value);
}

void TestCustomScreen::save(const FormTemplate& t, const QString& name)
{
    // The template goes into the program folder as name plus ".frm"; assign stores only that name.
    form::writeFormTemplate(t, Folders::programFolder() + name + u(".frm"));
}

void TestCustomScreen::open(const QString& table, TableKind kind)
{
    form_->openTable(table, kind);
    // The table is opened first and entry mode entered second, and a case's expectations about the
    // page hold only after both.
    form_->enterEntrySystem();
}

CustomPage* TestCustomScreen::screen() const
{
    // qobject_cast returns null whenever the current page is not a CustomPage, and the cases use
    // that null to mean "standard page".
    return qobject_cast<CustomPage*>(editing_->currentPage());
}

void TestCustomScreen::missingOrUnsafeTemplateGivesTheStandardPage()
{
    QAction* appearance = form_->menus().command(Cmd::AppearanceMenu);
    save(screenOf(u("员工"), {u("工号")}), u("员工"));
    // The file is found whatever the letter case of the stored name.
    save(screenOf(u("商品"), {u("编号")}), u("Goods"));
    const struct {
        const char* value;
        bool custom;
    } cases[] = {{"X", false}, {"../员工", false}, {"", false}, {"员工", true}, {"goods", true}};
    for (const auto& c : cases) {
        assign(u("员工"), u(c.value));
        open(u("员工"));
        QCOMPARE(screen() != nullptr, c.custom);
        QCOMPARE(form_->customScreen(), c.custom);
        // The appearance menu is visible only on the standard page.
        QCOMPARE(appearance->isVisible(), !c.custom);
        QCOMPARE(form_->pageControl()->widget(0), static_cast<QWidget*>(editing_->currentPage()));
    }
    // A file that places nothing (empty, another kind of file, cut off before its first
    // element) gives the standard page too, without a word.
    messenger_.shown.clear();
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {{"empty", ""}, {"garbage", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)}, {"cut", "[员工Fo"}};
    for (const auto& f : files) {
        QFile file(Folders::programFolder() + u(f.name) + u(".frm"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(f.bytes);
        file.close();
        assign(u("员工"), u(f.name));
        open(u("员工"));
        QVERIFY2(!screen(), f.name);
        QVERIFY(messenger_.shown.isEmpty());
    }
    // Past the element limit: refused with a message naming the file and the limit.
    FormTemplate huge = screenOf(u("员工"), {u("工号")});
    // screenOf already holds two elements, so the template has MaxElements + 2 elements. The
    // modulo keeps each label's top between 20 and 319.
    for (int i = 0; i < CustomScreens::MaxElements; ++i)
        huge.list(ElementKind::Label).append(label(u("L%1").arg(i), 20 + i % 300));
    save(huge, u("huge"));
    assign(u("员工"), u("huge"));
    open(u("员工"));
    QVERIFY(!screen());
    QCOMPARE(messenger_.shown.size(), 1);
    QVERIFY2(messenger_.lastText().contains(u("huge.frm")) && messenger_.lastText().contains(u("2000")),
             qPrintable(messenger_.lastText()));

    // Back to the standard page, which is built for the table again.
    assign(u("员工"), u(""));
    open(u("员工"));
    QCOMPARE(editing_->currentPage(), static_cast<RecordPage*>(editing_->page()));
    // The standard page is rebuilt with one box per field of the open table.
    QCOMPARE(editing_->page()->fieldCount(), form_->fields().count());
}

void TestCustomScreen::eachViewHasItsOwnAssignment()
{
    save(screenOf(u("入库单"), {u("单号"), u("供应商")}), u("入库单"));
    assign(u("入库单"), u("入库单"));
    // The plain view is assigned but the master-detail view is not, so only the plain view shows
    // the screen at first.
    assign(u("入库单"), u(""), true);
    open(u("入库单"), TableKind::MasterDetail);
    QVERIFY(!screen());
    open(u("入库单"));
    QVERIFY(screen());
    assign(u("入库单"), u("入库单"), true);
    open(u("入库单"), TableKind::MasterDetail);
    QVERIFY(screen());
    QCOMPARE(screen()->editBoxes().size(), 2);
}

void TestCustomScreen::recordsEnteredOnTheScreenRunTheRules()
{
    // An automatic number fills the new record's box.
    save(screenOf(u("入库单"), {u("单号"), u("日期"), u("供应商")}), u("入库单"));
    assign(u("入库单"), u("入库单"));
    open(u("入库单"));
    QVERIFY(screen());
    RecordEditor* editor = editing_->editor();
    // Appending runs the table's automatic numbering, which fills the first box with a number
    // starting "RK".
    QVERIFY(editor->append());
    auto* number = qobject_cast<QLineEdit*>(screen()->editBoxes().at(0));
    QVERIFY(number);
    QVERIFY2(number->text().startsWith(u("RK")), qPrintable(number->text()));
    // The boxes are typed out of order, and a date written without a leading zero is stored
    // zero-padded.
    QTest::keyClicks(screen()->editBoxes().at(2), u("NewSupplier"));
    QTest::keyClicks(screen()->editBoxes().at(1), u("2026-12-9"));
    QVERIFY(editor->post());
    QCOMPARE(stored(u("SELECT 日期 FROM 入库单 WHERE 供应商='NewSupplier'")).left(10), u("2026-12-09"));
    const QString orderNumber = number->text();
    QCOMPARE(stored(u("SELECT 单号 FROM 入库单 WHERE 供应商='NewSupplier'")), orderNumber);

    // An addition update moves the stock of the goods the line names.
    save(screenOf(u("入库明细"), {u("单号"), u("商品编号"), u("数量"), u("单价")}), u("入库明细"));
    assign(u("入库明细"), u("入库明细"));
    open(u("入库明细"));
    QVERIFY(screen());
    editor = editing_->editor();
    QVERIFY(editor->append());
    const QStringList typed{orderNumber, u("SP003"), u("5"), u("12.8")};
    for (int i = 0; i < typed.size(); ++i)
        QTest::keyClicks(screen()->editBoxes().at(i), typed.at(i));
    QVERIFY(editor->post());
    // Posting the detail line adds its quantity of 5 to the goods' stock, so 85.0 is the demo's
    // stock of SP003 plus 5.
    QCOMPARE(stored(u("SELECT 库存数量 FROM 商品 WHERE 编号='SP003'")).toDouble(), 85.0);
    QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.lastText()));
}

void TestCustomScreen::enterMovesThroughTheEditBoxes()
{
    save(screenOf(u("客户"), {u("名称"), u("电话"), u("地址")}), u("客户"));
    assign(u("客户"), u("客户"));
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    open(u("客户"));
    QApplication::setActiveWindow(form_.get());
    // Focus moves need an active window, so a display that cannot activate one skips the case.
    if (!QTest::qWaitForWindowActive(form_.get()))
        QSKIP("this display does not activate windows");
    const QList<QWidget*> boxes = screen()->editBoxes();
    boxes.at(1)->setFocus();
    QTRY_VERIFY(boxes.at(1)->hasFocus());
    QTest::keyClick(boxes.at(1), Qt::Key_Return);
    QTRY_VERIFY(boxes.at(2)->hasFocus());
    QTest::keyClick(boxes.at(2), Qt::Key_Return);
    // Posted events are sent first so that a queued focus move would already have happened before
    // the check.
    QCoreApplication::sendPostedEvents(); // a focus move would be queued
    QVERIFY(boxes.at(2)->hasFocus()); // the last box keeps it
}

void TestCustomScreen::aBoxOfAMissingFieldStaysEmptyAndNeverWrites()
{
    FormTemplate t = screenOf(u("客户"), {u("名称"), u("没有的字段")});
    // Stored inside out: shown with its size all the same.
    std::swap(t.list(ElementKind::Edit)[1].left, t.list(ElementKind::Edit)[1].right);
    save(t, u("客户"));
    assign(u("客户"), u("客户"));
    open(u("客户"));
    // The second box names a field the table lacks: it is read-only and empty, typing into it
    // changes nothing, and the editor stays in Browse.
    auto* dead = qobject_cast<QLineEdit*>(screen()->editBoxes().at(1));
    QVERIFY(dead);
    QVERIFY(dead->isReadOnly());
    QVERIFY(dead->text().isEmpty());
    QCOMPARE(dead->width(), 150);
    QTest::keyClicks(dead, u("abc"));
    QVERIFY(dead->text().isEmpty());
    QVERIFY(!screen()->isModified());
    QCOMPARE(editing_->editor()->state(), RecordEditor::State::Browse);
}

void TestCustomScreen::labelsMemosPicturesAndALargeArea()
{
    FormTemplate t = screenOf(u("员工"), {u("工号"), u("性别"), u("出生日期")});
    // The 2000 by 1500 area is larger than the 1000 by 700 form, so the scroll area gets a
    // horizontal range.
    t.width = 2000;
    t.height = 1500;
    // Alignment 2 shows up as right alignment on the first label.
    t.list(ElementKind::Label)[0].alignment = 2;
    t.list(ElementKind::Memo).append(box(ElementKind::Memo, u("简历"), 120));
    t.list(ElementKind::Image).append(box(ElementKind::Image, u("照片"), 120, 300));
    save(t, u("员工"));
    assign(u("员工"), u("员工"));
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    open(u("员工"));
    CustomPage* s = screen();
    QVERIFY(s);
    QCOMPARE(s->panel()->size(), QSize(2000, 1500));
    QVERIFY(s->horizontalScrollBar()->maximum() > 0);
    QVERIFY(s->labels().at(0)->alignment() & Qt::AlignRight);
    // The 性别 box is shown as a combo box, not a line edit.
    QVERIFY(qobject_cast<QComboBox*>(s->editBoxes().at(1))); // a drop-down style
    QCOMPARE(s->memoBoxes().at(0)->toolTip(), u("双击放大显示"));
    QCOMPARE(s->pictureBoxes().at(0)->toolTip(), u("双击放大显示"));
    QCOMPARE(s->pictureField(), form_->fields().indexOf(u("照片")));
    // The memo shows the current record's text and writes what is typed into it.
    QString resume = stored(u("SELECT 简历 FROM 员工 WHERE 工号='") + qobject_cast<QLineEdit*>(s->editBoxes().at(0))->text() + u("'"));
    QVERIFY(!resume.isEmpty());
    // The stored text uses CRLF line breaks, and the memo shows it with LF only.
    QCOMPARE(s->memoBoxes().at(0)->toPlainText(), resume.replace(u("\r\n"), u("\n")));
    QVERIFY(!s->isModified());
    s->memoBoxes().at(0)->setPlainText(u("新的简历"));
    QVERIFY(editing_->editor()->post());
    QCOMPARE(stored(u("SELECT COUNT(*) FROM 员工 WHERE 简历='新的简历'")), u("1"));

    const QString out = qEnvironmentVariable("KESTO_SCREENSHOT_DIR");
    // A screenshot is saved only when KESTO_SCREENSHOT_DIR is set.
    if (!out.isEmpty())
        QVERIFY(form_->grab().save(out + u("/customscreen.png")));
}

void TestCustomScreen::choiceDialogWritesTheSingleTableKeys()
{
    save(screenOf(u("员工"), {u("工号")}), u("员工"));
    // The system name is the first entry of the SysName section, and its table list is read from
    // the section named after it plus "Table".
    const QString system = Folders::dataIni().readSection(u("SysName")).value(0);
    const QStringList tables = Folders::dataIni().readSection(system + u("Table"));
    QVERIFY(tables.contains(u("员工")));
    // Every table is assigned first, so the dialog's work of clearing assignments shows in the
    // checks below.
    for (const QString& t : tables)
        assign(t, t);
    assign(u("员工"), u("员工"), true);

    TUserCustForm d;
    d.refill();
    d.chooseSystem(system);
    QCOMPARE(d.tableList()->count(), tables.size());
    const int staff = tables.indexOf(u("员工"));
    const int other = staff == 0 ? 1 : 0;
    d.tableList()->item(staff)->setCheckState(Qt::Checked);
    d.tableList()->item(other)->setCheckState(Qt::Checked); // no template file
    // The other table has no template file. After OK it is unchecked again and its assignment
    // cleared, and so is every table that was not checked.
    d.okButton()->click();
    QCOMPARE(messenger_.lastText(), u("设置完毕！  "));
    QCOMPARE(messenger_.lastCaption(), u("警告  "));
    // A result of 0 means the dialog did not close after the message.
    QCOMPARE(d.result(), 0); // the dialog stays open
    QCOMPARE(Folders::dataIni().readString(u("Form"), u("员工")), u("员工"));
    QCOMPARE(d.tableList()->item(other)->checkState(), Qt::Unchecked);
    for (const QString& t : tables)
        if (t != u("员工"))
            QCOMPARE(Folders::dataIni().readString(u("Form"), t), QString());
    // The master-detail key is the designer's own.
    QCOMPARE(Folders::dataIni().readString(u("Form"), u("员工m")), u("员工"));
}

void TestCustomScreen::theDemoStaffCard()
{
    // addDemoScreen writes the demo's staff card into the program folder; the checks below expect
    // 8 edit boxes, one picture box and a memo that shows text.
    addDemoScreen(Folders::programFolder());
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    open(u("员工"));
    CustomPage* s = screen();
    QVERIFY(s);
    QCOMPARE(s->editBoxes().size(), 8);
    QCOMPARE(s->pictureBoxes().size(), 1);
    QVERIFY(s->memoBoxes().at(0)->toPlainText().size() > 0);
    const QString out = qEnvironmentVariable("KESTO_SCREENSHOT_DIR");
    if (!out.isEmpty()) {
        // The short wait gives the window time to paint before it is grabbed.
        QTest::qWait(100);
        QVERIFY(form_->grab().save(out + u("/staffcard.png")));
    }
}

// Generates the main function that runs every private slot of TestCustomScreen, with init and
// cleanup around each one.
QTEST_MAIN(TestCustomScreen)
#include "tst_customscreen.moc"
