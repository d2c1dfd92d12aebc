/*
 * Wires the main window's exchange commands: export to Word or Excel through commandRequested, and
 * save-as, backup, restore, compaction and a new table from an old one through menu actions
 * wrapped in runShowingErrors. Export builds an ExportSource from the main grid, from a join, or
 * from the level-2 related grid, and hands it to TDeriveForm. Restore and compaction close the
 * window's datasets before the database file is touched and reopen the table that was open. The
 * object holds only a reference to the main form, which is also its QObject parent.
 */
#include "runtime/exchange/MainFormExchange.h"

#include "controls/Messenger.h"
#include "controls/TNewTableForm.h"
#include "core/Error.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/exchange/SystemBackup.h"
#include "core/exchange/TableCopy.h"
#include "core/grid/TableWindowModel.h"
#include "core/metadata/Catalogue.h"
#include "runtime/exchange/TBackupForm.h"
#include "runtime/exchange/TDeriveForm.h"
#include "runtime/exchange/TSaveTableForm.h"
#include "runtime/relations/LevelGrid.h"
#include "runtime/shell/MainMenus.h"
#include "runtime/shell/TMainForm.h"

#include <QAction>
#include <QApplication>

namespace kesto {

MainFormExchange::MainFormExchange(TMainForm& form) : QObject(&form), form_(form)
{
    // Export arrives as a window command rather than a menu action; every other command is ignored
    // here.
    connect(&form, &TMainForm::commandRequested, this, [this](Cmd command) {
        if (command == Cmd::ExportToWord || command == Cmd::ExportToExcel)
            exportCommand();
    });
    const MainMenus& m = form.menus();
    // A menu path with no action is skipped silently; each handler that is connected runs through
    // runShowingErrors.
    auto on = [this, &m](const QString& path, const std::function<void()>& command) {
        if (QAction* a = m.action(path))
            connect(a, &QAction::triggered, this, [command] { runShowingErrors(command); });
    };
    on(QStringLiteral("文件/数据表另存为"), [this] { saveTableAs(); });
    on(QStringLiteral("文件/备份"), [this] { backup(TBackupForm::Backup); });
    on(QStringLiteral("文件/恢复"), [this] { backup(TBackupForm::Restore); });
    on(QStringLiteral("系统设置/压缩数据库"), [this] { compact(); });
    on(QStringLiteral("多表操作/利用旧表创建新表"), [this] {
        TNewTableForm dialog(form_.database(), &form_);
        dialog.exec();
    });
}

// For a single table, each field is exported under its alias, or its name when the alias is
// missing, and an unknown type name is exported as String.
exchange::ExportSource MainFormExchange::mainRows() const
{
    if (form_.multiTable())
        return joinRows();
    exchange::ExportSource source;
    const TableFields& f = form_.fields();
    source.table = form_.currentTable();
    for (int i = 0; i < f.count(); ++i) {
        const auto kind = fieldKindFromName(f.typeNames.value(i));
        source.fields << exchange::ExportField{f.names.at(i), f.aliases.value(i, f.names.at(i)),
                                               kind.value_or(FieldKind::String)};
    }
    // Condition and order come from the grid model when it has a table; otherwise from the
    // window's filter and order texts.
    if (const TableWindowModel* model = form_.dataModel(); model && !model->table().isEmpty()) {
        source.table = model->table();
        source.condition = model->condition();
        source.order = model->order();
    } else {
        source.condition = form_.filterText();
        source.order = form_.orderText();
    }
    return source;
}

// The join's rows as the grid shows them, in its order; its columns but memo and picture
// ones, each under its own name.
exchange::ExportSource MainFormExchange::joinRows() const
{
    exchange::ExportSource source;
    const TableWindowModel* model = form_.dataModel();
    // Without a statement the source has no fields, and exportCommand then opens nothing.
    if (!model || model->statementSource().isEmpty())
        return source;
    source.select = model->selectText();
    const TableFields& f = form_.fields();
    for (int i = 0; i < f.count(); ++i) {
        const FieldKind kind = fieldKindFromName(f.typeNames.value(i)).value_or(FieldKind::String);
        if (kind == FieldKind::Memo || kind == FieldKind::Graphic)
            continue;
        source.fields << exchange::ExportField{f.names.at(i), f.names.at(i), kind, i};
    }
    return source;
}

exchange::ExportSource MainFormExchange::relatedRows() const
{
    exchange::ExportSource source;
    // Only the first level-2 grid with a table is used; without one the source stays empty.
    for (LevelGrid* grid : form_.findChildren<LevelGrid*>()) {
        const TableWindowModel* model = grid->model();
        if (grid->level() != 2 || !model || model->table().isEmpty())
            continue;
        source.table = model->table();
        source.condition = model->condition();
        source.order = model->order();
        const QStringList names = model->columnNames();
        for (int i = 0; i < names.size(); ++i)
            source.fields << exchange::ExportField{names.at(i), names.at(i), model->columnKind(i)};
        break;
    }
    return source;
}

void MainFormExchange::exportCommand()
{
    if (form_.currentTable().isEmpty() && !form_.multiTable())
        return;
    exchange::ExportSource source = mainRows();
    // A join has no related grid: its own rows are the only ones to export.
    const int kind = form_.multiTable() ? 0 : int(form_.tableKind());
    if (kind == 1 || kind == 2) {
        const int choice = askTableKind(kind, &form_);
        if (choice < 0)
            return;
        if (choice == 1)
            source = relatedRows();
    }
    // For example, choosing the related rows when no level-2 grid has a table leaves no fields, so
    // no dialog opens.
    if (source.fields.isEmpty())
        return;
    TDeriveForm dialog(form_.database(), source, &form_);
    dialog.exec();
}

void MainFormExchange::saveTableAs()
{
    const QString table = form_.currentTable();
    if (table.isEmpty() || form_.multiTable())
        return;
    Database& db = form_.database();
    Catalogue catalogue(Folders::dataIni(), Folders::programIni(), db);
    TSaveTableForm dialog(catalogue.systems(), table, &form_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    exchange::TableCopy copy;
    copy.source = table;
    copy.target = dialog.tableName();
    // In query mode only the rows matching the current condition are copied, in the current order;
    // otherwise condition and order keep their defaults.
    if (form_.mode() == WorkMode::Query) {
        const exchange::ExportSource rows = mainRows();
        copy.condition = rows.condition;
        copy.order = rows.order;
    }
    // A refused Outcome is false and carries the message and caption shown.
    if (const Outcome refused = exchange::checkCopyTarget(db, copy.source, copy.target); !refused) {
        Messenger::current().warning(refused.message, refused.caption);
        return;
    }
    // An existing target is overwritten only after the user confirms; copy.replace tells copyTable
    // to do so.
    if (!exchange::existingTable(db, copy.target).isEmpty()) {
        if (Messenger::current().question(QStringLiteral("数据库表已经存在，是否要覆盖?  "), WarningCaption,
                                          Messenger::Buttons::OkCancel)
            != Messenger::Answer::Ok)
            return;
        copy.replace = true;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Outcome done = exchange::copyTable(db, copy);
    // The cursor is restored before any message, so a failure dialog does not show the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!done) {
        Messenger::current().error(done.message, done.caption);
        return;
    }
    // The copy is registered only after a successful copy, under the system chosen in the dialog.
    exchange::registerTable(Folders::dataIni(), Folders::programIni(), dialog.system(), copy.target, true);
    Messenger::current().warning(QStringLiteral("保存完毕！  "), WarningCaption);
}

void MainFormExchange::backup(int mode)
{
    TBackupForm dialog(TBackupForm::Mode(mode), &form_);
    const QString table = form_.currentTable();
    const TableKind kind = form_.tableKind();
    // The database file is replaced underneath the connection: nothing may hold it.
    dialog.beforeRestore = [this] {
        form_.closeDatasets();
        form_.database().connection().close();
    };
    // The table and kind are captured when the dialog opens, so the same table reopens after a
    // restore; nothing reopens when no table was open.
    dialog.afterRestore = [this, table, kind] {
        form_.database().reopen();
        if (!table.isEmpty())
            form_.openTable(table, kind);
    };
    dialog.exec();
}

void MainFormExchange::compact()
{
    // Table and kind are saved before closeDatasets so the same table can be reopened afterwards.
    const QString table = form_.currentTable();
    const TableKind kind = form_.tableKind();
    form_.closeDatasets();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    // The Error is caught so the cursor is restored and the table reopened even when compaction
    // fails; the message is shown only after that.
    try {
        exchange::compactDatabase(form_.database());
    } catch (const Error& e) {
        failure = e.message();
    }
    QApplication::restoreOverrideCursor();
    if (!table.isEmpty())
        form_.openTable(table, kind);
    if (!failure.isEmpty())
        Messenger::current().error(failure, ErrorCaption);
    else
        Messenger::current().warning(QStringLiteral("压缩完毕！  "), WarningCaption);
}

} // namespace kesto
