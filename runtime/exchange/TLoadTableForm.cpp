/*
 * Import dialog that fills the open table from another table. Choosing a system fills the table
 * box with that system's tables, and choosing a table lists its columns, all ticked. The ticked
 * columns drive a two-column grid that maps source columns to fields of the open table. The grid
 * is filled by namesake, automatic or manual matching and edited through a drop-down placed over a
 * target cell; an optional condition and order from the advanced query narrow the source rows.
 * importRows checks the request, loads the open table's write rules, appends the rows, reports
 * repeated values and any indexes it made, and then accepts.
 */
#include "runtime/exchange/TLoadTableForm.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/config/ConfigFile.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/exchange/TableCopy.h"
#include "core/metadata/Catalogue.h"
#include "core/relations/LevelRules.h"
#include "runtime/query/AdvancedQuery.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kesto {

namespace {

// StepCaption titles the import's own outcome messages, ChoiceCaption the mapping choices and the
// repeated-value warning; the two differ only in trailing blanks.
const QString StepCaption = QStringLiteral("警告   ");
const QString ChoiceCaption = QStringLiteral("警告  ");

} // namespace

TLoadTableForm::TLoadTableForm(ImportTarget target, QWidget* parent)
    : QDialog(parent), target_(std::move(target)), system_(new QComboBox(this)), table_(new QComboBox(this)),
      columns_(new QListWidget(this)), grid_(new QTableWidget(2, 2, this)),
      condition_(new QPushButton(QStringLiteral("导入条件"), this))
{
    setWindowTitle(QStringLiteral("从其他数据表中导入数据"));
    // This catalogue only fills the system list; each change of system builds a fresh Catalogue to
    // list that system's tables.
    const Catalogue catalogue(Folders::dataIni(), Folders::programIni(), *target_.db);
    system_->addItems(catalogue.systems());
    system_->setCurrentIndex(-1);
    connect(system_, &QComboBox::currentTextChanged, this, [this](const QString& system) {
        table_->clear();
        table_->addItems(Catalogue(Folders::dataIni(), Folders::programIni(), *target_.db).tablesByKey(system));
        // The table box ends with no current table, which reaches tableChosen as an empty name and
        // leaves the column list empty until a table is picked.
        table_->setCurrentIndex(-1);
    });
    connect(table_, &QComboBox::currentTextChanged, this, &TLoadTableForm::tableChosen);
    // A click and a tick change both rebuild the grid, so either one discards the matching and the
    // targets chosen so far.
    connect(columns_, &QListWidget::itemClicked, this, &TLoadTableForm::rebuildMapping);
    connect(columns_, &QListWidget::itemChanged, this, &TLoadTableForm::rebuildMapping);

    grid_->setHorizontalHeaderLabels({QStringLiteral("源数据表字段"), QStringLiteral("当前数据表字段")});
    grid_->setColumnWidth(0, 141);
    grid_->setColumnWidth(1, 144);
    grid_->verticalHeader()->setDefaultSectionSize(22);
    // Cells are never edited directly; a target changes only through the drop-down and
    // chooseTarget.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The minimum width covers both columns and the row header, plus 24 more.
    grid_->setMinimumWidth(141 + 144 + grid_->verticalHeader()->sizeHint().width() + 24);
    connect(grid_, &QTableWidget::cellPressed, this, &TLoadTableForm::pressCell);

    auto* current = new QLabel(QStringLiteral("当前数据表：") + target_.table, this);
    auto* sourceGroup = new QGroupBox(QStringLiteral("源数据表"), this);
    auto* sourceForm = new QFormLayout;
    sourceForm->addRow(QStringLiteral("信息系统"), system_);
    sourceForm->addRow(QStringLiteral("数据库表名"), table_);
    auto* sourceLayout = new QVBoxLayout(sourceGroup);
    sourceLayout->addLayout(sourceForm);
    sourceLayout->addWidget(new QLabel(QStringLiteral("选择字段"), this));
    sourceLayout->addWidget(columns_);

    auto* automatic = new QPushButton(QStringLiteral("自动匹配"), this);
    auto* manual = new QPushButton(QStringLiteral("手工匹配"), this);
    connect(automatic, &QPushButton::clicked, this, &TLoadTableForm::automaticMatch);
    connect(manual, &QPushButton::clicked, this, &TLoadTableForm::manualMatch);
    auto* mappingGroup = new QGroupBox(QStringLiteral("字段匹配"), this);
    auto* matchButtons = new QHBoxLayout;
    matchButtons->addWidget(automatic);
    matchButtons->addWidget(manual);
    matchButtons->addStretch();
    auto* mappingLayout = new QVBoxLayout(mappingGroup);
    mappingLayout->addWidget(grid_);
    mappingLayout->addLayout(matchButtons);

    auto* run = new QPushButton(QStringLiteral("导入"), this);
    run->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    connect(condition_, &QPushButton::clicked, this, &TLoadTableForm::askCondition);
    connect(run, &QPushButton::clicked, this, &TLoadTableForm::importRows);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(condition_);
    buttons->addWidget(run);
    buttons->addWidget(cancel);

    auto* groups = new QHBoxLayout;
    groups->addWidget(sourceGroup);
    groups->addWidget(mappingGroup, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(current);
    layout->addLayout(groups);
    layout->addLayout(buttons);
}

void TLoadTableForm::tableChosen(const QString& table)
{
    // The list's signals are blocked so that refilling it does not rebuild the mapping once per
    // item; the grid keeps its lines.
    const QSignalBlocker quiet(columns_);
    columns_->clear();
    // A condition was built against the former source's values.
    conditionText_.clear();
    orderText_.clear();
    // The chosen name is looked up as a stored table, whose columns are then listed; an empty
    // choice or a name with no stored table leaves the list empty.
    const QString stored = exchange::existingTable(*target_.db, table);
    if (table.isEmpty() || stored.isEmpty())
        return;
    for (const ColumnInfo& c : target_.db->columns(stored)) {
        auto* item = new QListWidgetItem(c.name, columns_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
}

QStringList TLoadTableForm::tickedColumns() const
{
    QStringList ticked;
    for (int i = 0; i < columns_->count(); ++i)
        if (columns_->item(i)->checkState() == Qt::Checked)
            ticked << columns_->item(i)->text();
    return ticked;
}

void TLoadTableForm::showLines(const exchange::MappingLines& lines)
{
    // The drop-down belongs to the old lines, so it is removed first.
    hideDropDown();
    grid_->clearContents();
    grid_->setRowCount(int(lines.size()));
    // Each line becomes one grid row, with the source in column 0 and the target in column 1.
    for (int row = 0; row < lines.size(); ++row) {
        grid_->setItem(row, 0, new QTableWidgetItem(lines.at(row).source));
        grid_->setItem(row, 1, new QTableWidgetItem(lines.at(row).target));
    }
}

exchange::MappingLines TLoadTableForm::lines() const
{
    exchange::MappingLines out;
    for (int row = 0; row < grid_->rowCount(); ++row) {
        const QTableWidgetItem* source = grid_->item(row, 0);
        const QTableWidgetItem* target = grid_->item(row, 1);
        // A missing cell reads as an empty string, so every grid row yields exactly one line.
        out.append({source ? source->text() : QString(), target ? target->text() : QString()});
    }
    return out;
}

void TLoadTableForm::rebuildMapping()
{
    showLines(exchange::TableMapping::namesakes(tickedColumns(), target_.fields.names));
}

void TLoadTableForm::automaticMatch()
{
    showLines(exchange::TableMapping::automatic(tickedColumns(), target_.fields.names));
}

void TLoadTableForm::manualMatch()
{
    showLines(exchange::TableMapping::manual(tickedColumns()));
}

// deleteLater defers destruction to the event loop; the QPointer also becomes null if the box is
// destroyed in some other way.
void TLoadTableForm::hideDropDown()
{
    if (dropDown_)
        dropDown_->deleteLater();
    dropDown_ = nullptr;
}

void TLoadTableForm::pressCell(int row, int column)
{
    hideDropDown();
    // Only column 1 holds targets; a press anywhere else, or on a row out of range, just hides the
    // drop-down.
    if (column != 1 || row < 0 || row >= grid_->rowCount())
        return;
    auto* box = new QComboBox(grid_->viewport());
    box->addItems(target_.fields.names);
    const QTableWidgetItem* cell = grid_->item(row, 1);
    // Empty or unknown cell text gives indexOf -1, so the box opens with nothing selected.
    box->setCurrentIndex(int(target_.fields.names.indexOf(cell ? cell->text() : QString())));
    const QRect r = grid_->visualRect(grid_->model()->index(row, column));
    // The box is a child of the viewport, so the cell's visual rect places it directly; it is
    // drawn 5 pixels larger each way.
    box->setGeometry(r.x(), r.y(), r.width() + 5, r.height() + 5);
    box->show();
    // A refused choice puts the box back on the text the cell holds.
    connect(box, &QComboBox::activated, this, [this, row, box](int index) {
        if (!chooseTarget(row, box->itemText(index))) {
            // Back to what the cell holds.
            const QTableWidgetItem* cell = grid_->item(row, 1);
            box->setCurrentIndex(int(target_.fields.names.indexOf(cell ? cell->text() : QString())));
        }
    });
    dropDown_ = box;
}

bool TLoadTableForm::chooseTarget(int line, const QString& field)
{
    const int index = target_.fields.indexOf(field);
    // The field must belong to the open table and the line must lie within the grid.
    if (line < 0 || line >= grid_->rowCount() || index < 0)
        return false;
    // Each target may be used only once. The check includes this line too, so choosing again the
    // field the line already has is also refused with the warning.
    for (int row = 0; row < grid_->rowCount(); ++row) {
        if (const QTableWidgetItem* cell = grid_->item(row, 1); cell && cell->text() == field) {
            Messenger::current().warning(QStringLiteral("此字段已被设置！  "), ChoiceCaption);
            return false;
        }
    }
    // The question depends on the field's type name and may be empty, meaning no confirmation is
    // needed; otherwise only "是" lets the choice through.
    const QString question = exchange::TableMapping::typeQuestion(target_.fields.typeNames.value(index));
    if (!question.isEmpty()
        && Messenger::current().question(question, ChoiceCaption, Messenger::Buttons::YesNo) != Messenger::Answer::Yes)
        return false;
    // A row that has no target cell gets one before its text is set.
    if (!grid_->item(line, 1))
        grid_->setItem(line, 1, new QTableWidgetItem);
    grid_->item(line, 1)->setText(field);
    return true;
}

void TLoadTableForm::askCondition()
{
    const QString source = exchange::existingTable(*target_.db, table_->currentText());
    // Nothing happens unless the chosen source table exists.
    if (source.isEmpty())
        return;
    const Dialect& d = target_.db->dialect();
    // The query is built on the open table's field names, shown as they are and used for both
    // filtering and sorting, but it reads FROM the source table; this is why tableChosen clears
    // the condition when the source changes.
    QueryFields fields;
    fields.names = target_.fields.names;
    fields.displayNames = target_.fields.names;
    fields.typeNames = target_.fields.typeNames;
    for (const QString& name : target_.fields.names)
        fields.columns << d.ident(name);
    fields.sortColumns = fields.columns;
    fields.from = d.ident(source);
    const QueryContext context{*target_.db, fields, target_.table, Folders::programIniPath()};
    // A cancelled query returns nothing and keeps the earlier condition and order.
    if (const auto request = TQueryField::run(context, this))
        setCondition(request->condition, request->order);
}

void TLoadTableForm::setCondition(const QString& condition, const QString& order)
{
    conditionText_ = condition;
    orderText_ = order;
}

bool TLoadTableForm::importRows()
{
    const QString source = table_->currentText();
    // An import needs a chosen table and at least one listed column, ticked or not.
    if (source.isEmpty() || columns_->count() == 0)
        return false;
    const exchange::OtherTableImport request{source, lines(), conditionText_, orderText_};
    // importRefusal returns a reason, or empty when the import may go ahead; a reason is shown as
    // a warning and nothing is written.
    if (const QString why = exchange::importRefusal(*target_.db, target_.table, target_.fields, request); !why.isEmpty()) {
        Messenger::current().warning(why, StepCaption);
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ImportResult result;
    try {
        // The rules are loaded inside the try, so a failure there is reported the same way as a
        // failed import.
        LevelRules rules = loadWriteRules(*target_.db, ConfigFile(target_.dataIniPath), target_.system, target_.fields,
                                          target_.table);
        result = exchange::importFromTable(*target_.db, target_.table, target_.fields, &rules, request);
    } catch (const Error& e) {
        QApplication::restoreOverrideCursor();
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
        return false;
    }
    QApplication::restoreOverrideCursor();
    // imported_ is set only on success, and imported() returns it.
    imported_ = result.rows;
    if (!result.repeatedFields.isEmpty()) {
        QStringList names;
        for (const QString& f : result.repeatedFields)
            names << target_.fields.aliases.value(target_.fields.indexOf(f), f);
        Messenger::current().warning(
            QStringLiteral("导入的记录中，以下字段的值与已有记录重复：%1").arg(names.join(QStringLiteral("、"))),
            ChoiceCaption);
    }
    QString done = QStringLiteral("导入完毕！  ");
    if (!result.madeIndexes.isEmpty())
        done += QStringLiteral("\n为保持关联和规则，已建立缺少的索引：%1").arg(result.madeIndexes.join(QStringLiteral("、")));
    Messenger::current().info(done, StepCaption);
    // Accepting closes the dialog with Accepted, the result on which MainFormMultiTable re-reads
    // the open table.
    accept();
    return true;
}

} // namespace kesto
