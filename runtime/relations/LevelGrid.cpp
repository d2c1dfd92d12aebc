/*
 * One level of a master-detail grid: a QTableView over a PendingRowModel, which wraps a
 * TableWindowModel of the level's table and can hold one unsaved row among the stored ones. open
 * loads a Setup of rules, fields and link, and close resets it. follow and retarget rebuild the
 * link condition when the upper level moves or is written. startNew begins a pending row, which
 * post writes through rules_.store. writeCell, applyValues, remove and recompute change stored
 * rows and then call afterWrite, which rereads the model and places the current cell again.
 * Database work runs inside guarded, which shows errors and reports failure.
 */
#include "runtime/relations/LevelGrid.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/db/Database.h"
#include "core/editing/AutoNumbering.h"
#include "core/editing/FileFields.h"
#include "core/grid/TableWindowModel.h"
#include "core/relations/DuplicateCheck.h"
#include "core/relations/Formulas.h"
#include "core/relations/LevelLink.h"
#include "runtime/editing/GridCellEditing.h"
#include "runtime/editing/PictureWindow.h"
#include "runtime/relations/PendingRowModel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace kesto {
namespace {

const QString EmptyCaption = QStringLiteral("警告   ");
constexpr int MaxColumnWidth = 100;
// Only the first 50 rows are measured when sizing columns, so sizing costs the same on a table of
// any length.
constexpr int SampledRows = 50;
constexpr int CellPadding = 12;
// Extra width given to a cited column; it is also the largest side of the citation button.
constexpr int CitationButtonWidth = 20;

} // namespace

LevelGrid::LevelGrid(Database& db, int level, QWidget* parent)
    : QWidget(parent), db_(db), level_(level), title_(new QLabel(this)), view_(new QTableView(this)),
      model_(new TableWindowModel(db, this)), rows_(new PendingRowModel(this))
{
    // The button is a child of the viewport, so its geometry uses the same coordinates as
    // visualRect in placeCitationButton.
    citeButton_ = new QToolButton(view_->viewport());
    citeButton_->setObjectName(QStringLiteral("CitationButton%1").arg(level));
    citeButton_->setText(QStringLiteral("…"));
    citeButton_->hide();
    // Emits the current cell's column, which is the column the button sits in.
    connect(citeButton_, &QToolButton::clicked, this, [this] { Q_EMIT citationRequested(view_->currentIndex().column()); });
    setObjectName(QStringLiteral("Level%1").arg(level));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    title_->setAlignment(Qt::AlignCenter);
    // The title shows only from level 3 on.
    title_->setVisible(level >= 3);
    layout->addWidget(title_);
    layout->addWidget(view_, 1);
    view_->setObjectName(QStringLiteral("DBGrid%1").arg(level));
    view_->setSelectionBehavior(QAbstractItemView::SelectItems);
    view_->setSelectionMode(QAbstractItemView::SingleSelection); // until "选择多行"
    // The view starts no editor of its own; cell edits reach writeCell through
    // GridCellEditing::cellEdited.
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Both the view and its viewport are filtered: focus arrives at the view while mouse presses
    // arrive at the viewport, and either one emits focused with this level.
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    // A master's lines mostly fit in one window: reading it gives their count as well.
    model_->setCountLater(true);
    // The view sees the stored rows through rows_, so once a pending row is placed, the view rows
    // below it are one past the model rows.
    rows_->setSource(model_);
    view_->setModel(rows_);
    // The button sits on the current cell: it goes when the rows it stood on do.
    connect(rows_, &QAbstractItemModel::modelReset, this, [this] { placeCitationButton(); });
    connect(rows_, &QAbstractItemModel::rowsRemoved, this, [this] { placeCitationButton(); });
    cells_ = new GridCellEditing(view_, this);
    connect(cells_, &GridCellEditing::cellEdited, this,
            [this](int row, int field, const QVariant& value) { writeCell(row, field, value); });
    // On each move of the current cell, this reports the column that was left, remembers the new
    // column for later re-selection, moves the button and reports a change of row.
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                if (before.isValid() && now.column() != before.column())
                    Q_EMIT columnLeft(before.column());
                lastColumn_ = now.column();
                placeCitationButton();
                if (now.row() != before.row())
                    Q_EMIT currentRowChanged(now.row());
            });
    connect(cells_, &GridCellEditing::enlargeRequested, this, [this](int row, int field) { openEnlarged(row, field); });
    connect(view_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // Clicking a "结果型" cell in an editable entry grid recomputes the formulas of that row.
        if (setup_.entry && !setup_.readOnly && fields_.cTypes.value(index.column()) == QStringLiteral("结果型"))
            recompute(index.row());
    });
}

