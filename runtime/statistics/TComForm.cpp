/*
 * Builds the general-statistics dialog: a pick grid that offers only the numeric fields, a
 * select-all box, and buttons that compute, clear, export or close. compute turns the picked
 * display names back into field positions through numeric_. It then runs one
 * GeneralStatistics::compute call with the stored from-clause and condition, and writes each
 * returned line into the grid row by row. table reads the grid back as text with the header row
 * first, and exportTo passes that to ResultFile. exportTable only picks the file name and
 * extension, and opens the file once it has been written.
 */
#include "runtime/statistics/TComForm.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/statistics/GeneralStatistics.h"
#include "core/statistics/ResultFile.h"
#include "runtime/statistics/PickGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kesto {

TComForm::TComForm(Database& db, QueryFields fields, QString from, QString condition, QWidget* parent)
    : QDialog(parent), db_(db), fields_(std::move(fields)), from_(std::move(from)), condition_(std::move(condition))
{
    setObjectName(QStringLiteral("TComForm"));
    setWindowTitle(QStringLiteral("一般统计"));
        auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("单击字段名列，从下拉框中选择字段"), this));
    top->addStretch();
    all_ = new QCheckBox(QStringLiteral("全选字段"), this);
    top->addWidget(all_);
    layout->addLayout(top);

    grid_ = new PickGrid(GeneralStatistics::headers(), 1, this);
    grid_->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: rgb(243,243,238); }"));
    // numeric_ holds positions into fields_ in the same order as the names offered to the grid, so
    // offered index i maps back to field position numeric_[i].
    numeric_ = GeneralStatistics::numericFields(fields_);
    QStringList names;
    for (int i : numeric_)
        names << fields_.displayNames.value(i);
    grid_->setOffered(names);
    grid_->setColumnWidth(0, 40);
    grid_->setColumnWidth(1, 120);
    layout->addWidget(grid_);

    auto* buttons = new QHBoxLayout;
    // Each button's clicked signal goes to the given lambda with this as context, so the
    // connection ends when the dialog is destroyed.
    auto button = [&](const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(QStringLiteral("统计"), [this] { compute(); });
    button(QStringLiteral("清空"), [this] { clearRows(); });
    button(QStringLiteral("导出到Word"), [this] { exportTable(true); });
    button(QStringLiteral("导出到Excel"), [this] { exportTable(false); });
    button(QStringLiteral("退出"), [this] { close(); });
    layout->addLayout(buttons);

    // Wide enough for every column beside the vertical scroll bar: the last column was
    // cut behind it.
    int columns = 0;
    for (int c = 0; c < grid_->columnCount(); ++c)
        columns += grid_->columnWidth(c);
    // The needed width adds the sum of the column widths, the row header, the scroll bar, both
    // frame edges, the layout's side margins and 4 spare pixels; the dialog is never narrower than
    // 640.
    const QMargins m = layout->contentsMargins();
    const int needed = columns + grid_->verticalHeader()->sizeHint().width()
        + grid_->verticalScrollBar()->sizeHint().width() + 2 * grid_->frameWidth() + m.left() + m.right() + 4;
    resize(std::max(640, needed), 360);
}

void TComForm::clearRows()
{
    grid_->clearRows();
}

void TComForm::compute()
{
    QList<int> positions;
    // With "全选字段" checked, every numeric field is counted whatever the grid shows; otherwise only
    // the filled rows are counted, in grid order.
    if (all_->isChecked()) {
        positions = numeric_;
    } else {
        for (const QString& name : grid_->filledNames())
            positions << numeric_.value(int(grid_->offered().indexOf(name)));
    }
    QList<GeneralStatistics::Line> lines;
    // The wait cursor is restored on both paths. On an Error the method returns before any cell is
    // written, so the grid keeps its earlier results.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        lines = GeneralStatistics::compute(db_, fields_, from_, positions, condition_);
    } catch (const Error& e) {
        QApplication::restoreOverrideCursor();
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
        return;
    }
    QApplication::restoreOverrideCursor();
    // Lines beyond the grid's row count are dropped. Each written row gets serial k+1 (1 for the
    // first line), the display name and the five aggregate texts, in columns 0 to 6.
    for (int k = 0; k < lines.size() && k < grid_->rowCount(); ++k) {
        const GeneralStatistics::Line& l = lines.at(k);
        const QStringList cells{QString::number(k + 1), l.displayName, l.count, l.sum, l.average, l.maximum, l.minimum};
        for (int c = 0; c < cells.size(); ++c)
            grid_->setCellText(k, c, cells.at(c));
    }
}

QList<QStringList> TComForm::table() const
{
    // Row 0 is the header list; every grid row follows it, empty rows included, with one cell text
    // per column.
    QList<QStringList> out{GeneralStatistics::headers()};
    for (int r = 0; r < grid_->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid_->columnCount(); ++c)
            row << grid_->cellText(r, c);
        out << row;
    }
    return out;
}

bool TComForm::exportTo(const QString& path)
{
    QList<QStringList> rows = table();
    // takeFirst splits off the header, so writeTable receives it apart from the data rows.
    const QStringList headers = rows.takeFirst();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        ResultFile::writeTable(path, QStringLiteral("数据统计表"), headers, rows);
    } catch (const Error& e) {
        QApplication::restoreOverrideCursor();
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
        return false;
    }
    QApplication::restoreOverrideCursor();
    return true;
}

void TComForm::exportTable(bool word)
{
    const QString path = QFileDialog::getSaveFileName(
        this, word ? QStringLiteral("导出到Word") : QStringLiteral("导出到Excel"), QStringLiteral("数据统计表"),
        word ? QStringLiteral("Word文档 (*.docx)") : QStringLiteral("Excel工作簿 (*.xlsx)"));
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty())
        return;
    // The extension test ignores case: "统计.XLSX" is kept as it is, while "统计" becomes "统计.xlsx".
    const QString file = path.endsWith(word ? QStringLiteral(".docx") : QStringLiteral(".xlsx"), Qt::CaseInsensitive)
                             ? path
                             : path + (word ? QStringLiteral(".docx") : QStringLiteral(".xlsx"));
    // The file is opened only when exportTo reports success; on failure the error has already been
    // shown.
    if (exportTo(file))
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

} // namespace kesto
