/*
 * Shows the chosen system's tables as check boxes marked from the catalogue and, on OK, writes
 * back the check state of every listed table through setTableShown. Only the tables of the system
 * shown at that moment are sent.
 */
#include "devplatform/dialogs/TableVisibilityDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {

TableVisibilityDialog::TableVisibilityDialog(Database& db, QWidget* parent)
    : DefinitionDialog(db, QStringLiteral("设置数据库表显示与否"), parent)
    , tables_(newList())
    , ok_(newButton(QStringLiteral("确定")))
{
    auto* grid = new QGridLayout;
    system_ = addChoice(grid, 0, 0, QStringLiteral("信息系统"));
    auto* tablesLabel = new QLabel(QStringLiteral("数据库表"), this);
    tablesLabel->setBuddy(tables_);
    grid->addWidget(tablesLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(tables_, 1, 1);
    grid->setRowStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(bottomRow({ok_}));

    onChoose(system_, [this] { readTables(); });
    onClick(ok_, [this] {
        // Every row is sent with its name and whether it is checked, changed or not; unchanged
        // rows carry the stored value back.
        QList<TableShown> shown;
        for (int i = 0; i < tables_->count(); ++i) {
            const QListWidgetItem* item = tables_->item(i);
            shown.append({item->text(), item->checkState() == Qt::Checked});
        }
        Catalogue c = catalogue();
        // The dialog stays open after OK whatever report gives.
        report(c.setTableShown(shown));
    });

    fill(system_, systemNames());
}

void TableVisibilityDialog::readTables()
{
    tables_->clear();
    // One Catalogue value answers isTableShown for every row.
    const Catalogue c = catalogue();
    for (const QString& table : tablesByKey(chosen(system_))) {
        auto* item = new QListWidgetItem(table, tables_);
        // Adding the user-checkable flag gives each item a check box, whose state is then set from
        // storage.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(c.isTableShown(table) ? Qt::Checked : Qt::Unchecked);
    }
}

} // namespace kesto