LevelGrid::~LevelGrid() = default;

bool LevelGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)
        Q_EMIT focused(level_);
    // The base result is returned, so the events still reach the view.
    return QWidget::eventFilter(watched, event);
}

bool LevelGrid::guarded(const std::function<void()>& work)
{
    return runShowingErrors(work);
}

void LevelGrid::open(Setup setup)
{
    // close runs first, so a reopened grid keeps no pending row, cited columns or upper record
    // from the last table.
    close();
    setup_ = std::move(setup);
    rules_ = setup_.rules;
    fields_ = setup_.fields;
    title_->setText(rules_.table);
    cells_->setFields(fields_);
    cells_->setEntryMode(setup_.entry && !setup_.readOnly);
    // The grid starts with the link condition built from an empty upper value; follow replaces it
    // once an upper row is known.
    model_->setSource(rules_.table, LevelLink::condition(db_.dialect(), setup_.linkField, {}), setup_.order);
    applyColumns();
}

void LevelGrid::close()
{
    cited_.clear();
    citeButton_->hide();
    cells_->cancelEdit();
    rows_->dropPending();
    // Leaves edit mode, which emits editingChanged(false) if it was on.
    setEditing(false);
    upper_.clear();
    setup_ = Setup();
    rules_ = LevelRules();
    fields_ = TableFields();
}

void LevelGrid::applyColumns()
{
    model_->setDisplayNames(fields_.aliases);
    QList<FieldKind> kinds;
    for (int i = 0; i < model_->columnCount(); ++i)
        kinds.append(fieldKindFromName(fields_.typeNames.value(i)).value_or(model_->columnKind(i)));
    model_->setColumnKinds(kinds);
    // A read-only grid hides no columns; otherwise LevelLink chooses the hidden ones from the link
    // field, the copied fields and the entry flag.
    const QList<int> hidden = setup_.readOnly ? QList<int>()
                                              : LevelLink::hiddenColumns(fields_, setup_.linkField, setup_.copied, setup_.entry);
    // As wide as the title and the first rows need, at most 100 pixels, measured from
    // the texts themselves: the view may not be shown yet, when it would size them to
    // nothing ("4…"). A cited column has room for its button beside the text.
    const QFontMetrics cell(view_->font());
    const QFontMetrics title(view_->horizontalHeader()->font());
    const int rows = std::min(rows_->rowCount(), SampledRows);
    for (int c = 0; c < rows_->columnCount(); ++c) {
        view_->setColumnHidden(c, hidden.contains(c));
        int width = title.horizontalAdvance(rows_->headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < rows; ++r)
            width = std::max(width, cell.horizontalAdvance(rows_->index(r, c).data().toString()));
        // For example, a header 40 pixels wide and a longest sampled text of 130 give min(130 +
        // 12, 100) = 100, and a cited column then gets 120.
        width = std::min(width + CellPadding, MaxColumnWidth);
        if (cited_.contains(c))
            width += CitationButtonWidth;
        view_->setColumnWidth(c, width);
    }
    placeCitationButton();
}

void LevelGrid::follow(const QVariantMap& upper)
{
    // A new row typed under the upper row being left is written there first, as a
    // linked table posts its record when its master moves; never by writing an upper
    // record that the user has not (a new one just started, one cancelled).
    if (rows_->hasPending())
        post(false);
    // The pending row is dropped whether or not the post above succeeded, so a refused row is not
    // carried over to the new upper row.
    rows_->dropPending();
    setEditing(false);
    upper_ = upper;
    if (!isOpen())
        return;
    // The table, its columns and its order stay: only the rows of the new upper row are counted.
    model_->setCondition(LevelLink::condition(db_.dialect(), setup_.linkField, upper.value(setup_.upperLinkField)));
    applyColumns();
    // Selects the first row in the column used last, so moving through upper rows keeps the same
    // column.
    if (model_->rowCount() > 0)
        view_->setCurrentIndex(rows_->index(0, std::max(0, lastColumn_)));
    Q_EMIT currentRowChanged(currentRow());
}

