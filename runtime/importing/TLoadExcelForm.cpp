/*
 * Reads the rows of one workbook sheet into the mapping grid, below its header rows, then appends
 * to the target what the grid shows. The column count box must hold a positive number before a
 * file is opened, and editing it clears the sheet. Opening locks the grid. "设置匹配" then names the
 * source columns 1 to n, unlocks the grid and enables "导入". Clearing or opening again disables
 * "导入". Importing rebuilds the rows from the grid's cells into a MemorySource and hands it to
 * runImport with the start and end record numbers.
 */
#include "runtime/importing/TLoadExcelForm.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/importing/MemorySource.h"
#include "core/importing/WorkbookOptions.h"
#include "runtime/importing/CountBoxes.h"
#include "runtime/importing/MappingGrid.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kesto {
namespace {

// Upper bound on the rows copied into the grid, whatever the sheet holds.
constexpr int MaxSheetRows = 65536;

} // namespace

TLoadExcelForm::TLoadExcelForm(ImportTarget target, QWidget* parent) : QDialog(parent), target_(std::move(target))
{
    setWindowTitle(QStringLiteral("导入Excel文件"));
    const CountBoxes boxes(this);
    count_ = boxes.count;
    start_ = boxes.start;
    end_ = boxes.end;
    // The column count starts at 50, so "打开" works before the user types a count.
    count_->setText(QStringLiteral("50"));
    QHBoxLayout* counts = boxes.row;
    grid_ = new MappingGrid(MappingGrid::Kind::Workbook, target_.fields, textTargets(target_.fields));
    auto* buttons = new QHBoxLayout;
    auto* open = new QPushButton(QStringLiteral("打开"));
    auto* match = new QPushButton(QStringLiteral("设置匹配"));
    importButton_ = new QPushButton(QStringLiteral("导入"));
    // Stays disabled until setMatching succeeds, and every clearSheet disables it again.
    importButton_->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("关闭"));
    auto* clear = new QPushButton(QStringLiteral("清空"));
    auto* remove = new QPushButton(QStringLiteral("删除"));
    for (QPushButton* b : {open, match, importButton_, close, clear, remove})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(counts);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    resize(800, 600);

    connect(open, &QPushButton::clicked, this, [this] {
        // Checked before the file dialog so that no file is chosen only to be refused; openFile
        // repeats the check because it is public.
        if (count_->text().toInt() <= 0) {
            Messenger::current().warning(QStringLiteral("没有设置Excel中列数！  "), QStringLiteral("没有设置字段总数  "));
            return;
        }
        const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("Excel文件(*.xls *.xlsx)"));
        if (!path.isEmpty())
            openFile(path);
    });
    connect(match, &QPushButton::clicked, this, [this] { setMatching(); });
    connect(importButton_, &QPushButton::clicked, this, [this] { importRows(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(clear, &QPushButton::clicked, this, [this] { clearSheet(); });
    // "删除" acts on the grid's current entry directly, with no check by the form.
    connect(remove, &QPushButton::clicked, grid_, &MappingGrid::clearCurrent);
    // The grid's columns were built for the old count, so any edit of the count drops the loaded
    // rows.
    connect(count_, &QLineEdit::textChanged, this, [this] { clearSheet(); });
}

int TLoadExcelForm::sheetRows() const
{
    // Rows below the fixed header rows, which is 0 right after clearSheet.
    return grid_->rowCount() - MappingGrid::WorkbookHeaderRows;
}

bool TLoadExcelForm::openFile(const QString& path)
{
    // toInt gives 0 for blank or non-numeric text, so both are refused here.
    const int n = count_->text().toInt();
    if (n <= 0) {
        Messenger::current().warning(QStringLiteral("没有设置Excel中列数！  "), QStringLiteral("没有设置字段总数  "));
        return false;
    }
    // Cleared first so that rows of an earlier file never stay under a new one, even when this
    // open fails.
    clearSheet();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const std::unique_ptr<ImportSource> source = openWorkbook(path, WorkbookOptions{false, n, {}});
        // The cells below fill columns 1 to n, and column 0 holds the 1-based row number.
        grid_->setLines(n);
        QVariantList row;
        int r = 0;
        // Reading stops after the first row whose first cell is blank; that row is kept.
        while (r < MaxSheetRows && source->next(row)) {
            const int at = MappingGrid::WorkbookHeaderRows + r;
            grid_->insertRow(at);
            grid_->setItem(at, 0, new QTableWidgetItem(QString::number(r + 1)));
            for (int c = 0; c < n; ++c)
                grid_->setItem(at, c + 1, new QTableWidgetItem(row.value(c).toString()));
            ++r;
            if (row.value(0).toString().trimmed().isEmpty())
                break;
        }
    } catch (const Error& e) {
        // The cursor is restored in each path, since override cursors stack. The partly filled
        // rows are then dropped.
        QApplication::restoreOverrideCursor();
        clearSheet();
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
        return false;
    } catch (const std::bad_alloc&) {
        QApplication::restoreOverrideCursor();
        clearSheet();
        Messenger::current().error(outOfMemoryMessage(path), QStringLiteral("错误   "));
        return false;
    }
    QApplication::restoreOverrideCursor();
    // Columns as wide as what they show, a long text cut so that several still fit.
    grid_->resizeColumnsToContents();
    // Column 0, the row numbers, keeps its content width. A 300-pixel column becomes 160 wide and
    // a 20-pixel one becomes 60.
    for (int c = 1; c < grid_->columnCount(); ++c)
        grid_->setColumnWidth(c, qBound(60, grid_->columnWidth(c), 160));
    // Locked until "设置匹配" is run.
    grid_->setLocked(true);
    return true;
}

bool TLoadExcelForm::setMatching()
{
    const auto refuse = [](const char* text, const char* caption) {
        Messenger::current().warning(QString::fromUtf8(text), QString::fromUtf8(caption));
        return false;
    };
    // clearSheet leaves exactly two columns, so this reads a cleared or never-opened sheet as no
    // file.
    if (grid_->columnCount() <= 2)
        return refuse("应先打开Excel文件，才能进行字段对应设置！  ", "没有转换为数据表  ");
    if (start_->text().isEmpty())
        return refuse("没有设置开始记录序数！  ", "没有设置开始记录序数  ");
    if (end_->text().isEmpty())
        return refuse("没有设置结束记录序数！  ", "没有设置结束记录序数  ");
    if (count_->text().isEmpty())
        return refuse("没有设置字段总数！  ", "没有设置字段总数  ");
    // The source columns are named by number, as the grid's column headings count them, and none
    // is flagged.
    QList<SourceColumn> columns;
    for (int i = 1; i <= grid_->lineCount(); ++i)
        columns.append({QString::number(i), false});
    grid_->setSourceColumns(columns, false);
    grid_->setLocked(false);
    importButton_->setEnabled(true);
    return true;
}

void TLoadExcelForm::clearSheet()
{
    grid_->setRowCount(MappingGrid::WorkbookHeaderRows);
    grid_->setColumnCount(2);
    grid_->setLocked(true);
    importButton_->setEnabled(false);
}

qint64 TLoadExcelForm::importRows()
{
    const ImportMapping mapping = grid_->mapping();
    if (mapping.isEmpty()) {
        Messenger::current().warning(QStringLiteral("没有设置对应字段！  "), QStringLiteral("没有设置对应字段  "));
        return 0;
    }
    // Built with the same names as in setMatching, so that the mapping's source columns resolve
    // against this source.
    QList<SourceColumn> columns;
    for (int i = 1; i <= grid_->lineCount(); ++i)
        columns.append({QString::number(i), false});
    QList<QVariantList> rows;
    // Every row below the header rows is taken, including the blank-first-cell row that ended
    // reading.
    for (int r = MappingGrid::WorkbookHeaderRows; r < grid_->rowCount(); ++r) {
        QVariantList row;
        for (int c = 1; c <= grid_->lineCount(); ++c) {
            const QTableWidgetItem* it = grid_->item(r, c);
            const QString text = it ? it->text() : QString();
            // An empty cell is passed as an empty QVariant rather than as empty text.
            row << (text.isEmpty() ? QVariant() : QVariant(text));
        }
        rows << row;
    }
    MemorySource source(columns, rows);
    // toLongLong gives 0 for text that is not a number.
    return runImport(this, target_, source, mapping, {start_->text().toLongLong(), end_->text().toLongLong()});
}

} // namespace kesto
