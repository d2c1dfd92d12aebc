/*
 * Browses and edits SQL data table records one at a time. records_ holds the list read through
 * SqlDataTables, current_ is the shown one (-1 for none or a new record), and mode_ decides
 * whether a write sends an original. showRecord is the single way to show a record: it clamps the
 * index, copies the record into the boxes and returns to Browse. writeRecord and deleteRecord go
 * through a new SqlDataTables, reread every record and show the affected position again, and
 * updateNavigator keeps the label and arrows in step with current_.
 */
#include "devplatform/dialogs/SqlDataTableDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kesto {

SqlDataTableDialog::SqlDataTableDialog(Database& db, QWidget* parent)
    : DefinitionDialog(db, QStringLiteral("设置SQL数据表"), parent)
{
    first_ = navigatorButton(QStyle::SP_MediaSkipBackward, QStringLiteral("第一条记录"));
    prior_ = navigatorButton(QStyle::SP_MediaSeekBackward, QStringLiteral("上一条记录"));
    next_ = navigatorButton(QStyle::SP_MediaSeekForward, QStringLiteral("下一条记录"));
    last_ = navigatorButton(QStyle::SP_MediaSkipForward, QStringLiteral("最后一条记录"));
    position_ = new QLabel(this);
    auto* navigator = new QHBoxLayout;
    navigator->addWidget(first_);
    navigator->addWidget(prior_);
    navigator->addWidget(next_);
    navigator->addWidget(last_);
    navigator->addWidget(position_);
    navigator->addStretch();

    auto* boxes = new QGridLayout;
    system_ = addChoice(boxes, 0, 0, QStringLiteral("信息系统"));
    // Editable so a system not in the list can be typed; recordInBoxes reads the current text, not
    // the index.
    system_->setEditable(true);
    table_ = new QLineEdit(this);
    auto* tableLabel = new QLabel(QStringLiteral("新数据库表名"), this);
    tableLabel->setBuddy(table_);
    boxes->addWidget(tableLabel, 1, 0);
    boxes->addWidget(table_, 1, 1);
    source_ = addChoice(boxes, 2, 0, QStringLiteral("SQL源数据库表名"));
    source_->setEditable(true);
    enterable_ = new QCheckBox(QStringLiteral("是否可以录入"), this);
    boxes->addWidget(enterable_, 3, 1);
    sql_ = new QPlainTextEdit(this);
    sql_->setMinimumSize(360, 120);
    auto* sqlLabel = new QLabel(QStringLiteral("SQL内容"), this);
    sqlLabel->setBuddy(sql_);
    boxes->addWidget(sqlLabel, 4, 0, Qt::AlignTop);
    boxes->addWidget(sql_, 4, 1);
    boxes->setRowStretch(4, 1);

    add_ = newButton(QStringLiteral("增加"));
    edit_ = newButton(QStringLiteral("编辑"));
    delete_ = newButton(QStringLiteral("删除"));
    write_ = newButton(QStringLiteral("写入"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(navigator);
    layout->addLayout(boxes, 1);
    layout->addLayout(bottomRow({add_, edit_, delete_, write_}));

    // Whether the source choice is enabled follows the check box, as
    // SqlDataTables::sourceChoiceEnabled decides.
    connect(enterable_, &QCheckBox::toggled, this,
            [this](bool on) { source_->setEnabled(SqlDataTables::sourceChoiceEnabled(on)); });
    onChoose(system_, [this] { fillSources(); });
    onClick(first_, [this] { showRecord(0); });
    // Prior and next may step out of range; showRecord clamps the index.
    onClick(prior_, [this] { showRecord(current_ - 1); });
    onClick(next_, [this] { showRecord(current_ + 1); });
    // On an empty list this is -1, which showRecord treats as no record.
    onClick(last_, [this] { showRecord(int(records_.size()) - 1); });
    onClick(add_, [this] {
        mode_ = Mode::Insert;
        // No current record in Insert mode, so a write sends no original and delete does nothing.
        current_ = -1;
        clearBoxes();
        updateNavigator();
    });
    onClick(edit_, [this] {
        // Edit needs a shown record; writeRecord treats Edit like Browse, both sending the shown
        // record as the original.
        if (current_ >= 0)
            mode_ = Mode::Edit;
    });
    onClick(delete_, [this] { deleteRecord(); });
    onClick(write_, [this] { writeRecord(); });

    fill(system_, systemNames());
    // After the read the first record is shown, or the boxes are cleared when there are none.
    guarded([this] { readRecords(); });
    showRecord(0);
}

SqlDataTables SqlDataTableDialog::tables() const
{
    return SqlDataTables(db(), dataIniPath());
}

QToolButton* SqlDataTableDialog::navigatorButton(QStyle::StandardPixmap icon, const QString& tip)
{
    auto* b = new QToolButton(this);
    b->setIcon(style()->standardIcon(icon));
    b->setToolTip(tip);
    return b;
}

void SqlDataTableDialog::readRecords()
{
    records_ = tables().records();
}

void SqlDataTableDialog::showRecord(int index)
{
    if (records_.isEmpty()) {
        current_ = -1;
        clearBoxes();
    } else {
        // Clamped to the list: with 3 records index 5 gives 2 and index -1 gives 0.
        current_ = qBound(0, index, int(records_.size()) - 1);
        const SqlDataTable& r = records_[current_];
        // findText gives -1 for a system not in the list, so the edit text is set next to still
        // show the record's name.
        system_->setCurrentIndex(system_->findText(r.system));
        system_->setEditText(r.system);
        // Sources are refilled for the record's system before its source text is set over them.
        fillSources();
        table_->setText(r.table);
        source_->setEditText(r.sourceTable);
        enterable_->setChecked(r.enterable);
        sql_->setPlainText(r.sql);
    }
    // Any call, even on an empty list, returns to Browse.
    mode_ = Mode::Browse;
    updateNavigator();
}

void SqlDataTableDialog::clearBoxes()
{
    {
        // The system combo's signals are blocked only inside this block, while it is cleared; the
        // source combo is cleared after the block ends.
        const QSignalBlocker block(system_);
        system_->setCurrentIndex(-1);
        system_->setEditText(QString());
    }
    clear(source_);
    source_->setEditText(QString());
    table_->clear();
    enterable_->setChecked(false);
    sql_->clear();
}

void SqlDataTableDialog::fillSources()
{
    // The source text is saved and put back after the list is refilled for the current system
    // text.
    const QString text = source_->currentText();
    fill(source_, tablesByKey(system_->currentText()));
    source_->setEditText(text);
}

SqlDataTable SqlDataTableDialog::recordInBoxes() const
{
    // Every text but the SQL is trimmed; the SQL is kept as typed.
    return {system_->currentText().trimmed(), table_->text().trimmed(), source_->currentText().trimmed(),
            enterable_->isChecked(), sql_->toPlainText()};
}

void SqlDataTableDialog::writeRecord()
{
    const SqlDataTable record = recordInBoxes();
    std::optional<SqlDataTable> original;
    // Only a non-insert write with a shown record sends that record as the original; Insert or no
    // record sends none.
    if (mode_ != Mode::Insert && current_ >= 0)
        original = records_[current_];
    // On failure nothing is reread and the boxes keep what was typed.
    if (!report(tables().write(record, original)))
        return;
    readRecords();
    // After the reread the written record is found again by system and table; the last match wins,
    // and with no match the last record is shown.
    int index = int(records_.size()) - 1;
    for (int i = 0; i < records_.size(); ++i)
        if (records_[i].system == record.system && records_[i].table == record.table)
            index = i;
    showRecord(index);
}

void SqlDataTableDialog::deleteRecord()
{
    if (mode_ == Mode::Insert || current_ < 0)
        return;
    // The position is kept so the record after the deleted one takes its place; deleting index 4
    // of 5 shows index 3 through showRecord's clamp.
    const int at = current_;
    tables().remove(records_[at]);
    readRecords();
    showRecord(at);
}

void SqlDataTableDialog::updateNavigator()
{
    const int count = int(records_.size());
    // 0/count for none or a new record, otherwise 1-based: current_ 2 of 5 records shows 3/5.
    position_->setText(current_ < 0 ? QStringLiteral("0/%1").arg(count)
                                    : QStringLiteral("%1/%2").arg(current_ + 1).arg(count));
    // From a new record the first and last records are still reachable.
    first_->setEnabled(count > 0 && current_ != 0);
    prior_->setEnabled(current_ > 0);
    // Next needs a shown record before the last, so it is off at -1 even when records exist.
    next_->setEnabled(current_ >= 0 && current_ < count - 1);
    last_->setEnabled(count > 0 && current_ != count - 1);
}

} // namespace kesto
