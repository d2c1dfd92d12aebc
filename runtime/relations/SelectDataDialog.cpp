#include "runtime/relations/SelectDataDialog.h"

#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/workspace/Navigator.h"
#include "runtime/relations/LevelGrid.h"
#include "runtime/shell/NavigatorPanel.h"

#include <QAction>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace kesto {

SelectDataDialog::SelectDataDialog(Database& db, const QString& sourceTable, bool entry, QWidget* parent)
    : QDialog(parent), db_(db), grid_(new LevelGrid(db, 2)), tree_(new NavigatorPanel), bar_(new QToolBar)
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

    const TableFields fields = loadTableFields(db, Folders::programIni(), sourceTable).fields;
    LevelGrid::Setup setup;
    setup.rules.table = sourceTable;
    setup.rules.store = std::make_shared<RecordStore>(db, sourceTable, fields);
    setup.rules.hooks = std::make_shared<WriteHookChain>();
    setup.fields = fields;
    setup.entry = entry;
    grid_->open(setup);
    grid_->showFilter({}, {});
    tree_->setBranches(navigatorBranches(fields));
    connect(tree_, &NavigatorPanel::filterChosen, this, [this](const QString& field, const QString& value) {
        grid_->showFilter(field.isEmpty() ? QString() : navigatorFilter(db_.dialect(), field, value), {});
    });
    connect(tree_, &NavigatorPanel::closeRequested, tree_, &QWidget::hide);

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
    // Pictures and the locate dialog have no place in this dialog yet.
    add("图片", [] {}, false);
    add("查找", [] {}, false);
    add("选择", [this] { choose(); });
    add("关闭", [this] { reject(); });
}

void SelectDataDialog::choose()
{
    if (grid_->currentRow() < 0)
        return;
    Q_EMIT chosen(grid_->currentValues());
}

} // namespace kesto
