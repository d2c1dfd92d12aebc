/*
 * Opens each definition dialog modally over the caller's window, passing on the shared database.
 * Most entry points go through one template that builds the dialog on the stack, runs its event
 * loop and destroys it on return, so no dialog outlives its call. Only the table-to-system dialog
 * is built by hand, because it needs the new table's name and the caller is told whether it wrote
 * anything.
 */
#include "devplatform/dialogs/DefinitionDialogs.h"

#include "devplatform/dialogs/AddAllayDialog.h"
#include "devplatform/dialogs/AddTableToSystemDialog.h"
#include "devplatform/dialogs/AutoNumberDialog.h"
#include "devplatform/dialogs/CitationDialog.h"
#include "devplatform/dialogs/FormulaDialog.h"
#include "devplatform/dialogs/MasterDetailDialog.h"
#include "devplatform/dialogs/QueryAssociationDialog.h"
#include "devplatform/dialogs/RemoveTablesDialog.h"
#include "devplatform/dialogs/RepeatPromptDialog.h"
#include "devplatform/dialogs/ShareTableDialog.h"
#include "devplatform/dialogs/SqlDataTableDialog.h"
#include "devplatform/dialogs/SummationDialog.h"
#include "devplatform/dialogs/SystemsDialog.h"
#include "devplatform/dialogs/TableVisibilityDialog.h"

namespace kesto::DefinitionDialogs {
namespace {

// Dialog must be constructible from a database and a parent widget. The dialog is destroyed once
// exec has returned.
template <typename Dialog>
void run(QWidget* parent, Database& db)
{
    Dialog dialog(db, parent);
    dialog.exec();
}

} // namespace

void masterDetail(QWidget* parent, Database& db) { run<MasterDetailDialog>(parent, db); }
void citation(QWidget* parent, Database& db) { run<CitationDialog>(parent, db); }
void summation(QWidget* parent, Database& db) { run<SummationDialog>(parent, db); }
void addAllay(QWidget* parent, Database& db) { run<AddAllayDialog>(parent, db); }
void queryAssociation(QWidget* parent, Database& db) { run<QueryAssociationDialog>(parent, db); }

void formula(QWidget* parent, Database& db) { run<FormulaDialog>(parent, db); }
void autoNumber(QWidget* parent, Database& db) { run<AutoNumberDialog>(parent, db); }
void repeatPrompt(QWidget* parent, Database& db) { run<RepeatPromptDialog>(parent, db); }
void sqlDataTables(QWidget* parent, Database& db) { run<SqlDataTableDialog>(parent, db); }

bool addTableToSystem(QWidget* parent, Database& db, const QString& table)
{
    AddTableToSystemDialog dialog(db, table, parent);
    dialog.exec();
    // Read after exec has returned but while the dialog is still in scope, so its state can still
    // be asked for.
    return dialog.written();
}

void shareTable(QWidget* parent, Database& db) { run<ShareTableDialog>(parent, db); }

void removeOrMoveTables(QWidget* parent, Database& db) { run<RemoveTablesDialog>(parent, db); }
void deleteOrMoveSystems(QWidget* parent, Database& db) { run<SystemsDialog>(parent, db); }
void tableVisibility(QWidget* parent, Database& db) { run<TableVisibilityDialog>(parent, db); }

} // namespace kesto::DefinitionDialogs
