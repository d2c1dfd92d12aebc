// "打印预览": pages generated once into a private folder that goes with the window, the
// caption, page moves and zooms, and an error that leaves an empty preview.

#include "controls/Messenger.h"
#include "core/db/Database.h"
#include "reportdesigner/template/TemplateFile.h"
#include "runtime/reports/TPrintReporForm.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace kesto;

class TestPrintPreview : public QObject {
    Q_OBJECT
private slots:
    void init();
    void movesBetweenPagesAndRemovesThemOnClose();
    void zoomsFitTheView();
    void anErrorLeavesAnEmptyPreview();

private:
    // A template of `rows` detail bands per page over a table of ten rows.
    QString writeTemplate(const QString& table, int rowsPerPage);
    QString caption(int pages, int page) const
    {
        return QStringLiteral("打印预览，共%1页，现在是%2页").arg(pages).arg(page);
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Database> db_;
    RecordingMessenger messages_;
};

void TestPrintPreview::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    ConnectionSettings s;
    s.sqliteFile = dir_->filePath(QStringLiteral("SysDB.db"));
    s.createIfMissing = true;
    db_ = Database::open(s);
    db_->exec(QStringLiteral("CREATE TABLE 单据 (编号 VARCHAR(10))"));
    for (int i = 0; i < 10; ++i)
        db_->insertRow(QStringLiteral("单据"), {QStringLiteral("编号")}, {QString::number(i)});
    messages_.shown.clear();
}

QString TestPrintPreview::writeTemplate(const QString& table, int rowsPerPage)
{
    report::ReportTemplate t;
    t.tableName = table;
    t.page.topMargin = t.page.bottomMargin = 0;
    t.page.height = rowsPerPage * 20 + 5;
    report::ReportBand& detail = t.fixedBand(report::BandKind::Detail);
    detail.present = true;
    detail.height = 20;
    const QString path = dir_->filePath(QStringLiteral("单据.prn"));
    report::writeTemplateFile(t, path);
    return path;
}

void TestPrintPreview::movesBetweenPagesAndRemovesThemOnClose()
{
    ScopedMessenger installed(&messages_);
    auto form = std::make_unique<TPrintReporForm>(*db_, writeTemplate(QStringLiteral("单据"), 4), report::ReportSource{},
                                                  dir_->path());
    form->show();
    QCOMPARE(form->pageCount(), 3);
    QCOMPARE(form->windowTitle(), caption(3, 1));
    const QString folder = form->pageFolder();
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3);
    QVERIFY(!folder.startsWith(dir_->path()));

    form->priorPage();
    QCOMPARE(form->currentPage(), 1);
    form->nextPage();
    form->nextPage();
    QCOMPARE(form->windowTitle(), caption(3, 3));
    form->nextPage();
    QCOMPARE(form->currentPage(), 3);
    form->firstPage();
    QCOMPARE(form->currentPage(), 1);
    form->lastPage();
    QCOMPARE(form->currentPage(), 3);
    form->generate(); // once only
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3);

    form.reset();
    QVERIFY(!QDir(folder).exists());
    QVERIFY(messages_.shown.isEmpty());
}

void TestPrintPreview::zoomsFitTheView()
{
    ScopedMessenger installed(&messages_);
    TPrintReporForm form(*db_, writeTemplate(QStringLiteral("单据"), 4), report::ReportSource{}, dir_->path());
    form.resize(900, 700);
    form.show();
    form.setZoom(150);
    QCOMPARE(form.zoom().zoom, 150);
    form.setZoom(3000);
    QCOMPARE(form.zoom().zoom, 150);
    form.fitWidth();
    QCOMPARE(form.zoom().mode, report::ZoomMode::FitWidth);
    const int wide = form.zoom().zoom;
    form.resize(500, 700);
    QVERIFY(form.zoom().zoom < wide);
}

void TestPrintPreview::anErrorLeavesAnEmptyPreview()
{
    ScopedMessenger installed(&messages_);
    TPrintReporForm form(*db_, writeTemplate(QStringLiteral("无此表"), 4), report::ReportSource{}, dir_->path());
    form.show();
    QCOMPARE(form.pageCount(), 0);
    QCOMPARE(form.windowTitle(), caption(0, 0));
    QCOMPARE(messages_.shown.size(), 1);
    QVERIFY(messages_.lastText().contains(QStringLiteral("无此表")));
    form.nextPage();
    form.lastPage();
    QCOMPARE(form.currentPage(), 0);
    QVERIFY(QDir(form.pageFolder()).entryList(QDir::Files).isEmpty());
}

QTEST_MAIN(TestPrintPreview)
#include "tst_printpreview.moc"
