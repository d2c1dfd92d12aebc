/*
 * Builds the summary-report dialog: menus that edit the header and footer texts and the fonts in
 * print_, a toolbar, a SummaryPanel with an extra 分组汇总 choice, and a FooterGrid below. run builds
 * one statement from the panel's table, the checked group and summary columns, the aggregate and
 * the condition, and shows it in the grid with footer columns. The grid's statement is the shared
 * state: document, printing and export all do nothing while it is empty. Preview and printing
 * render the grid through gridDocument with print_, and export runs the statement again through
 * ResultFile.
 */
#include "runtime/statistics/TSumRepForm.h"

#include "controls/Messenger.h"
#include "core/db/Database.h"
#include "core/grid/TableWindowModel.h"
#include "core/statistics/ResultFile.h"
#include "runtime/reports/PagePreview.h"
#include "runtime/statistics/StatisticsWidgets.h"
#include "runtime/statistics/SummaryPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPrinter>
#include <QPrintDialog>
#include <QToolBar>
#include <QVBoxLayout>

namespace kesto {

TSumRepForm::TSumRepForm(Database& db, const QString& system, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(QStringLiteral("TSumRepForm"));
    setWindowTitle(QStringLiteral("数据汇总报表"));
    resize(820, 560);
    print_.headerFont = QFont(QStringLiteral("宋体"), 12);
    print_.footerFont = QFont(QStringLiteral("宋体"), 9);
    auto* layout = new QVBoxLayout(this);
    auto* menus = new QMenuBar(this);
    QMenu* file = menus->addMenu(QStringLiteral("文件"));
    file->addAction(QStringLiteral("退出"), this, &QDialog::close);
    QMenu* titles = menus->addMenu(QStringLiteral("报表标题"));
    const char* places[] = {"中央", "左侧", "右侧"};
    for (bool header : {true, false}) {
        QMenu* m = titles->addMenu(header ? QStringLiteral("页头") : QStringLiteral("页脚"));
        for (int i = 0; i < 3; ++i)
            m->addAction(QString::fromUtf8(places[i]), this, [this, header, i] { editText(header, i); });
    }
    QMenu* fonts = menus->addMenu(QStringLiteral("报表字体"));
    fonts->addAction(QStringLiteral("标题字体"), this, [this] { chooseFont(print_.headerFont); });
    // Only the family of the content font is kept, so the dialog starts from that family, and any
    // size or style chosen is dropped.
    fonts->addAction(QStringLiteral("内容字体"), this, [this] {
        QFont f(print_.contentFamily);
        chooseFont(f);
        print_.contentFamily = f.family();
    });
    fonts->addAction(QStringLiteral("脚注字体"), this, [this] { chooseFont(print_.footerFont); });
    layout->setMenuBar(menus);

    auto* bar = new QToolBar(this);
    bar->addAction(QStringLiteral("开始汇总"), this, [this] { run(); });
    bar->addAction(QStringLiteral("打印预览"), this, [this] { preview(); });
    bar->addAction(QStringLiteral("打印"), this, [this] { printNow(); });
    bar->addAction(QStringLiteral("导出"), this, [this] { exportResult(); });
    bar->addAction(QStringLiteral("退出"), this, &QDialog::close);
    layout->addWidget(bar);

    panel_ = new SummaryPanel(db, system, this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("分组汇总"), this));
    grouping_ = new QComboBox(this);
    grouping_->setObjectName(QStringLiteral("groupingBox"));
    grouping_->addItems({QStringLiteral("是"), QStringLiteral("否")});
    row->addWidget(grouping_);
    row->addStretch();
    panel_->extra()->addLayout(row);
    layout->addWidget(panel_);
    grid_ = new FooterGrid(db, this);
    layout->addWidget(grid_, 1);
}

void TSumRepForm::run()
{
    panel_->hideLists();
    // Index 0 is "是", which means grouped.
    const bool grouped = grouping_->currentIndex() == 0;
    const QStringList groups = panel_->groups()->checkedItems();
    const QStringList fields = panel_->sums()->checkedItems();
    // An ungrouped run needs only a table; a grouped run also needs at least one group column and
    // one summary column. Otherwise the method returns without a message.
    if (panel_->table().isEmpty() || (grouped && (groups.isEmpty() || fields.isEmpty())))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const auto aggregate = panel_->aggregate();
        const QString sql = SummaryStatement::summary(db_.dialect(), panel_->table(), groups, fields, aggregate, grouped,
                                                      panel_->condition());
        // Ungrouped, the result columns are the panel's column names. Grouped, they are the group
        // columns, then one result name per summary field, or a single name built from an empty
        // field when counting. For example, groups {部门} with fields {a, b} under Sum give 部门,
        // resultName(a), resultName(b).
        QStringList resultColumns = panel_->columns().names;
        if (grouped) {
            resultColumns = groups;
            for (const QString& f : aggregate == SummaryStatement::Aggregate::Count ? QStringList{QString()} : fields)
                resultColumns << SummaryStatement::resultName(f, aggregate);
        }
        grid_->show(sql, SummaryStatement::footerColumns(resultColumns, fields, aggregate, grouped));
    } catch (const Error& e) {
        QApplication::restoreOverrideCursor();
        // Clearing the grid on failure empties its statement, so preview, printing and export then
        // do nothing.
        grid_->clear();
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
        return;
    }
    QApplication::restoreOverrideCursor();
}

std::shared_ptr<report::PagedDocument> TSumRepForm::document()
{
    if (grid_->statement().isEmpty())
        return nullptr;
    return gridDocument(db_, *grid_, print_);
}

void TSumRepForm::preview()
{
    auto doc = document();
    if (!doc)
        return;
    PagePreview preview(doc, QStringLiteral("打印预览"), this);
    preview.exec();
}

void TSumRepForm::printNow()
{
    auto doc = document();
    if (!doc)
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        const int n = doc->pageCount();
        // All pages, 1 to n, are printed, and only when the document has at least one page.
        if (n > 0)
            printDocument(*doc, printer, 1, n);
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
    }
}

bool TSumRepForm::exportTo(const QString& path)
{
    if (grid_->statement().isEmpty())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The export takes the column names from the grid's model and runs the grid's statement
        // again.
        ResultFile::writeQuery(db_, path, QStringLiteral("数据报表"), grid_->model()->columnNames(), grid_->statement());
    } catch (const Error& e) {
        QApplication::restoreOverrideCursor();
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
        return false;
    }
    QApplication::restoreOverrideCursor();
    return true;
}

void TSumRepForm::exportResult()
{
    if (grid_->statement().isEmpty())
        return;
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出"), QStringLiteral("数据报表.xlsx"),
                                                      QStringLiteral("Excel工作簿 (*.xlsx);;Word文档 (*.docx)"));
    // The path is used as chosen, and the file is opened only after a successful write.
    if (!path.isEmpty() && exportTo(path))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TSumRepForm::editText(bool header, int place)
{
    report::ThreeTexts& t = header ? print_.header : print_.footer;
    // The place indices follow the menu order: 0 for 中央 (centre), 1 for 左侧 (left), 2 for 右侧
    // (right).
    QString& target = place == 0 ? t.centre : place == 1 ? t.left : t.right;
    const QString text = inputText(this, target);
    // An empty answer leaves the previous text in place.
    if (!text.isEmpty())
        target = text;
}

void TSumRepForm::chooseFont(QFont& font)
{
    bool ok = false;
    // The font passed in changes only when the dialog is accepted.
    const QFont chosen = QFontDialog::getFont(&ok, font, this);
    if (ok)
        font = chosen;
}

} // namespace kesto
