/*
 * Imports rows from an Access, FoxPro, dBase or Paradox file into the open table. The user picks a
 * kind and a file. openFile resets the dialog's state and lists an Access file's tables through
 * MdbTools. showSource then gets a new ImportSource from reopen(), previews the first rows, counts
 * them all, and fills and unlocks the mapping grid. open_ and the import button are set only after
 * showSource succeeds; importRows then reopens the source, reads the range boxes and passes
 * everything to runImport.
 */
#include "runtime/importing/TLoadDataForm.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/importing/DbfSource.h"
#include "core/importing/MdbSource.h"
#include "core/importing/IsolatedSource.h"
#include "core/text/TextCodec.h"
#include "runtime/importing/MappingGrid.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kesto {
namespace {

// Besides being shown, this text marks reader messages that already name the failure, so those
// messages are shown as they stand.
const QString OpenFailed = QStringLiteral("文件打开出错！  ");
// Only the first 200 rows go into the preview, though every row is read to count them.
constexpr int PreviewRows = 200;

} // namespace

TLoadDataForm::TLoadDataForm(ImportTarget target, QWidget* parent) : QDialog(parent), target_(std::move(target))
{
    setWindowTitle(QStringLiteral("导入数据库"));
    auto* top = new QHBoxLayout;
    kindBox_ = new QComboBox;
    // These kinds follow the SourceKind order: chooseFile casts the current index to SourceKind
    // and takes the file filter at that same index.
    kindBox_->addItems({QStringLiteral("Access"), QStringLiteral("Foxpro"), QStringLiteral("DbaseIII、IV"), QStringLiteral("Paradox")});
    tables_ = new QComboBox;
    tables_->setEnabled(false);
    top->addWidget(new QLabel(QStringLiteral("数据库类型")));
    top->addWidget(kindBox_);
    top->addWidget(tables_, 1);
    encoding_ = new QComboBox;
    // The first entry carries an empty string as its data, which reopen() passes to DbfSource
    // unchanged; the others carry their own names.
    encoding_->addItem(QStringLiteral("自动判断"), QString());
    for (const QString& e : importEncodings())
        encoding_->addItem(e, e);
    top->addWidget(new QLabel(QStringLiteral("文件编码")));
    top->addWidget(encoding_);
    preview_ = new QTableWidget;
    preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // No offered list is given, so the drop-downs list every field of the table.
    mapping_ = new MappingGrid(MappingGrid::Kind::Database, target_.fields);
    const auto digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this);
    start_ = new QLineEdit;
    end_ = new QLineEdit;
    start_->setValidator(digits);
    end_->setValidator(digits);
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("开始序数")));
    range->addWidget(start_);
    range->addWidget(new QLabel(QStringLiteral("结束序数")));
    range->addWidget(end_);
    auto* buttons = new QHBoxLayout;
    auto* open = new QPushButton(QStringLiteral("打开"));
    auto* remove = new QPushButton(QStringLiteral("删除"));
    importButton_ = new QPushButton(QStringLiteral("导入"));
    // Import stays disabled until a source has been shown.
    importButton_->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("关闭"));
    auto* match = new QPushButton(QStringLiteral("自动匹配"));
    for (QPushButton* b : {open, remove, importButton_, close, match})
        buttons->addWidget(b);
    panel0_ = new QLabel(QStringLiteral("“导入”数据前，应先备份好数据库（包括空的数据库）"));
    panel1_ = new QLabel;
    auto* status = new QHBoxLayout;
    status->addWidget(panel0_, 1);
    status->addWidget(panel1_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(preview_, 2);
    layout->addWidget(mapping_, 2);
    layout->addLayout(range);
    layout->addLayout(buttons);
    layout->addLayout(status);
    resize(760, 620);

    connect(open, &QPushButton::clicked, this, [this] { chooseFile(); });
    connect(remove, &QPushButton::clicked, mapping_, &MappingGrid::clearCurrent);
    connect(importButton_, &QPushButton::clicked, this, [this] { importRows(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(match, &QPushButton::clicked, this, [this] { autoMatch(); });
    connect(tables_, &QComboBox::activated, this, [this](int) { openTable(tables_->currentText()); });
    // Only the dBase kinds read the encoding box, so only they are re-read when it changes.
    connect(encoding_, &QComboBox::activated, this, [this](int) {
        if (open_ && (kind_ == SourceKind::FoxPro || kind_ == SourceKind::Dbase))
            showSource();
    });
    connect(preview_, &QTableWidget::cellClicked, this,
            [this](int row, int) { panel1_->setText(QStringLiteral("当前记录序号为：%1").arg(row + 1)); });
}

TLoadDataForm::~TLoadDataForm() = default;

QString TLoadDataForm::statusText(int panel) const
{
    return panel == 0 ? panel0_->text() : panel1_->text();
}

void TLoadDataForm::chooseFile()
{
    const auto kind = SourceKind(kindBox_->currentIndex());
    static const QStringList filters{QStringLiteral("ACCESS(*.mdb)"), QStringLiteral("Foxpro(*.dbf)"),
                                     QStringLiteral("DbaseIII、IV(*.dbf)"), QStringLiteral("Paradox(*.db)")};
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), filters.at(int(kind)));
    if (path.isEmpty())
        return;
    if (kind == SourceKind::Access) {
        // mdbtools reads the file without it; asked as before, never shown.
        bool ok = false;
        QInputDialog::getText(this, QStringLiteral("数据库密码"), QStringLiteral("输入数据库密码"), QLineEdit::Password,
                              QString(), &ok);
    }
    openFile(kind, path);
}

std::unique_ptr<ImportSource> TLoadDataForm::reopen() const
{
    // Each call builds a new reader from the stored kind, path and table, so the preview and the
    // import each read through their own reader.
    if (kind_ == SourceKind::Access)
        return std::make_unique<MdbTableSource>(path_, table_);
    if (kind_ == SourceKind::Paradox)
        return std::make_unique<IsolatedSource>(IsolatedSource::Kind::Paradox, path_);
    return std::make_unique<DbfSource>(path_, encoding_->currentData().toString());
}

bool TLoadDataForm::openFile(SourceKind kind, const QString& path)
{
    // State from the previous source is dropped first, so a failure below leaves import disabled
    // and open_ false.
    tables_->clear();
    tables_->setEnabled(false);
    open_ = false;
    importButton_->setEnabled(false);
    kind_ = kind;
    path_ = path;
    table_.clear();
    if (kind == SourceKind::Access) {
        QStringList names;
        try {
            if (!MdbTools::available())
                throw Error(QStringLiteral("本机没有安装mdbtools，不能打开ACCESS数据库文件！  "));
            names = MdbTools::tables(path);
        } catch (const Error&) {
            Messenger::current().warning(OpenFailed, WarningCaption);
            return false;
        }
        if (names.isEmpty()) {
            Messenger::current().warning(QStringLiteral("这是一个空的无数据表的数据库！  "), WarningCaption);
            return false;
        }
        tables_->addItems(names);
        tables_->setEnabled(true);
        // The first table opens at once; the table box switches between tables afterwards.
        return openTable(names.first());
    }
    return showSource();
}

bool TLoadDataForm::openTable(const QString& table)
{
    table_ = table;
    return showSource();
}

bool TLoadDataForm::showSource()
{
    std::unique_ptr<ImportSource> source;
    try {
        source = reopen();
    } catch (const Error& e) {
        // A file that is there says what stops it (a damaged header, a byte of no
        // encoding, a reader that failed).
        QString text = OpenFailed;
        // A reader message that begins with the open-failed text replaces that text. Otherwise the
        // reason is appended only when the file exists, so a missing file gets just the plain
        // text.
        if (e.message().startsWith(OpenFailed.trimmed()))
            text = e.message();
        else if (QFileInfo::exists(path_))
            text += QLatin1Char('\n') + e.message();
        Messenger::current().warning(text, WarningCaption);
        return false;
    } catch (const std::bad_alloc&) {
        Messenger::current().warning(outOfMemoryMessage(path_), WarningCaption);
        return false;
    }
    // For a dBase file, the first encoding entry shows which encoding the reader settled on.
    if (const auto* dbf = dynamic_cast<const DbfSource*>(source.get()))
        encoding_->setItemText(0, QStringLiteral("自动判断（%1）").arg(dbf->encoding()));
    columns_ = source->columns();
    // A Paradox table laid out like this system's own tables is refused before anything is
    // previewed.
    if (kind_ == SourceKind::Paradox && ImportMappings::isOwnParadoxForm(columns_, target_.fields)) {
        Messenger::current().warning(QStringLiteral("这是本系统数据库类型，请选择本系统类型！  "),
                                     QStringLiteral("请选择本系统类型  "));
        return false;
    }
    QStringList names;
    for (const SourceColumn& c : columns_)
        names << c.name;
    // clear() also drops the header labels, which are then set from the source's column names.
    preview_->clear();
    preview_->setColumnCount(int(names.size()));
    preview_->setHorizontalHeaderLabels(names);
    preview_->setRowCount(0);
    qint64 count = 0;
    try {
        QVariantList row;
        while (source->next(row)) {
            if (count < PreviewRows) {
                preview_->insertRow(int(count));
                for (int c = 0; c < row.size(); ++c)
                    preview_->setItem(int(count), c,
                                      new QTableWidgetItem(row.at(c).typeId() == QMetaType::QByteArray
                                                               ? QStringLiteral("(二进制)")
                                                               : row.at(c).toString()));
            }
            ++count;
        }
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
    } catch (const std::bad_alloc&) {
        Messenger::current().error(outOfMemoryMessage(path_), QStringLiteral("错误   "));
    }
    preview_->resizeColumnsToContents();
    // Columns are fitted to their text, then capped at 100 pixels.
    for (int c = 0; c < preview_->columnCount(); ++c)
        if (preview_->columnWidth(c) > 100)
            preview_->setColumnWidth(c, 100);
    panel0_->setText(QStringLiteral("打开的数据库的记录总数为：%1").arg(count));
    // The grid gets one line per source column and learns the columns, so choose() can refuse
    // fields they cannot fill.
    mapping_->setLines(int(names.size()), names);
    mapping_->setSourceColumns(columns_, true);
    mapping_->setLocked(false);
    open_ = true;
    importButton_->setEnabled(true);
    return true;
}

void TLoadDataForm::autoMatch()
{
    if (!open_)
        return;
    mapping_->applyAutomatic(ImportMappings::automatic(columns_, target_.fields, true));
}

qint64 TLoadDataForm::importRows()
{
    if (!open_) {
        Messenger::current().warning(QStringLiteral("应首先打开数据库！  "), QStringLiteral("没有打开数据库  "));
        return 0;
    }
    const ImportMapping mapping = mapping_->mapping();
    if (mapping.isEmpty()) {
        Messenger::current().warning(QStringLiteral("没有设置对应字段！  "), QStringLiteral("没有设置对应字段  "));
        return 0;
    }
    ImportRange range;
    // An empty box leaves that end of the range at ImportRange's default.
    if (!start_->text().isEmpty())
        range.first = start_->text().toLongLong();
    if (!end_->text().isEmpty())
        range.last = end_->text().toLongLong();
    std::unique_ptr<ImportSource> source;
    try {
        // A new reader is opened because the preview has already read the earlier one to its end.
        source = reopen();
    } catch (const Error& e) {
        Messenger::current().warning(e.message(), WarningCaption);
        return 0;
    } catch (const std::bad_alloc&) {
        Messenger::current().warning(outOfMemoryMessage(path_), WarningCaption);
        return 0;
    }
    // The number returned is the rows runImport wrote, or 0 on cancel or error.
    return runImport(this, target_, *source, mapping, range);
}

} // namespace kesto
