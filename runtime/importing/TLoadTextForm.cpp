/*
 * Previews the first lines of a text file in a read-only box and imports its lines, split at
 * blanks or at the widths typed in up to twenty boxes. The encoding is either left to a guess or
 * picked by name. Opening guesses the encoding and loads the preview. "匹配" needs an open file plus
 * a count, a start and an end; it names the source columns 1 to n, unlocks the mapping and enables
 * "删除". Importing builds a TextLayout from the split mode and widths, opens a TextSource and runs
 * runImport. Editing the count empties and locks the mapping, and choosing an encoding reloads the
 * preview.
 */
#include "runtime/importing/TLoadTextForm.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/importing/TextChunks.h"
#include "core/importing/TextSource.h"
#include "runtime/importing/CountBoxes.h"
#include "runtime/importing/MappingGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kesto {
namespace {

// The preview stops once it has counted this many line breaks. WidthBoxes is the number of width
// boxes, and so the most columns a fixed-width import can have.
constexpr int PreviewLines = 2000;
constexpr int WidthBoxes = 20;

} // namespace

TLoadTextForm::TLoadTextForm(ImportTarget target, QWidget* parent) : QDialog(parent), target_(std::move(target))
{
    setWindowTitle(QStringLiteral("导入文本文件"));
    // One validator, owned by the dialog, is shared by all width boxes. It allows digits only, and
    // also empty text.
    const auto digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this);
    text_ = new QPlainTextEdit;
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    blanks_ = new QRadioButton(QStringLiteral("空格分隔"));
    fixed_ = new QRadioButton(QStringLiteral("固定宽度"));
    blanks_->setChecked(true);
    auto* split = new QHBoxLayout;
    split->addWidget(new QLabel(QStringLiteral("字段分隔方式")));
    split->addWidget(blanks_);
    split->addWidget(fixed_);
    split->addStretch();
    encoding_ = new QComboBox;
    // The first entry carries an empty string as data, so chosenEncoding gives an empty name for
    // it. Each named entry carries its own name as data.
    encoding_->addItem(QStringLiteral("自动判断"), QString());
    for (const QString& e : importEncodings())
        encoding_->addItem(e, e);
    split->addWidget(new QLabel(QStringLiteral("文件编码")));
    split->addWidget(encoding_);
    auto* widthGrid = new QGridLayout;
    for (int i = 0; i < WidthBoxes; ++i) {
        auto* box = new QLineEdit;
        box->setValidator(digits);
        box->setMaximumWidth(40);
        widths_ << box;
        // Each group of ten boxes takes two grid rows, a label above each box. For example, i = 12
        // puts the label "第13字段" at row 2, column 2 and its box at row 3, column 2.
        widthGrid->addWidget(new QLabel(QStringLiteral("第%1字段").arg(i + 1)), (i / 10) * 2, i % 10);
        widthGrid->addWidget(box, (i / 10) * 2 + 1, i % 10);
    }
    const CountBoxes boxes(this);
    count_ = boxes.count;
    start_ = boxes.start;
    end_ = boxes.end;
    QHBoxLayout* counts = boxes.row;
    mapping_ = new MappingGrid(MappingGrid::Kind::Text, target_.fields, textTargets(target_.fields));
    auto* buttons = new QHBoxLayout;
    auto* open = new QPushButton(QStringLiteral("打开"));
    auto* match = new QPushButton(QStringLiteral("匹配"));
    auto* import = new QPushButton(QStringLiteral("导入"));
    auto* clear = new QPushButton(QStringLiteral("清空"));
    auto* close = new QPushButton(QStringLiteral("关闭"));
    removeButton_ = new QPushButton(QStringLiteral("删除"));
    // Enabled only by a successful match.
    removeButton_->setEnabled(false);
    for (QPushButton* b : {open, match, import, clear, close, removeButton_})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_, 2);
    layout->addLayout(split);
    layout->addWidget(new QLabel(QStringLiteral("字段宽度设置")));
    layout->addLayout(widthGrid);
    layout->addLayout(counts);
    layout->addWidget(mapping_, 2);
    layout->addLayout(buttons);
    resize(760, 680);

    connect(open, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("文本文件(*.txt)"));
        if (!path.isEmpty())
            openFile(path);
    });
    connect(match, &QPushButton::clicked, this, [this] { this->match(); });
    connect(import, &QPushButton::clicked, this, [this] { importRows(); });
    connect(clear, &QPushButton::clicked, this, [this] { clearText(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(removeButton_, &QPushButton::clicked, mapping_, &MappingGrid::clearCurrent);
    // The mapping was built for the old count, so it is emptied and locked until "匹配" is run
    // again.
    connect(count_, &QLineEdit::textChanged, this, [this] { mapping_->setLines(0); mapping_->setLocked(true); });
    // activated fires only on the user's choice. Without an open file there is nothing to reload.
    connect(encoding_, &QComboBox::activated, this, [this] {
        if (!path_.isEmpty())
            loadPreview();
    });
}

bool TLoadTextForm::openFile(const QString& path)
{
    QString guess;
    try {
        // An empty guess means the encoding could not be told. The guess may also throw Error when
        // the file cannot be read.
        guess = TextChunks::guess(path);
    } catch (const Error& e) {
        Messenger::current().error(QStringLiteral("文件打开出错！\n") + e.message(), QStringLiteral("错误   "));
        return false;
    }
    // Only the first entry's text changes. Its data stays empty, so choosing it still passes no
    // encoding name.
    encoding_->setItemText(0, guess.isEmpty() ? QStringLiteral("自动判断（不能判断，请选择编码）")
                                              : QStringLiteral("自动判断（%1）").arg(guess));
    // Set before loadPreview, which reads path_. On failure it is cleared again, so later encoding
    // changes do not reload and match refuses.
    path_ = path;
    // A new file locks the mapping left from an earlier one.
    mapping_->setLocked(true);
    if (loadPreview())
        return true;
    path_.clear();
    return false;
}

QString TLoadTextForm::chosenEncoding() const
{
    return encoding_->currentData().toString();
}

bool TLoadTextForm::loadPreview()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString shown;
    try {
        // The first lines only: the preview of a file of any length stays light.
        TextChunks chunks(path_, chosenEncoding(), 256 << 10);
        QString piece;
        int lines = 0;
        while (lines < PreviewLines && chunks.next(piece)) {
            // Both CR and LF are counted, so a CRLF file counts two breaks a line and stops after
            // about 1000 lines. The limit is checked only between pieces, so the preview can run
            // past it by one piece.
            lines += int(piece.count(QLatin1Char('\n')) + piece.count(QLatin1Char('\r')));
            shown += piece;
        }
    } catch (const Error& e) {
        QApplication::restoreOverrideCursor();
        // On failure the preview is emptied, so match then refuses until a file is opened.
        text_->clear();
        Messenger::current().error(QStringLiteral("文件打开出错！\n") + e.message(), QStringLiteral("错误   "));
        return false;
    } catch (const std::bad_alloc&) {
        QApplication::restoreOverrideCursor();
        Messenger::current().error(outOfMemoryMessage(path_), QStringLiteral("错误   "));
        return false;
    }
    QApplication::restoreOverrideCursor();
    // Lines that end in a CR alone show as lines.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text_->setPlainText(shown);
    return true;
}

bool TLoadTextForm::match()
{
    const auto refuse = [](const char* text, const char* caption) {
        Messenger::current().warning(QString::fromUtf8(text), QString::fromUtf8(caption));
        return false;
    };
    // "清空" empties the preview, so after it this refuses until a file is opened again.
    if (path_.isEmpty() || text_->toPlainText().isEmpty())
        return refuse("应先打开文本文件，才能进行设置！  ", "没有打开文本文件  ");
    // A count that is not a positive number, such as "0" or text that toInt cannot read, is
    // refused like an empty one.
    if (count_->text().isEmpty() || count_->text().toInt() <= 0)
        return refuse("没有设置字段总数！  ", "没有设置字段总数  ");
    if (start_->text().isEmpty())
        return refuse("没有设置开始记录序数！  ", "没有设置开始记录序数  ");
    if (end_->text().isEmpty())
        return refuse("没有设置结束记录序数！  ", "没有设置结束记录序数  ");
    const int n = count_->text().toInt();
    mapping_->setLines(n);
    QList<SourceColumn> columns;
    // Columns are named "1" to "n", the numbers the mapping grid lists.
    for (int i = 1; i <= n; ++i)
        columns.append({QString::number(i), false});
    mapping_->setSourceColumns(columns, false);
    mapping_->setLocked(false);
    removeButton_->setEnabled(true);
    return true;
}

void TLoadTextForm::clearText()
{
    text_->clear();
}

qint64 TLoadTextForm::importRows()
{
    const ImportMapping mapping = mapping_->mapping();
    if (mapping.isEmpty()) {
        Messenger::current().warning(QStringLiteral("没有设置对应字段！  "), QStringLiteral("没有设置对应字段  "));
        return 0;
    }
    TextLayout layout;
    // The column count comes from the grid, set by the last match, not from the count box.
    layout.columns = mapping_->lineCount();
    if (fixed_->isChecked()) {
        layout.split = TextLayout::Split::FixedWidths;
        for (int i = 0; i < layout.columns; ++i) {
            // Every column needs its own width. For example, a count of 3 needs boxes 1 to 3
            // filled, and a count above 20 is always refused.
            if (i >= WidthBoxes || widths_.at(i)->text().isEmpty()) {
                Messenger::current().warning(QStringLiteral("没有设置字段宽度！  "), QStringLiteral("没有设置字段宽度  "));
                return 0;
            }
            layout.widths << widths_.at(i)->text().toInt();
        }
    }
    std::unique_ptr<TextSource> source;
    try {
        // Created inside try because opening the file may throw Error or run out of memory.
        source = std::make_unique<TextSource>(path_, layout, chosenEncoding());
    } catch (const Error& e) {
        Messenger::current().error(QStringLiteral("文件打开出错！\n") + e.message(), QStringLiteral("错误   "));
        return 0;
    } catch (const std::bad_alloc&) {
        Messenger::current().error(outOfMemoryMessage(path_), QStringLiteral("错误   "));
        return 0;
    }
    return runImport(this, target_, *source, mapping, {start_->text().toLongLong(), end_->text().toLongLong()});
}

} // namespace kesto
