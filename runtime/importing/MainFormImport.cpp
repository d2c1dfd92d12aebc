#include "runtime/importing/MainFormImport.h"

#include "core/config/Folders.h"
#include "core/grid/TableWindowModel.h"
#include "runtime/editing/MainFormEditing.h"
#include "runtime/editing/RecordEditor.h"
#include "runtime/importing/TLoadDataForm.h"
#include "runtime/importing/TLoadExcelForm.h"
#include "runtime/importing/TLoadTextForm.h"
#include "runtime/shell/TMainForm.h"

namespace kesto {

MainFormImport::MainFormImport(TMainForm& form) : QObject(&form), form_(form)
{
    connect(&form, &TMainForm::commandRequested, this, &MainFormImport::command);
}

void MainFormImport::command(Cmd command)
{
    if (command != Cmd::ImportDatabaseFile && command != Cmd::ImportExcelFile && command != Cmd::ImportTextFile)
        return;
    if (form_.currentTable().isEmpty())
        return;
    // A record being typed is written first, as before any other command that reads the
    // table again; when it cannot be, its message stands and nothing is imported, so the
    // typing is still there to mend.
    if (const auto* editing = form_.findChild<MainFormEditing*>(); editing && !editing->editor()->finishEditing())
        return;
    ImportTarget target{&form_.database(), form_.currentSystem(), form_.currentTable(), form_.fields(),
                        Folders::dataIniPath()};
    std::unique_ptr<QDialog> dialog;
    if (command == Cmd::ImportDatabaseFile)
        dialog = std::make_unique<TLoadDataForm>(target, &form_);
    else if (command == Cmd::ImportExcelFile)
        dialog = std::make_unique<TLoadExcelForm>(target, &form_);
    else
        dialog = std::make_unique<TLoadTextForm>(target, &form_);
    dialog->exec();
    dialog.reset();
    if (TableWindowModel* model = form_.dataModel())
        model->refresh();
    form_.refreshRecordCount();
}

} // namespace kesto