void LevelGrid::retarget(const QVariantMap& upper)
{
    // Only an open, editable grid follows a write of the upper record.
    if (!isOpen() || setup_.readOnly)
        return;
    const QVariant before = upper_.value(setup_.upperLinkField);
    upper_ = upper;
    const QVariant now = upper.value(setup_.upperLinkField);
    // The upper record's link became known or changed when it was written (a confirmed
    // number, an automatic key): the grid shows the rows of the record as stored.
    if (before.toString() != now.toString() || before.isNull() != now.isNull())
        guarded([&] { model_->setCondition(LevelLink::condition(db_.dialect(), setup_.linkField, now)); });
}

bool LevelGrid::hasPending() const
{
    return rows_->hasPending();
}

void LevelGrid::setEditing(bool on)
{
    // editingChanged is emitted only on a real change.
    if (editing_ == on)
        return;
    editing_ = on;
    Q_EMIT editingChanged(on);
}

void LevelGrid::showFilter(const QString& condition, const QString& order)
{
    rows_->dropPending();
    // A query's own condition and order replace the link condition; the next open or follow sets
    // the link condition again.
    model_->setSource(rules_.table, condition, order);
    applyColumns();
    Q_EMIT currentRowChanged(currentRow());
}

int LevelGrid::currentRow() const
{
    const QModelIndex i = view_->currentIndex();
    // With no current cell, the first row counts as current, or -1 on an empty grid.
    return i.isValid() ? i.row() : (rows_->rowCount() > 0 ? 0 : -1);
}

void LevelGrid::showStoredRow(int sourceRow)
{
    // A row past those counted so far makes the model finish its delayed count first (see
    // setCountLater in the constructor).
    if (sourceRow >= model_->rowCount())
        model_->finishCount();
    const int pending = rows_->pendingRow();
    // Converts a model row into a view row. For example, with a pending row at 2, stored row 5
    // shows at view row 6, while stored row 1 stays at 1.
    const int row = sourceRow + (pending >= 0 && pending <= sourceRow ? 1 : 0);
    const QModelIndex index = rows_->index(row, std::max(0, view_->currentIndex().column()));
    view_->setCurrentIndex(index);
    view_->scrollTo(index);
}

QVariantMap LevelGrid::currentValues() const
{
    return rows_->rowValues(currentRow());
}

RowKey LevelGrid::keyOf(int row) const
{
    const int s = rows_->sourceRow(row);
    // A view row with no stored row behind it, where sourceRow is below 0, gives an empty key.
    if (s < 0)
        return {};
    return RowKey{model_->rowKeyCondition(), model_->rowKey(s), rows_->rowValues(row)};
}

bool LevelGrid::startNew(bool atCurrent)
{
    if (!isOpen() || !setup_.entry || setup_.readOnly)
        return false;
    // A pending row that already exists is written first; if that write fails, no new row starts.
    if (rows_->hasPending() && !post())
        return false;
    // The new row starts from the link value and the copied values of the current upper record.
    QVariantMap values = LevelLink::linkedValues(setup_.upperLinkField, setup_.linkField, setup_.copied, upper_);
    // Only an appended row gets a proposed automatic number; an inserted one does not.
    if (!atCurrent && rules_.autoNumber) {
        bool first = false;
        QString number;
        guarded([&] { number = AutoNumbering::proposedNumber(db_, rules_.table, *rules_.autoNumber, QDate::currentDate(), &first); });
        // When proposedNumber reports first, only the warning shows and the row starts without a
        // number.
        if (first)
            Messenger::current().warning(QStringLiteral("必须设置好第一个自动编号的初始值，如“0001”  "), WarningCaption);
        else if (!number.isEmpty())
            values.insert(rules_.autoNumber->field, number);
    }
    // Inserting places the pending row at the current row; appending passes -1.
    rows_->startPending(atCurrent ? currentRow() : -1, values);
    setEditing(true);
    const int row = rows_->pendingRow();
    int column = 0;
    // Moves to the first visible column, but stops at the last field even when that field is
    // hidden.
    while (column < fields_.count() - 1 && view_->isColumnHidden(column))
        ++column;
    view_->setCurrentIndex(rows_->index(row, column));
    view_->setFocus();
    return true;
}

