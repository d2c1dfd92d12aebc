/*
 * Export dialog for the rows of an ExportSource. Each field becomes a checkable list entry that
 * remembers its first position, and the user ticks and reorders the entries before one of three
 * buttons writes a Word, Excel or CSV file. Stored ticks from the program ini are applied at
 * construction, and saveSettings writes the current ticked positions back. exportAs copies the
 * source with only the ticked fields in list order, asks for a path, writes the file through
 * exchange::exportRows and then opens it. askTableKind is a separate modal chooser that returns
 * which row set to export.
 */
#include "runtime/exchange/TDeriveForm.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/config/Folders.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kesto {

namespace {

// Moving entries changes their rows, so this role on each item is what exportAs uses to find the
// entry's field in source_.fields.
constexpr int EntryIndex = Qt::UserRole; // the entry's place in the first order

// Any suffix other than "docx" or "xlsx" gets the CSV filter.
QString filterFor(const QString& suffix)
{
    if (suffix == QLatin1String("docx"))
        return QStringLiteral("Word (*.docx)");
    if (suffix == QLatin1String("xlsx"))
        return QStringLiteral("Excel (*.xlsx)");
    return QStringLiteral("CSV (*.csv)");
}

} // namespace

TDeriveForm::TDeriveForm(Database& db, const exchange::ExportSource& source, QWidget* parent)
    : QDialog(parent), db_(db), source_(source), list_(new QListWidget(this)),
      serial_(new QCheckBox(QStringLiteral("是否需要序号"), this)),
      textForm_(new QRadioButton(QStringLiteral("文字形式"), this)),
      tableForm_(new QRadioButton(QStringLiteral("表格形式"), this))
{
    setWindowTitle(QStringLiteral("导出到Word或Excel中"));
    // The defaults are a real save dialog and the desktop's opener; both are public members, so
    // they can be replaced after construction.
    askFile = [this](const QString& suggested, const QString& filter) {
        return QFileDialog::getSaveFileName(this, windowTitle(), suggested, filter);
    };
    openFile = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

    for (int i = 0; i < source_.fields.size(); ++i) {
        auto* item = new QListWidgetItem(source_.fields.at(i).title, list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Entries start unticked; only the stored ticks turn some of them on.
        item->setCheckState(Qt::Unchecked);
        item->setData(EntryIndex, i);
    }
    applyStoredTicks();
    // By default serial numbers are on and the Word text form is chosen.
    serial_->setChecked(true);
    textForm_->setChecked(true);

    auto* all = new QPushButton(QStringLiteral("全选"), this);
    auto* up = new QPushButton(QStringLiteral("上移"), this);
    auto* down = new QPushButton(QStringLiteral("下移"), this);
    auto* save = new QPushButton(QStringLiteral("保存设置"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    connect(all, &QPushButton::clicked, this, &TDeriveForm::selectAll);
    connect(up, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveSelected(1); });
    connect(save, &QPushButton::clicked, this, &TDeriveForm::saveSettings);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* word = new QGroupBox(QStringLiteral("把数据表导出到Word中"), this);
    auto* wordLayout = new QVBoxLayout(word);
    wordLayout->addWidget(new QLabel(QStringLiteral("要求计算机中装有Word"), word));
    wordLayout->addWidget(textForm_);
    wordLayout->addWidget(tableForm_);
    auto* toWord = new QPushButton(QStringLiteral("导 出"), word);
    wordLayout->addWidget(toWord);
    auto* excel = new QGroupBox(QStringLiteral("把数据表导出到Excel中"), this);
    auto* excelLayout = new QVBoxLayout(excel);
    excelLayout->addWidget(new QLabel(QStringLiteral("要求计算机中装有Excel"), excel));
    auto* toExcel = new QPushButton(QStringLiteral("导 出"), excel);
    excelLayout->addWidget(toExcel);
    auto* csv = new QGroupBox(QStringLiteral("把数据表导出到文本文件中"), this);
    auto* csvLayout = new QVBoxLayout(csv);
    csvLayout->addWidget(new QLabel(QStringLiteral("逗号分隔的CSV文件"), csv));
    // exactCsv_ is created here, not in the initializer list, which is why the member starts out
    // null.
    exactCsv_ = new QCheckBox(QStringLiteral("原样导出（供其他程序读取，不防公式）"), csv);
    csvLayout->addWidget(exactCsv_);
    auto* toCsv = new QPushButton(QStringLiteral("导 出"), csv);
    csvLayout->addWidget(toCsv);
    connect(toWord, &QPushButton::clicked, this, [this] { exportAs(QStringLiteral("docx")); });
    connect(toExcel, &QPushButton::clicked, this, [this] { exportAs(QStringLiteral("xlsx")); });
    connect(toCsv, &QPushButton::clicked, this, [this] { exportAs(QStringLiteral("csv")); });

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {all, up, down, save, close})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("选择需要导出的字段"), this));
    left->addWidget(list_);
    left->addWidget(serial_);
    auto* right = new QVBoxLayout;
    right->addWidget(word);
    right->addWidget(excel);
    right->addWidget(csv);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(buttons);
    layout->addLayout(right);
}

