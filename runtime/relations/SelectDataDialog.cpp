/*
 * Builds the picker for a citation's source table: a tool bar above a splitter that holds the
 * navigator tree and a LevelGrid opened on the source table with that table's own level rules.
 * Choices in the tree become a filter on the grid. The editing actions call the grid directly and
 * are enabled only when `entry` is set. "查找" runs TFindForm with this table's query context and
 * passes its pairs to locate(), which searches the grid's model and shows the row it finds. "选择"
 * emits chosen() with the current row's values and leaves the dialog open.
 */
#include "runtime/relations/SelectDataDialog.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/query/RowSearch.h"
#include "core/workspace/Navigator.h"
#include "runtime/query/FindDialog.h"
#include "runtime/relations/LevelGrid.h"
#include "runtime/shell/NavigatorPanel.h"

#include <QAction>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace kesto {

SelectDataDialog::SelectDataDialog(Database& db, const QString& system, const QString& sourceTable, bool entry,
                                   QWidget* parent)
    : QDialog(parent), db_(db), table_(sourceTable), grid_(new LevelGrid(db, 2)), tree_(new NavigatorPanel), bar_(new QToolBar)
{
    setObjectName(QStringLiteral("SelectDataDialog"));
    setWindowTitle(sourceTable);
    resize(640, 420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar_);
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(tree_);
    split->addWidget(grid_);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    // The field list is kept as a member because queryContext() builds its QueryFields from it
    // again on every search.
    fields_ = loadTableFields(db, Folders::programIni(), sourceTable).fields;
    const TableFields& fields = fields_;
    LevelGrid::Setup setup;
    // The source table's own rules apply to what is written here (numbers, duplicates,
    // formulas, stock), as on its own page.
    setup.rules = loadLevelRules(db, Folders::dataIni(), system, fields, sourceTable, 1, std::nullopt);
    setup.fields = fields;
    setup.entry = entry;
    grid_->open(setup);
    // An empty filter, the same value the tree's handler passes when no field is chosen, shows the
    // grid unfiltered from the start.
    grid_->showFilter({}, {});
    tree_->setBranches(navigatorBranches(fields));
    connect(tree_, &NavigatorPanel::filterChosen, this, [this](const QString& field, const QString& value) {
        // An empty field clears the filter. Otherwise the filter text is built in the database's
        // dialect from the chosen field and value.
        grid_->showFilter(field.isEmpty() ? QString() : navigatorFilter(db_.dialect(), field, value), {});
    });
    // Closing the tree only hides it inside the splitter. It can still be reached through tree().
    connect(tree_, &NavigatorPanel::closeRequested, tree_, &QWidget::hide);

    // Each action's object name is its caption. `enabled` defaults to true, so "查找", "选择" and "关闭"
    // also work when the dialog is not in entry mode.
    const auto add = [this](const char* text, auto slot, bool enabled = true) {
        QAction* a = bar_->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromUtf8(text));
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, slot);
    };
    add("增加", [this] { grid_->append(); }, entry);
    add("修改", [this] { grid_->edit(); }, entry);
    add("写入", [this] { grid_->post(); }, entry);
    add("删除", [this] { grid_->remove(); }, entry);
    // "图片" needs entry mode and a picture field: pictureField is negative when the table has none.
    add("图片", [this] { grid_->pictureCommand(this); }, entry && fields.pictureField >= 0);
    add("查找", [this] {
        TFindForm dialog(queryContext(), this);
        if (dialog.exec() == QDialog::Accepted)
            locate(dialog.pairs());
    });
    add("选择", [this] { choose(); });
    add("关闭", [this] { reject(); });
}

void SelectDataDialog::choose()
{
    // With no current row (-1) nothing is handed on and chosen() is not emitted.
    if (grid_->currentRow() < 0)
        return;
    Q_EMIT chosen(grid_->currentValues());
}

} // namespace kesto

namespace kesto {

QueryContext SelectDataDialog::queryContext() const
{
    return {db_, QueryFields::ofTable(db_.dialect(), table_, fields_), table_, Folders::programIniPath()};
}

bool SelectDataDialog::insertPicture(const QString& path)
{
    return grid_->insertPicture(path);
}

bool SelectDataDialog::locate(const QList<QPair<int, QString>>& pairs)
{
    // Counts the pairs that carry a value. Pairs with an empty value are skipped, even when their
    // field is negative.
    int used = 0;
    for (const auto& [field, value] : pairs) {
        if (value.isEmpty())
            continue;
        if (field < 0)
            return false; // a value without its field: nothing to search
        ++used;
    }
    // When every value is empty, nothing is searched and no message is shown.
    if (used == 0)
        return false;
    std::optional<int> row;
    try {
        row = locateRow(db_, *grid_->model(), queryContext().fields, pairs);
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
        return false;
    }
    if (row) {
        // The row index comes from locateRow over the grid's model, and showStoredRow moves the
        // grid to that row.
        grid_->showStoredRow(*row);
        return true;
    }
    // The main window's locate says the same.
    static const char* const notFound[] = {"没有此数据！  ", "没有此二个数据的组合！  ", "没有此三个数据的组合！  ",
                                           "没有此四个数据的组合！  "};
    // The message depends on how many values were used. For example, 1 value picks "没有此数据！", 3
    // values pick the third text, and 5 or more are capped at the fourth.
    queryWarning(QString::fromUtf8(notFound[std::min(used, 4) - 1]));
    return false;
}

} // namespace kesto
