#include "runtime/editing/LiveGrids.h"

#include "core/Error.h"
#include "core/db/ChangeWatch.h"
#include "core/db/Database.h"
#include "core/grid/TableWindowModel.h"
#include "runtime/editing/GridCellEditing.h"
#include "runtime/editing/RecordEditor.h"
#include "runtime/relations/LevelGrid.h"
#include "runtime/relations/RelationView.h"
#include "runtime/shell/TMainForm.h"

#include <QApplication>
#include <QTabWidget>
#include <algorithm>

namespace kesto {
namespace {

// Tried again this much later while a transaction of ours or a modal window is open.
constexpr int BusyRetryMs = 250;

} // namespace

LiveGrids::LiveGrids(TMainForm& form, RecordEditor& editor, RelationView& relations, GridCellEditing* cells)
    : QObject(&editor), form_(form), editor_(editor), relations_(relations), cells_(cells),
      watch_(form.database().dialect().changeWatch(form.database()))
{
    settle_.setSingleShot(true);
    connect(&settle_, &QTimer::timeout, this, &LiveGrids::readChanges);
    connect(watch_.get(), &ChangeWatch::changed, this, [this](const QString& table) { heard(table); });
    // The tables of the view are known once the window and the related levels have
    // opened theirs.
    const auto later = [this] { QTimer::singleShot(0, this, &LiveGrids::watchOpenTables); };
    connect(&form_, &TMainForm::tableOpened, this, later);
    connect(&form_, &TMainForm::modeChanged, this, later);
    connect(&form_, &TMainForm::dataModelChanged, this, later);
    connect(form_.pageControl(), &QTabWidget::currentChanged, this, later);
    connect(&editor_, &RecordEditor::stateChanged, this, [this](RecordEditor::State s) {
        if (s == RecordEditor::State::Browse)
            editEnded();
    });
    connect(&relations_, &RelationView::levelsEditingChanged, this, [this](bool editing) {
        if (!editing)
            editEnded();
    });
    // The user moved on: a notice about the record left goes.
    connect(&form_, &TMainForm::currentRecordChanged, this, [this] {
        if (!reading_ && deferred_.isEmpty())
            form_.showNotice({});
    });
}

LiveGrids::~LiveGrids() = default;

QString LiveGrids::changedWhileTyping(const QString& table)
{
    return QStringLiteral("其他用户修改了“%1”的数据：写入或取消后显示").arg(table);
}

QString LiveGrids::currentGone(const QString& table, bool orChanged)
{
    return QStringLiteral("“%1”的当前记录已被其他用户%2，已移到相邻记录")
        .arg(table, orChanged ? QStringLiteral("修改或删除") : QStringLiteral("删除"));
}

void LiveGrids::watchOpenTables()
{
    QStringList tables;
    if (const TableWindowModel* m = form_.dataModel(); m && !m->table().isEmpty())
        tables << m->table();
    for (const LevelGrid* g : {relations_.level2(), relations_.level3()})
        if (g->isOpen() && !tables.contains(g->table()))
            tables << g->table();
    if (tables == watch_->tables())
        return;
    Database& db = form_.database();
    // Adding notices inside a transaction of ours would make them part of its work.
    if (db.transactionDepth() > 0) {
        QTimer::singleShot(BusyRetryMs, this, &LiveGrids::watchOpenTables);
        return;
    }
    for (const QString& t : std::as_const(tables))
        if (!ensured_.contains(t)) {
            ensureChangeNotice(db, t);
            ensured_.insert(t);
        }
    try {
        watch_->watch(tables);
    } catch (const DbError&) {
        // No live rows then; every command works as before.
    }
}

void LiveGrids::heard(const QString& table)
{
    if (table.isEmpty())
        anyChanged_ = true;
    else
        changed_.insert(table);
    if (!settle_.isActive())
        settle_.start(SettleMs);
}

void LiveGrids::editEnded()
{
    if (deferred_.isEmpty() || typingMain())
        return;
    for (const QString& t : std::as_const(deferred_))
        changed_.insert(t);
    deferred_.clear();
    form_.showNotice({});
    settle_.start(SettleMs);
}

bool LiveGrids::typingMain() const
{
    return editor_.state() != RecordEditor::State::Browse || (cells_ && cells_->openEditor()) || relations_.levelsEditing();
}

void LiveGrids::readChanges()
{
    // Our own work in progress: it reads and moves the rows itself.
    if (form_.database().transactionDepth() > 0 || QApplication::activeModalWidget()) {
        settle_.start(BusyRetryMs);
        return;
    }
    const bool any = anyChanged_;
    const QSet<QString> tables = changed_;
    anyChanged_ = false;
    changed_.clear();
    const auto touched = [&](const QString& table) {
        if (table.isEmpty())
            return false;
        if (any)
            return true;
        for (const QString& t : tables)
            if (t.compare(table, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };

    reading_ = true;
    LevelGrid* levels[] = {relations_.level2(), relations_.level3()};
    // What the levels show now: reading the main grid may make them follow their
    // record again, and they then go back to the row they were on.
    QVariant keys[2];
    QString conditions[2];
    for (int i = 0; i < 2; ++i)
        if (levels[i]->isOpen()) {
            keys[i] = levels[i]->currentKey();
            conditions[i] = levels[i]->model()->condition();
        }
    const TableWindowModel* main = form_.dataModel();
    const bool mainTouched = main && touched(main->table());
    if (mainTouched && !readMain())
        deferred_.insert(main->table());
    for (int i = 0; i < 2; ++i)
        if (levels[i]->isOpen() && (mainTouched || touched(levels[i]->table()))
            && !readLevel(levels[i], keys[i], conditions[i]))
            deferred_.insert(levels[i]->table());
    reading_ = false;
}

bool LiveGrids::readMain()
{
    TableWindowModel* model = form_.dataModel();
    if (typingMain()) {
        form_.showNotice(changedWhileTyping(model->table()));
        return false;
    }
    const int before = form_.currentRow();
    const QVariant key = before >= 0 ? model->rowKey(before) : QVariant();
    const QVariantList shown = before >= 0 ? model->values(before) : QVariantList();
    int row = before;
    try {
        model->invalidate();
        if (key.isValid() && !key.isNull())
            row = model->rowOfKey(key);
    } catch (const Error&) {
        return true; // the table went away meanwhile: its next opening says so
    }
    const bool gone = key.isValid() && !key.isNull() && row < 0;
    if (gone || row >= model->rowCount())
        row = std::min(std::max(before, 0), model->rowCount() - 1);
    if (row == before && !gone && model->values(row) == shown)
        form_.showRowAgain(row, false); // the count only: the record is as it was
    else
        form_.showRowAgain(row);
    if (gone)
        form_.showNotice(currentGone(model->table(), model->keysMoveOnUpdate()));
    return true;
}

bool LiveGrids::readLevel(LevelGrid* grid, const QVariant& key, const QString& condition)
{
    // A level that follows another upper record now has other rows: its first stays.
    const bool same = grid->model()->condition() == condition;
    switch (grid->rereadChanged(same ? key : QVariant())) {
    case LevelGrid::Reread::Deferred:
        form_.showNotice(changedWhileTyping(grid->table()));
        return false;
    case LevelGrid::Reread::CurrentGone:
        form_.showNotice(currentGone(grid->table(), grid->model()->keysMoveOnUpdate()));
        break;
    case LevelGrid::Reread::Done:
        break;
    }
    return true;
}

} // namespace kesto