void TDeriveForm::applyStoredTicks()
{
    // Stored positions are applied as rows of the list in its first order; a position that has no
    // item, for example one beyond the number of fields, is skipped.
    for (const int p : exchange::storedTicks(Folders::programIni()))
        if (QListWidgetItem* item = list_->item(p))
            item->setCheckState(Qt::Checked);
}

void TDeriveForm::selectAll()
{
    for (int i = 0; i < list_->count(); ++i)
        list_->item(i)->setCheckState(Qt::Checked);
}

void TDeriveForm::moveSelected(int step)
{
    // Moves the current entry by one step; with no current row, or when the step would leave the
    // list, nothing changes. Example: with 5 entries, row 4 and step 1 give 5, which is out of
    // range, so the entry stays.
    const int from = list_->currentRow();
    const int to = from + step;
    if (from < 0 || to < 0 || to >= list_->count())
        return;
    // takeItem and insertItem move the same item, so its tick and EntryIndex go with it, and the
    // current row follows it.
    QListWidgetItem* item = list_->takeItem(from);
    list_->insertItem(to, item);
    list_->setCurrentRow(to);
}

void TDeriveForm::saveSettings()
{
    // What is stored are the current list rows of the ticked entries, not their EntryIndex values.
    QList<int> positions;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->checkState() == Qt::Checked)
            positions << i;
    // A failure to store is shown as an error and the dialog stays open.
    try {
        exchange::storeTicks(Folders::programIni(), positions);
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
    }
}

QString TDeriveForm::exportAs(const QString& suffix)
{
    // The copy keeps everything in source_ except its fields, which are refilled from the ticked
    // entries in list order. Example: with fields A, B, C, C moved to the top and A and C ticked,
    // the export has C then A.
    exchange::ExportSource chosen = source_;
    chosen.fields.clear();
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->checkState() == Qt::Checked)
            chosen.fields << source_.fields.at(list_->item(i)->data(EntryIndex).toInt());
    // With nothing ticked a warning is shown and no file is asked for.
    if (chosen.fields.isEmpty()) {
        Messenger::current().warning(QStringLiteral("没有设置导出字段！  "), QStringLiteral("没有设置导出字段  "));
        return {};
    }
    // The suggested file is "数据表." plus the suffix, in the home folder.
    const QString path = askFile(QDir::homePath() + QStringLiteral("/数据表.") + suffix, filterFor(suffix));
    if (path.isEmpty())
        return {};
    // Serial numbers follow the checkbox; the document form is Table only when the table radio is
    // checked, otherwise Text.
    exchange::ExportOptions options{serial_->isChecked(),
                                    tableForm_->isChecked() ? exchange::DocumentForm::Table : exchange::DocumentForm::Text};
    options.exactCsv = exactCsv_->isChecked();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // exportRows reports in cut how many cells it truncated; a nonzero count is shown as a
    // warning, but the export still counts as done.
    qint64 cut = 0;
    try {
        exchange::exportRows(db_, chosen, path, options, &cut);
    } catch (const Error& e) {
        // On an error the cursor is restored before the message, no file is opened and an empty
        // path is returned.
        QApplication::restoreOverrideCursor();
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
        return {};
    }
    QApplication::restoreOverrideCursor();
    if (cut > 0)
        Messenger::current().warning(
            QStringLiteral("有%1个单元格的文字超过32767个字符，工作表中只保留了前32767个字符。  ").arg(cut),
            QStringLiteral("警告   "));
    // The written file is opened even after a truncation warning.
    openFile(path);
    return path;
}

// Modal chooser. kind 1 labels the two choices as main and sub table; any other kind labels them
// as condition and query table. The first choice is preselected, so accepting without a change
// returns 0.
int askTableKind(int kind, QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("选择数据库表类型"));
    auto* group = new QGroupBox(QStringLiteral("导出数据库表类型"), &dialog);
    auto* first = new QRadioButton(kind == 1 ? QStringLiteral("数据库主表") : QStringLiteral("条件数据库表"), group);
    auto* second = new QRadioButton(kind == 1 ? QStringLiteral("数据库从表") : QStringLiteral("查询数据库表"), group);
    first->setChecked(true);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(first);
    groupLayout->addWidget(second);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(group);
    layout->addWidget(buttons);
    // Cancel, or closing the window, gives -1.
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return second->isChecked() ? 1 : 0;
}

} // namespace kesto
