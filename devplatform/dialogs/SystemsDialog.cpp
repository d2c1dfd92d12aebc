/*
 * Lists the catalogue's systems, deletes the selected one and moves the selected one up or down by
 * one place. Each change goes through catalogue() and then rereads the list from systemNames.
 */
#include "devplatform/dialogs/SystemsDialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {

SystemsDialog::SystemsDialog(Database& db, QWidget* parent)
    : DefinitionDialog(db, QStringLiteral("删除或调整信息系统"), parent)
    , systems_(newList())
    , delete_(newButton(QStringLiteral("删除")))
    , up_(newButton(QStringLiteral("向上移动")))
    , down_(newButton(QStringLiteral("向下移动")))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("选择要剔除的系统名称，然后单击\"删除\"按钮"), this));
    layout->addLayout(beside(systems_, {delete_, up_, down_}), 1);
    layout->addLayout(bottomRow());

    onClick(delete_, [this] {
        const QString system = selectedLine(systems_);
        // With no system selected the delete is skipped.
        if (system.isEmpty())
            return;
        catalogue().deleteSystem(system);
        readSystems();
    });
    onClick(up_, [this] { move(-1); });
    onClick(down_, [this] { move(1); });

    readSystems();
}

void SystemsDialog::readSystems()
{
    showLines(systems_, systemNames());
}

void SystemsDialog::move(int step)
{
    // No selection gives from -1, passed on with -1 plus step; moveSystem decides whether anything
    // moves.
    const int from = selectedLine(systems_).isEmpty() ? -1 : systems_->currentRow();
    if (!catalogue().moveSystem(from, from + step))
        return;
    // After a move the list is reread and the selection follows the system: moving row 2 up
    // selects row 1.
    readSystems();
    systems_->setCurrentRow(from + step);
}

} // namespace kesto