bool LevelGrid::append()
{
    return startNew(false);
}

bool LevelGrid::insert()
{
    return startNew(true);
}

bool LevelGrid::edit()
{
    if (!isOpen() || !setup_.entry || setup_.readOnly)
        return false;
    // On an empty table this only warns; edit mode still turns on.
    if (rows_->rowCount() == 0)
        Messenger::current().warning(QStringLiteral("目前是空表应先单击“增加”按钮！  "), EmptyCaption);
    setEditing(true);
    return true;
}

void LevelGrid::afterWrite(int showRow)
{
    // Rereads the model, shows a message for each duplicate field the rules collected during the
    // write, selects showRow in the last-used column and emits written. A showRow out of range
    // leaves the current cell where the view put it.
    guarded([&] { model_->invalidate(); });
    if (rules_.duplicates)
        for (const QString& field : rules_.duplicates->take())
            Messenger::current().info(DuplicateCheck::message(field), DuplicateCheck::caption());
    if (showRow >= 0 && showRow < rows_->rowCount())
        view_->setCurrentIndex(rows_->index(showRow, std::max(0, lastColumn_)));
    Q_EMIT written();
}

bool LevelGrid::post(bool writeUpperFirst)
{
    if (!isOpen() || !setup_.entry || setup_.readOnly)
        return false;
    if (!rows_->hasPending()) {
        setEditing(false);
        return true;
    }
    // The row leaves the grid before the upper record is written: writing it moves the
    // grids to the record as stored, and the typed values must survive that.
    QVariantMap values = rows_->pendingValues();
    const int at = rows_->pendingRow();
    // Until the row is stored, the level below does not follow the rows moving here: a
    // row typed under this one waits for it.
    posting_ = true;
    rows_->dropPending();
    // Passing false skips the upper write, as follow does for the upper row being left.
    bool written = !writeUpperFirst || writeUpper();
    if (written) {
        // The link is always the upper record's as it is now, never the one the row was
        // started under.
        for (auto [field, value] :
             LevelLink::linkedValues(setup_.upperLinkField, setup_.linkField, setup_.copied, upper_).asKeyValueRange())
            values.insert(field, value);
        const QVariant link = values.value(setup_.linkField);
        // A link that is empty, or that names no stored upper record, refuses the row with an
        // error, and the row goes back to pending.
        if (!setup_.linkField.isEmpty() && (link.toString().isEmpty() || !upperStored(link))) {
            Messenger::current().error(link.toString().isEmpty()
                                           ? QStringLiteral("上一级记录的“%1”为空，这一行无处归属，未写入").arg(setup_.upperLinkField)
                                           : QStringLiteral("上一级记录“%1”没有写入，这一行未写入").arg(link.toString()),
                                       ErrorCaption);
            written = false;
        }
    }
    // The insert runs only when the checks above passed. A failure at either step puts the row
    // back at its old place with its typed values.
    if (!written || !guarded([&] { rules_.store->insert(values, rules_.hooks.get()); })) {
        // Kept as typed, for the user to mend and write again.
        rows_->startPending(at, values);
        view_->setCurrentIndex(rows_->index(rows_->pendingRow(), std::max(0, lastColumn_)));
        setEditing(true);
        posting_ = false;
        return false;
    }
    setEditing(false);
    posting_ = false;
    // Emits the row the store reports as its last write.
    Q_EMIT rowStored(rules_.store->lastWrittenRow());
    afterWrite(model_->rowCount()); // a new row comes last in key order
    Q_EMIT currentRowChanged(currentRow());
    return true;
}

bool LevelGrid::upperStored(const QVariant& link)
{
    // With no upper table there is nothing to check, so the link counts as stored. A query error
    // is shown and counts as not found.
    if (setup_.upperTable.isEmpty())
        return true;
    bool found = false;
    guarded([&] {
        const Dialect& d = db_.dialect();
        // The dialect quotes the identifiers, and the link value is bound rather than spliced into
        // the statement text.
        QSqlQuery q = db_.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                                      .arg(d.ident(setup_.upperTable), d.ident(setup_.upperLinkField)));
        q.bindValue(0, link);
        Database::run(q);
        found = q.next();
    });
    return found;
}

