#include "runtime/importing/MainFormImport.h"

#include "core/config/Folders.h"
#include "core/grid/TableWindowModel.h"
#include "runtime/importing/TLoadDataForm.h"
#include "runtime/importing/TLoadExcelForm.h"
#include "runtime/importing/TLoadTextForm.h"
#include "runtime/shell/TMainForm.h"

namespace kesto {

MainFormImport::MainFormImport(TMainForm& form) : QObject(&form), form_(form)
{
    connect(&form, &TMainForm::commandRequested, this, &MainFormImport::command);
}

void MainFormImport::command(const QString& path)
{
    if (!path.startsWith(QLatin1String("文件/导入/")) || form_.currentTable().isEmpty())
        return;
    ImportTarget target{&form_.database(), form_.currentSystem(), form_.currentTable(), form_.fields(),
                        Folders::dataIniPath()};
    std::unique_ptr<QDialog> dialog;
    if (path.endsWith(QLatin1String("导入数据库文件")))
        dialog = std::make_unique<TLoadDataForm>(target, &form_);
    else if (path.endsWith(QLatin1String("导入Excel文件")))
        dialog = std::make_unique<TLoadExcelForm>(target, &form_);
    else if (path.endsWith(QLatin1String("导入文本文件")))
        dialog = std::make_unique<TLoadTextForm>(target, &form_);
    else
        return;
    dialog->exec();
    dialog.reset();
    if (TableWindowModel* model = form_.dataModel())
        model->refresh();
    form_.refreshRecordCount();
}

} // namespace kesto
