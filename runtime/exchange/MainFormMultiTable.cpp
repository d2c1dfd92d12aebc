/*
 * Wires the two "多表操作" menu commands of the main window to modal dialogs: one imports rows from
 * another table into the open one, the other moves the current record to another table. Each
 * command first checks that a table is open, then runs its dialog. Only when the dialog is
 * accepted does it re-read the open table's model and refresh the record count the window shows.
 */
#include "runtime/exchange/MainFormMultiTable.h"

#include "core/auth/UserRights.h"
#include "core/config/Folders.h"
#include "core/grid/TableWindowModel.h"
#include "core/workspace/CatalogueMenu.h"
#include "runtime/exchange/TLoadTableForm.h"
#include "runtime/exchange/TTransferForm.h"
#include "runtime/shell/MainMenus.h"
#include "runtime/shell/TMainForm.h"

#include <QAction>
#include <QSqlRecord>
#include <QTableView>

namespace kesto {

MainFormMultiTable::MainFormMultiTable(TMainForm& form) : QObject(&form), form_(form)
{
    const MainMenus& m = form.menus();
    // A menu entry that the window's menus do not provide is left unconnected; nothing fails.
    if (QAction* a = m.action(QStringLiteral("多表操作/从它表中导入数据")))
        connect(a, &QAction::triggered, this, &MainFormMultiTable::importFromOtherTable);
    if (QAction* a = m.action(QStringLiteral("多表操作/转移记录到它表")))
        connect(a, &QAction::triggered, this, &MainFormMultiTable::moveRecordToOtherTable);
}

void MainFormMultiTable::importFromOtherTable()
{
    if (form_.currentTable().isEmpty())
        return;
    TLoadTableForm dialog({&form_.database(), form_.currentSystem(), form_.currentTable(), form_.fields(),
                           Folders::dataIniPath()},
                          &form_);
    // A cancelled import leaves the table and its count untouched.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The open table again, without repainting meanwhile, and its new count.
    form_.setUpdatesEnabled(false);
    if (TableWindowModel* model = form_.dataModel())
        model->refresh();
    form_.setUpdatesEnabled(true);
    form_.refreshRecordCount();
}

void MainFormMultiTable::moveRecordToOtherTable()
{
    TableWindowModel* model = form_.dataModel();
    const int row = form_.currentRow();
    // Nothing is moved without a model, an open table and a current row inside the model's rows; a
    // current row of -1 (no selection) stops here.
    if (!model || form_.currentTable().isEmpty() || row < 0 || row >= model->rowCount())
        return;
    // The current row is copied as field name to value and handed to the transfer dialog with the
    // model's key condition and that row's key.
    QVariantMap read;
    const QSqlRecord record = model->record(row);
    for (int i = 0; i < record.count(); ++i)
        read.insert(record.fieldName(i), record.value(i));
    const RowKey key{model->rowKeyCondition(), model->rowKey(row), read};
    // Only the systems permitted to the current user are offered as destinations.
    TTransferForm dialog(form_.database(), permittedSystems(Folders::dataIni(), form_.database(), CurrentUser::instance()),
                         form_.currentTable(), key, &form_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The table is re-read so that it shows what the transfer left in it.
    model->refresh();
    form_.refreshRecordCount();
}

} // namespace kesto