bool LevelGrid::writeCell(int row, int field, const QVariant& value)
{
    const QString name = fields_.names.value(field);
    // A field index with no name behind it is refused.
    if (name.isEmpty())
        return false;
    // A pending row only records the value. A stored row is written at once, after the upper
    // record, and a failed write rereads the model so the cell shows the stored value again.
    if (row == rows_->pendingRow()) {
        rows_->setPendingValue(name, value);
        return true;
    }
    const RowKey key = keyOf(row);
    if (!writeUpper() || !guarded([&] { rules_.store->update(key, {{name, value}}, rules_.hooks.get()); })) {
        guarded([&] { model_->invalidate(); });
        return false;
    }
    afterWrite(row);
    return true;
}

bool LevelGrid::remove(const QList<int>& rows)
{
    if (!isOpen() || !setup_.entry || setup_.readOnly)
        return false;
    // The pending row is the target when no rows are given, which means the current row, or when
    // the given list holds it.
    const bool pending = rows_->hasPending() && (rows.isEmpty() || rows.contains(rows_->pendingRow()));
    QList<RowKey> keys;
    qint64 dependents = 0;
    for (int r : rows.isEmpty() ? QList<int>{currentRow()} : rows) {
        if (const RowKey k = keyOf(r); k.isValid()) {
            keys << k;
            // Dependents are counted for the cascade question only when the pending row is not the
            // target.
            if (rules_.cascade && !pending)
                guarded([&] { dependents += rules_.cascade->count(db_, rows_->rowValues(r)); });
        }
    }
    const auto answer = Messenger::current().question(DetailCascade::question(dependents), WarningCaption,
                                                       Messenger::Buttons::OkCancel);
    if (answer != Messenger::Answer::Ok)
        return false;
    // Only the pending row is dropped here; no stored row is removed, even if other rows were
    // selected.
    if (pending) {
        rows_->dropPending();
        setEditing(false);
        return true;
    }
    if (keys.isEmpty())
        return false;
    // All removals share one transaction, and commit is reached only when every remove succeeded.
    const bool ok = guarded([&] {
        Transaction t(db_);
        for (const RowKey& k : keys)
            rules_.store->remove(k, rules_.hooks.get());
        t.commit();
    });
    // Keeps the current row if it is still in range, and otherwise selects the new last row.
    afterWrite(std::min(currentRow(), model_->rowCount() - 1));
    return ok;
}

bool LevelGrid::recompute(int row)
{
    // Levels without formulas and the pending row are skipped. The upper record is written first,
    // and a failed upper write stops here.
    if (rules_.formulas.isEmpty() || row == rows_->pendingRow())
        return false;
    const RowKey key = keyOf(row);
    if (!key.isValid())
        return false;
    if (!writeUpper())
        return false;
    const bool ok = guarded([&] { Formulas::recompute(db_, *rules_.store, rules_.formulas, key, rules_.hooks.get()); });
    afterWrite(row);
    return ok;
}

bool LevelGrid::insertPicture(const QString& path)
{
    if (fields_.pictureField < 0 || currentRow() < 0)
        return false;
    std::optional<QByteArray> bytes;
    // A read error, or an empty result from pictureBytes, gives false; otherwise the bytes go into
    // the picture field through applyValues.
    if (!guarded([&] { bytes = FileFields::pictureBytes(path); }) || !bytes)
        return false;
    return applyValues({{fields_.names.value(fields_.pictureField), *bytes}});
}

bool LevelGrid::pictureCommand(QWidget* parent)
{
    if (fields_.pictureField < 0 || currentRow() < 0)
        return false;
    const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(),
                                                      QStringLiteral("图片文件 (*.bmp *.jpg *.jpeg *.png)"));
    return !path.isEmpty() && insertPicture(path);
}

bool LevelGrid::deletePicture()
{
    if (fields_.pictureField < 0 || currentRow() < 0)
        return false;
    // A typed NULL: the server kind binds it to the picture column.
    return applyValues({{fields_.names.value(fields_.pictureField), QVariant(QMetaType(QMetaType::QByteArray))}});
}

