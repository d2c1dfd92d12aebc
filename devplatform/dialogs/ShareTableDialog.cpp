/*
 * Picks a source system, one of its tables and a target system, then asks the catalogue to share
 * that table into the target. The table list follows the source choice, and the dialog is accepted
 * only when report accepts the share result.
 */
#include "devplatform/dialogs/ShareTableDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {

ShareTableDialog::ShareTableDialog(Database& db, QWidget* parent)
    : DefinitionDialog(db, QStringLiteral("设置共用数据库表"), parent)
    , tables_(newList())
    , ok_(newButton(QStringLiteral("确定")))
{
    // The inherited close button is relabelled as cancel, because OK is what accepts here.
    closeButton()->setText(QStringLiteral("取消"));
    auto* grid = new QGridLayout;
    source_ = addChoice(grid, 0, 0, QStringLiteral("选择原信息系统"));
    auto* tablesLabel = new QLabel(QStringLiteral("选择共享数据库表"), this);
    tablesLabel->setBuddy(tables_);
    grid->addWidget(tablesLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(tables_, 1, 1);
    target_ = addChoice(grid, 2, 0, QStringLiteral("选择现信息系统"));
    grid->setRowStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(bottomRow({ok_}));

    // The table list is refilled from the source system's tables by key on each source change.
    onChoose(source_, [this] { showLines(tables_, tablesByKey(chosen(source_))); });
    onClick(ok_, [this] {
        Catalogue c = catalogue();
        // The selected line is passed as shown, empty when nothing is selected; an accepted share
        // closes the dialog.
        if (report(c.shareTable(selectedLine(tables_), chosen(source_), chosen(target_))))
            accept();
    });

    // Both combos get the same list, and nothing here stops the same system being chosen as source
    // and target.
    const QStringList systems = systemNames();
    fill(source_, systems);
    fill(target_, systems);
}

} // namespace kesto
