/*
 * Assembles the record dialog from a tool bar, a standard page and its own record editor, all
 * bound to the grid's model. The navigation buttons go through move(), which only accepts existing
 * rows and lets the editor write a record being edited before it moves. The editing buttons call
 * the editor's commands directly. done() lets the editor finish editing first, so a failed write
 * keeps the dialog open.
 */
#include "runtime/editing/RecordWindow.h"

#include "core/config/Folders.h"
#include "core/grid/TableWindowModel.h"
#include "runtime/editing/RecordEditor.h"
#include "runtime/editing/StandardPage.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

namespace kesto {

RecordWindow::RecordWindow(Database& db, const QString& table, const TableFields& fields, TableWindowModel* model,
                           int row, bool fromTable, QWidget* parent, std::optional<AutoNumber> autoNumber)
    : QDialog(parent), model_(model)
{
    setWindowTitle(table);
    DataSettings settings = DataSettings::read(Folders::dataIni());
    // Only the top margin is forced; every other setting is kept as read from the data folder.
    settings.topMargin = FirstRowTop;

    bar_ = new QToolBar(this);
    page_ = new StandardPage(this);
    editor_ = new RecordEditor(db, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar_);
    layout->addWidget(page_, 1);

    bar_->addAction(QStringLiteral("开头"), this, [this] { move(0); });
    bar_->addAction(QStringLiteral("上一个"), this, [this] { move(std::max(0, currentRow() - 1)); });
    // On an empty model this gives -1, which move() rejects.
    bar_->addAction(QStringLiteral("下一个"), this, [this] { move(std::min(model_->rowCount() - 1, currentRow() + 1)); });
    bar_->addAction(QStringLiteral("结尾"), this, [this] { move(model_->rowCount() - 1); });
    if (fromTable) {
        bar_->addAction(QStringLiteral("插入"), editor_, &RecordEditor::insert);
        bar_->addAction(QStringLiteral("删除"), editor_, &RecordEditor::remove);
        bar_->addAction(QStringLiteral("修改"), editor_, &RecordEditor::edit);
        bar_->addAction(QStringLiteral("写入"), editor_, &RecordEditor::post);
        bar_->addAction(QStringLiteral("取消"), editor_, &RecordEditor::cancel);
    }
    bar_->addSeparator();
    bar_->addAction(QStringLiteral(" 退出 "), this, &QDialog::accept);

    page_->build(fields, settings);
    page_->setEntryMode(fromTable);
    editor_->setEntryMode(fromTable);
    editor_->open(table, fields, model, page_, autoNumber);
    connect(editor_, &RecordEditor::currentRowChanged, this, &RecordWindow::currentRowChanged);
    editor_->setCurrentRow(row);

    resize(560, 420);
    // Worked example: a left margin of 10 and a panel 500 wide give 510. That lies within 446 to
    // 658, so the dialog becomes 510 wide; outside that range it keeps 560.
    const int width = page_->settings().leftMargin + page_->panel()->width();
    if (width >= 446 && width <= 658)
        resize(width, height());
}

RecordWindow::~RecordWindow() = default;

QAction* RecordWindow::action(const QString& caption) const
{
    for (QAction* a : bar_->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

int RecordWindow::currentRow() const
{
    return editor_->currentRow();
}

void RecordWindow::move(int row)
{
    if (row >= 0 && row < model_->rowCount())
        editor_->setCurrentRow(row);
}

void RecordWindow::done(int result)
{
    // If the write fails, the dialog stays open with the record still being edited on the page.
    if (!editor_->finishEditing())
        return;
    QDialog::done(result);
}

void RecordWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The page lays its columns out again to fit the new size.
    page_->layoutPage();
}

} // namespace kesto