bool LevelGrid::toggleMultiSelect()
{
    multiSelect_ = !multiSelect_;
    // Multi-select switches to selecting whole rows and several at once; switching back returns to
    // single cells. The new state is returned.
    view_->setSelectionMode(multiSelect_ ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    view_->setSelectionBehavior(multiSelect_ ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    return multiSelect_;
}

QList<int> LevelGrid::selectedRows() const
{
    // The list stays empty outside multi-select mode, and remove then works on the current row.
    QList<int> rows;
    if (multiSelect_)
        for (const QModelIndex& i : view_->selectionModel()->selectedRows())
            rows << i.row();
    return rows;
}

QWidget* LevelGrid::openEnlarged(int row, int field)
{
    // Only graphic fields open a picture window, and it deletes itself when closed.
    const FieldKind kind = fieldKindFromName(fields_.typeNames.value(field)).value_or(model_->columnKind(field));
    if (kind != FieldKind::Graphic)
        return nullptr;
    auto* w = new PictureWindow(rows_->rowValues(row).value(fields_.names.value(field)).toByteArray(), this);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return w;
}

void LevelGrid::setCitedColumns(const QList<int>& columns)
{
    cited_ = columns;
    applyColumns();
}

void LevelGrid::placeCitationButton()
{
    const QModelIndex current = view_->currentIndex();
    // The button shows only in an editable entry grid, on a cited column, when there is a current
    // cell with a visible rectangle.
    if (!setup_.entry || setup_.readOnly || !current.isValid() || !cited_.contains(current.column())) {
        citeButton_->hide();
        return;
    }
    const QRect cell = view_->visualRect(current);
    if (!cell.isValid() || rows_->rowCount() == 0) {
        citeButton_->hide();
        return;
    }
    // The button is square up to 20 pixels: a row 16 pixels high gives a 16 by 16 button flush
    // with the cell's right edge.
    const int w = std::min(cell.height(), CitationButtonWidth);
    citeButton_->setGeometry(cell.right() - w + 1, cell.top(), w, cell.height());
    citeButton_->show();
    citeButton_->raise();
}

bool LevelGrid::applyValues(const QVariantMap& values)
{
    const int row = currentRow();
    if (!isOpen() || !setup_.entry || setup_.readOnly || row < 0 || values.isEmpty())
        return false;
    // Follows the same path as writeCell, for several fields at once, but a failed write does not
    // reread the model.
    if (row == rows_->pendingRow()) {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            rows_->setPendingValue(it.key(), it.value());
        return true;
    }
    const RowKey key = keyOf(row);
    if (!writeUpper() || !guarded([&] { rules_.store->update(key, values, rules_.hooks.get()); }))
        return false;
    afterWrite(row);
    return true;
}

bool LevelGrid::isTyping() const
{
    // The grid counts as typing in edit mode, while a pending row exists or while a cell editor is
    // open.
    return editing_ || rows_->hasPending() || cells_->openEditor();
}

QVariant LevelGrid::currentKey() const
{
    const int s = rows_->sourceRow(currentRow());
    return s >= 0 ? model_->rowKey(s) : QVariant();
}

LevelGrid::Reread LevelGrid::rereadChanged(const QVariant& key)
{
    if (!isOpen() || model_->table().isEmpty())
        return Reread::Done;
    // While the user is typing the reread is deferred, and the caller can try again later.
    if (isTyping())
        return Reread::Deferred;
    // before and row are model rows; showStoredRow converts them into view rows.
    const int before = rows_->sourceRow(currentRow());
    int row = before;
    bool gone = false;
    try {
        model_->invalidate();
        // A given key is looked up again after the reread; if it is not found, the current row
        // counts as gone.
        if (key.isValid() && !key.isNull()) {
            row = model_->rowOfKey(key);
            gone = row < 0;
        }
    } catch (const Error&) {
        return Reread::Done; // nothing the user asked for: the next command reports it
    }
    if (gone)
        row = std::min(std::max(before, 0), model_->rowCount() - 1);
    // Rows read again may leave the view without a current cell: it gets its row back.
    if (row >= 0 && (row != before || !view_->currentIndex().isValid()))
        showStoredRow(row);
    else if (gone)
        Q_EMIT currentRowChanged(currentRow()); // another row under the same index
    return gone ? Reread::CurrentGone : Reread::Done;
}

void LevelGrid::reread()
{
    // Keeps the same row index after the reread when it still exists. Errors are shown, and the
    // view stays as the reread left it.
    const int row = currentRow();
    guarded([&] { model_->invalidate(); });
    if (row >= 0 && row < rows_->rowCount())
        view_->setCurrentIndex(rows_->index(row, std::max(0, lastColumn_)));
}

} // namespace kesto
