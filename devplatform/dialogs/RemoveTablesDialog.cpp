/*
 * Deletes, takes out or reorders the tables of one chosen system. The list holds the system's
 * tables by key and is reread after each change that goes through. Every change goes through a
 * fresh catalogue. Only deletion asks for confirmation first.
 */
#include "devplatform/dialogs/RemoveTablesDialog.h"

#include "controls/Messenger.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {

RemoveTablesDialog::RemoveTablesDialog(Database& db, QWidget* parent)
    : DefinitionDialog(db, QStringLiteral("剔除或调整数据库表"), parent)
    , tables_(newList())
    , delete_(newButton(QStringLiteral("删除")))
    , remove_(newButton(QStringLiteral("移出")))
    , up_(newButton(QStringLiteral("向上移动")))
    , down_(newButton(QStringLiteral("向下移动")))
{
    auto* grid = new QGridLayout;
    system_ = addChoice(grid, 0, 0, QStringLiteral("选择要删除数据库表所在的信息系统"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(QStringLiteral("选择要剔除的数据库表，然后单击\"删除\"按钮"), this));
    layout->addLayout(beside(tables_, {delete_, remove_, up_, down_}), 1);
    layout->addLayout(bottomRow());

    onChoose(system_, [this] { readTables(); });
    onClick(delete_, [this] { deleteTable(); });
    onClick(remove_, [this] { removeTable(); });
    onClick(up_, [this] { move(-1); });
    onClick(down_, [this] { move(1); });

    fill(system_, systemNames());
}

void RemoveTablesDialog::readTables()
{
    showLines(tables_, tablesByKey(chosen(system_)));
}

// Deleting drops the table and its rows, so it is asked once more.
void RemoveTablesDialog::deleteTable()
{
    const QString table = selectedLine(tables_);
    // With no table selected, nothing happens and no question is asked.
    if (table.isEmpty())
        return;
    // Any answer other than Ok leaves the table and the list as they were.
    if (Messenger::current().question(QStringLiteral("确实要删除吗?  "), QStringLiteral("警告  "),
                                      Messenger::Buttons::OkCancel)
        != Messenger::Answer::Ok)
        return;
    catalogue().deleteTable(table, chosen(system_));
    readTables();
}

void RemoveTablesDialog::removeTable()
{
    const QString table = selectedLine(tables_);
    if (table.isEmpty())
        return;
    // Takes the table out of the chosen system without a question, unlike deletion.
    catalogue().removeTableFromSystem(table, chosen(system_));
    readTables();
}

void RemoveTablesDialog::move(int step)
{
    // -1 stands for no selection. Example: row 3 selected and step 1 calls moveTable(system, 3,
    // 4). If it succeeds, the list is reread and row 4 becomes current.
    const int from = selectedLine(tables_).isEmpty() ? -1 : tables_->currentRow();
    // If the move is refused, the list and its selection are left as they were.
    if (!catalogue().moveTable(chosen(system_), from, from + step))
        return;
    readTables();
    tables_->setCurrentRow(from + step);
}

} // namespace kesto
