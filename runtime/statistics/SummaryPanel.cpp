/*
 * Builds the settings panel shared by the summary report and the chart. It holds a table box
 * filled from the catalogue's tables for the system, two check-list edits for group and sum
 * columns, three aggregate radio buttons and the condition rows on the right. Picking a table runs
 * chooseTable, which reads the columns once and passes them to both lists and the conditions.
 * aggregate, groupKinds and condition read the choices back for a statement. Callers add their own
 * widgets into extra(), beside the aggregate box.
 */
#include "runtime/statistics/SummaryPanel.h"

#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/metadata/Catalogue.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kesto {

SummaryPanel::SummaryPanel(Database& db, const QString& system, QWidget* parent) : QWidget(parent), db_(db)
{
    auto* layout = new QHBoxLayout(this);
    auto* form = new QFormLayout;
    tableBox_ = new QComboBox(this);
    tableBox_->setObjectName(QStringLiteral("tableBox"));
    try {
        // A catalogue error leaves the table box empty instead of failing construction.
        tableBox_->addItems(Catalogue(Folders::dataIni(), Folders::programIni(), db).tablesByKey(system));
    } catch (const Error&) {
    }
    // No table starts chosen, so table() stays empty until one is picked.
    tableBox_->setCurrentIndex(-1);
    // activated fires only for a user's pick; code can call chooseTable directly.
    connect(tableBox_, &QComboBox::activated, this, [this](int i) { chooseTable(tableBox_->itemText(i)); });
    groups_ = new CheckListEdit(this);
    groups_->setObjectName(QStringLiteral("groupFields"));
    sums_ = new CheckListEdit(this);
    sums_->setObjectName(QStringLiteral("summaryFields"));
    form->addRow(QStringLiteral("数据库表"), tableBox_);
    form->addRow(QStringLiteral("分组字段"), groups_);
    form->addRow(QStringLiteral("汇总字段"), sums_);
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    auto* box = new QGroupBox(QStringLiteral("汇总方式"), this);
    auto* row = new QHBoxLayout(box);
    const char* names[] = {"总和", "平均", "个数"};
    for (int i = 0; i < 3; ++i) {
        aggregates_[i] = new QRadioButton(QString::fromUtf8(names[i]), box);
        row->addWidget(aggregates_[i]);
    }
    // Sum is the default aggregate.
    aggregates_[0]->setChecked(true);
    // The aggregate and the dialog's own choices side by side: the panel stays low and
    // leaves the height to the results.
    auto* choices = new QHBoxLayout;
    choices->addWidget(box);
    extra_ = new QVBoxLayout;
    choices->addLayout(extra_);
    left->addLayout(choices);
    left->addStretch(1);
    layout->addLayout(left);
    conditions_ = new ConditionRows(db, this);
    // The condition rows take the remaining width.
    layout->addWidget(conditions_, 1);
}

void SummaryPanel::chooseTable(const QString& table)
{
    table_ = table;
    columns_ = TableColumns::read(db_, table);
    // Groups start unticked and sums start with every numeric column ticked. The lists' edits stay
    // empty until the lists are closed.
    groups_->setItems(columns_.names, false);
    sums_->setItems(columns_.numeric(), true);
    conditions_->setColumns(columns_);
    // Keeps the box in step when chooseTable is called from code; an unknown table leaves the box
    // with no current entry.
    tableBox_->setCurrentIndex(tableBox_->findText(table));
}

SummaryStatement::Aggregate SummaryPanel::aggregate() const
{
    // Checks Avg, then Count; anything else, including no checked button, counts as Sum.
    if (aggregates_[1]->isChecked())
        return SummaryStatement::Aggregate::Avg;
    if (aggregates_[2]->isChecked())
        return SummaryStatement::Aggregate::Count;
    return SummaryStatement::Aggregate::Sum;
}

void SummaryPanel::setAggregate(SummaryStatement::Aggregate a)
{
    // Sum maps to button 0, Avg to 1 and any other value to 2.
    aggregates_[a == SummaryStatement::Aggregate::Sum ? 0 : a == SummaryStatement::Aggregate::Avg ? 1 : 2]->setChecked(true);
}

QList<FieldKind> SummaryPanel::groupKinds() const
{
    QList<FieldKind> out;
    for (const QString& g : groups_->checkedItems())
        out << columns_.kinds.value(int(columns_.names.indexOf(g)));
    return out;
}

QString SummaryPanel::condition() const
{
    return SummaryStatement::conditionText(db_.dialect(), conditions_->rows());
}

void SummaryPanel::hideLists()
{
    groups_->hideList();
    sums_->hideList();
}

} // namespace kesto
