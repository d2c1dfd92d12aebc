/*
 * Edits the records of one open table at a time through a RecordStore, the TableWindowModel that
 * lists its rows and a RecordPage that shows the current record. The state leaves Browse for Edit
 * when an existing record is typed into, or for Append or Insert when a new record starts. write
 * stores the page's changed values, through the level's hooks when rules are set, and returns to
 * Browse; the model is then invalidated and the page follows the written record by its RowKey.
 * Moving to another row, starting a record and running a bulk command all write or drop the
 * pending record first. Bulk commands run in runBulk with a progress dialog and the table's rules,
 * and the dialog commands at the end gather input and call the plain methods.
 */
#include "runtime/editing/RecordEditor.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/auth/UserRights.h"
#include "core/db/Database.h"
#include "core/editing/AutoNumbering.h"
#include "core/editing/DropDownChoices.h"
#include "core/editing/FileFields.h"
#include "core/grid/TableWindowModel.h"
#include "core/relations/BulkCommands.h"
#include "core/relations/BulkRules.h"
#include "core/relations/DetailCascade.h"
#include "core/relations/Indexes.h"
#include "runtime/editing/AdvancedBatchModifyDialog.h"
#include "runtime/editing/BatchModifyDialog.h"
#include "runtime/editing/SqlEditDialog.h"
#include "runtime/editing/RecordPage.h"
#include "runtime/shell/WorkProgress.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QSqlRecord>
#include <QUrl>

namespace kesto {
namespace {

// table() returns this by reference when no table is open, so it has to live at namespace scope
// and outlast every caller.
const QString EmptyName;

} // namespace

RecordEditor::RecordEditor(Database& db, QObject* parent)
    : QObject(parent), db_(db), today_([] { return QDate::currentDate(); })
{
}

RecordEditor::~RecordEditor()
{
    // The page may outlive the editor: it must not call back into it.
    if (page_)
        page_->setChoicesProvider({});
}

const QString& RecordEditor::table() const
{
    return store_ ? store_->table() : EmptyName;
}

QString RecordEditor::countText(qint64 count)
{
    // For example, 12 rows give "当前数据库记录总数为12个！   ".
    return QStringLiteral("当前数据库记录总数为") + QString::number(count) + QStringLiteral("个！   ");
}

// Binds the editor to a table. It creates a new RecordStore over db_, takes the model the grid
// shows and the page, and resets the selection, the edit key and the current record. It then
// returns to Browse and shows row 0, or clears the page when the model is null or empty.
void RecordEditor::open(const QString& table, const TableFields& fields, TableWindowModel* model, RecordPage* page,
                        std::optional<AutoNumber> autoNumber)
{
    // What was typed into the table open so far is written there first.
    if (store_)
        leaveRecord();
    // The previous page's connections and choices provider are cut before page_ is replaced.
    // Without this, its signals would still reach this editor and act on the new table.
    if (page_) {
        disconnect(page_, nullptr, this, nullptr);
        page_->setChoicesProvider({});
    }
    store_ = std::make_unique<RecordStore>(db_, table, fields);
    model_ = model;
    page_ = page;
    autoNumber_ = autoNumber;
    selected_.clear();
    editKey_ = {};
    current_ = {};
    row_ = -1;
    setState(State::Browse);
    if (page_) {
        // The choices are read from the dictionary each time a drop-down is shown.
        page_->setChoicesProvider([this, table, names = fields.names, choices = fields.choices](int field) {
            try {
                return DropDownChoices::read(db_, table, names.value(field));
            } catch (const Error&) {
                // When the dictionary cannot be read, the field's stored choice text is used
                // instead. CRLF is normalized first, so "a\r\nb" gives [a, b] rather than [a\r,
                // b]. Empty text gives no choices at all.
                QString text = choices.value(field);
                text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
            }
        });
        // Typing only starts the edit. The values are written later by post, leaveRecord or
        // finishEditing.
        connect(page_, &RecordPage::edited, this, [this] {
            if (entry_ && state_ == State::Browse)
                beginEdit();
        });
        // A multi-choice pick and a change in the enlarged memo are written at once.
        const auto writeNow = [this] {
            if (!entry_)
                return;
            if (state_ == State::Browse)
                beginEdit();
            post();
        };
        connect(page_, &RecordPage::choiceAppended, this, writeNow);
        connect(page_, &RecordPage::writeRequested, this, writeNow);
        connect(page_, &RecordPage::fileRequested, this, [this](int field) {
            fileCommand(field, page_);
        });
        connect(page_, &RecordPage::documentRequested, this, [this] { documentCommand(page_); });
    }
    setCurrentRow(model_ && model_->rowCount() > 0 ? 0 : -1);
}

// close does not call leaveRecord: the state goes to Browse, and anything typed but not yet
// written is not stored.
void RecordEditor::close()
{
    if (page_) {
        disconnect(page_, nullptr, this, nullptr);
        page_->setChoicesProvider({});
    }
    store_.reset();
    model_ = nullptr;
    page_ = nullptr;
    setState(State::Browse);
}

void RecordEditor::setRules(const LevelRules* rules)
{
    rules_ = rules;
    // Only pointers are kept, so the LevelRules and the hooks it owns must stay alive for as long
    // as they are set.
    hooks_ = rules ? rules->hooks.get() : nullptr;
}

const LevelRules* RecordEditor::bulkRules() const
{
    // Rules count only when they belong to the open table and contain bulk rules. Otherwise bulk
    // commands run without any rules.
    if (!rules_ || !store_ || rules_->table != store_->table() || !BulkRules::hasRules(*rules_))
        return nullptr;
    return rules_;
}

// Runs one bulk command under a progress dialog. The indexes that the rules need are created first
// and listed to the user afterwards. The step callback lets the command throw BulkCancelled, which
// is reported as a cancel and makes the result false even though report succeeded.
bool RecordEditor::runBulk(const QString& work, const std::function<void(const BulkCommand&)>& command)
{
    QStringList made;
    bool cancelled = false;
    QWidget* parent = page_ ? page_->window() : nullptr;
    WorkProgress progress(parent, work + QStringLiteral("  "), QStringLiteral("正在%1表%2……").arg(work, store_->table()));
    const bool ok = report([&] {
        const LevelRules* rules = bulkRules();
        if (rules)
            made = Indexes::ensureForRules(db_, *rules);
        try {
            command({db_, *store_, rules, CurrentUser::instance().name, [&] { return progress.step(); }});
        } catch (const BulkCancelled&) {
            cancelled = true;
        }
    });
    progress.close();
    if (!made.isEmpty())
        Messenger::current().info(QStringLiteral("为保持关联和规则，已建立缺少的索引：%1").arg(made.join(QStringLiteral("、"))),
                                  QStringLiteral("提示   "));
    if (cancelled)
        Messenger::current().info(QStringLiteral("%1已取消，没有修改任何记录。").arg(work), QStringLiteral("提示   "));
    return ok && !cancelled;
}

void RecordEditor::setEntryMode(bool on)
{
    // Leaving the entry system writes what was typed; only what cannot be written is
    // dropped (the query system does not edit).
    if (!on && state_ != State::Browse && !leaveRecord())
        cancel();
    entry_ = on;
}

void RecordEditor::setState(State s)
{
    // An unchanged state emits nothing, so stateChanged listeners see only real transitions.
    if (s == state_)
        return;
    state_ = s;
    Q_EMIT stateChanged(s);
}

bool RecordEditor::report(const std::function<void()>& work)
{
    // Callers take a false result as a reason to stop the command.
    return runShowingErrors(work);
}

void RecordEditor::emitCount()
{
    // This counts the model's rows, which is what the grid shows. deleteAll, by contrast, counts
    // the whole table.
    const qint64 n = model_ ? model_->rowCount() : 0;
    Q_EMIT countChanged(n, countText(n));
}

QVariantMap RecordEditor::recordValues(int row) const
{
    QVariantMap out;
    if (!model_ || row < 0)
        return out;
    // Maps each column name to its value as the model holds it. These values are kept in
    // RowKey.read, where isShown compares them and remove counts the record's dependents from
    // them.
    const QSqlRecord r = model_->record(row);
    for (int i = 0; i < r.count(); ++i)
        out.insert(r.fieldName(i), r.value(i));
    return out;
}

RowKey RecordEditor::keyOfRow(int row) const
{
    if (!model_ || row < 0 || row >= model_->rowCount())
        return {};
    return {model_->rowKeyCondition(), model_->rowKey(row), recordValues(row)};
}

void RecordEditor::showRow(int row, bool notify, bool sameRecord)
{
    // This is taken before row_ is overwritten, so it compares the old row with the new one.
    const bool moved = row != row_;
    row_ = row;
    current_ = keyOfRow(row);
    if (page_) {
        if (model_ && row >= 0 && row < model_->rowCount()) {
            // The record just written is refreshed in place; any other record is shown afresh.
            if (sameRecord)
                page_->refreshRecord(model_->values(row));
            else
                page_->showRecord(model_->values(row));
        } else {
            page_->clearRecord();
        }
    }
    // The signal fires only when notify is set and the row index actually changed. setCurrentRow
    // passes false because the grid has already moved.
    if (notify && moved)
        Q_EMIT currentRowChanged(row_);
}

// Moves the page to the record a write produced. Its row is looked up by key in the re-read model.
// When the filter hides the record, it is read from the table and shown with row_ at -1.
void RecordEditor::showWritten(const RowKey& key, bool sameRecord)
{
    if (!model_)
        return;
    if (!key.isValid()) {
        // A source without keys: a new row comes last in key order.
        showRow(sameRecord ? row_ : model_->rowCount() - 1, true, sameRecord);
        return;
    }
    int row = -1;
    // If the lookup fails, row stays -1 and the record is read from the table below.
    report([&] { row = model_->rowOfKey(key.value); });
    if (row >= 0) {
        showRow(row, true, sameRecord);
        return;
    }
    // The filter leaves the record out: the page keeps it, found by its key, so that
    // what is typed next still goes into it.
    QVariantMap stored;
    report([&] { stored = store_->read(key); });
    // No stored values came back, because the key was not found or the read failed, so the page is
    // cleared at row -1.
    if (stored.isEmpty()) {
        showRow(-1);
        return;
    }
    const bool moved = row_ != -1;
    row_ = -1;
    current_ = key;
    current_.read = stored;
    if (page_) {
        QVariantList values;
        for (const QString& name : store_->fields().names)
            values << stored.value(name);
        if (sameRecord)
            page_->refreshRecord(values);
        else
            page_->showRecord(values);
    }
    if (moved)
        Q_EMIT currentRowChanged(-1);
}

bool RecordEditor::isShown(int row) const
{
    if (row != row_)
        return false;
    // Row -1 (no record, or one the filter leaves out) and a missing model leave nothing to
    // compare, so the same index counts as shown.
    if (row < 0 || !model_)
        return true;
    // The same row, as read: the rows may have been read again meanwhile.
    return current_.isValid() && model_->rowKey(row) == current_.value && recordValues(row) == current_.read;
}

bool RecordEditor::leaveRecord()
{
    if (state_ == State::Browse)
        return true;
    // A new record nothing was typed into is dropped, not stored empty.
    if (state_ != State::Edit && page_ && !page_->isModified()) {
        setState(State::Browse);
        return true;
    }
    // The written record is not followed (follow is false): the caller is about to move somewhere
    // else.
    return write(false);
}

bool RecordEditor::setCurrentRow(int row)
{
    // A pending record is written before its row is left. If that fails, the method returns false
    // and the caller keeps the grid where it was.
    if (state_ != State::Browse && !isShown(row)) {
        if (!leaveRecord())
            return false;
    }
    // beforeLeave_ can still veto the move. It is asked only when the row really changes.
    if (!isShown(row) && beforeLeave_ && !beforeLeave_())
        return false;
    // The caller moved the grid already: no echo back. The record on the page stays
    // as it is when the row still shows it (an enlarged memo stays open).
    if (state_ == State::Browse && !isShown(row))
        showRow(row, false);
    return true;
}

bool RecordEditor::toggleMultiSelect()
{
    // Turning multi-select off also forgets the rows picked so far.
    multiSelect_ = !multiSelect_;
    if (!multiSelect_)
        selected_.clear();
    return multiSelect_;
}

void RecordEditor::beginEdit()
{
    // editKey_ is a copy of the current key, so update still targets the record as it was when
    // editing began, even if current_ changes later.
    if (current_.isValid()) {
        editKey_ = current_;
        setState(State::Edit);
    } else {
        editKey_ = {};
        setState(State::Append);
    }
}

void RecordEditor::startNew(State s)
{
    // current_ and row_ are kept, so cancel can show the previous record again.
    editKey_ = {};
    setState(s);
    if (page_)
        page_->clearRecord();
}

bool RecordEditor::append()
{
    if (!store_ || !entry_)
        return false;
    // A pending record is posted first. If that fails, no new record is started.
    if (state_ != State::Browse && !post())
        return false;
    if (beforeLeave_ && !beforeLeave_())
        return false;
    startNew(State::Append);
    fillAutoNumber();
    Q_EMIT newRecordStarted();
    return true;
}

void RecordEditor::fillAutoNumber()
{
    if (!autoNumber_ || autoNumber_->field.isEmpty() || !page_)
        return;
    const int field = store_->fields().indexOf(autoNumber_->field);
    if (field < 0)
        return;
    // Asked of the table, not of the rows a filter shows. A last number that cannot be
    // counted on leaves the new record with the field empty.
    bool first = false;
    QString number;
    // If the number cannot be worked out, the field is left empty and no hint is shown.
    if (!report([&] { number = AutoNumbering::proposedNumber(db_, store_->table(), *autoNumber_, today_(), &first); }))
        return;
    page_->setValue(field, number);
    if (first)
        Messenger::current().warning(AutoNumbering::firstNumberHint(), WarningCaption);
}

bool RecordEditor::insert()
{
    if (!store_ || !entry_)
        return false;
    if (state_ != State::Browse && !post())
        return false;
    if (beforeLeave_ && !beforeLeave_())
        return false;
    startNew(State::Insert);
    Q_EMIT newRecordStarted();
    return true;
}

bool RecordEditor::edit()
{
    if (!store_ || !entry_ || !current_.isValid())
        return false;
    if (state_ == State::Browse)
        beginEdit();
    return true;
}

bool RecordEditor::write(bool follow)
{
    // Append and Insert both store a new row; only Edit updates an existing one.
    const bool isNew = state_ != State::Edit;
    // Only the values changed on the page are stored. Without a page, an empty map is passed.
    const QVariantMap values = page_ ? page_->changedValues() : QVariantMap();
    RowKey written;
    const bool ok = report([&] {
        if (isNew)
            written = store_->insert(values, hooks_);
        else
            written = store_->update(editKey_, values, hooks_);
    });
    if (!ok)
        return false;
    // The state goes back to Browse only after a successful write. On failure the editor stays in
    // its editing state and the typed values stay on the page.
    setState(State::Browse);
    editKey_ = {};
    Q_EMIT recordWritten(store_->lastWrittenRow());
    // The model is invalidated so that the grid reads the written values again.
    if (model_)
        report([&] { model_->invalidate(); });
    if (follow)
        showWritten(written, !isNew);
    return true;
}

// Stores one grid cell straight away as a single-field update, running through the same hooks as a
// page write. Any record pending on the page is written first.
bool RecordEditor::writeCell(int row, int field, const QVariant& value)
{
    if (!store_ || !entry_ || !model_ || field < 0 || field >= store_->fields().count())
        return false;
    if (row < 0 || row >= model_->rowCount())
        return false;
    // The cell's record, taken before a pending record is written moves the rows.
    const RowKey key = keyOfRow(row);
    if (!leaveRecord())
        return false;
    RowKey written;
    const bool ok = report([&] {
        written = store_->update(key, {{store_->fields().names.at(field), value}}, hooks_);
    });
    // The model is re-read whether or not the update worked.
    report([&] { model_->invalidate(); });
    if (!ok) {
        // The grid shows its stored values again.
        showWritten(key, true);
        return false;
    }
    Q_EMIT recordWritten(store_->lastWrittenRow());
    showWritten(written, true);
    emitCount();
    return true;
}

bool RecordEditor::post()
{
    if (!store_ || state_ == State::Browse)
        return false;
    if (!write(true))
        return false;
    emitCount();
    return true;
}

bool RecordEditor::finishEditing()
{
    if (state_ == State::Browse)
        return true;
    // A new record that nothing was typed into is cancelled rather than written.
    if (state_ != State::Edit && page_ && !page_->isModified())
        return cancel();
    return post();
}

bool RecordEditor::cancel()
{
    if (state_ == State::Browse)
        return false;
    setState(State::Browse);
    editKey_ = {};
    // A record that the filter hides (row_ -1 with a valid current_) is read again by its key.
    // Otherwise the row is shown again, so the page returns to the stored values.
    if (current_.isValid() && row_ < 0)
        showWritten(current_, false);
    else
        showRow(row_, false);
    return true;
}

bool RecordEditor::remove()
{
    if (!store_ || !entry_ || !model_)
        return false;
    const bool unwritten = state_ == State::Append || state_ == State::Insert;
    QList<RowKey> keys;
    // Rows picked in multi-select win. Without them, the current record is removed, and in Edit
    // that is editKey_, the key taken when editing began.
    for (int r : selected_)
        keys.append(keyOfRow(r));
    if (keys.isEmpty() && current_.isValid())
        keys.append(state_ == State::Edit ? editKey_ : current_);
    qint64 dependents = 0;
    // Dependents are counted from each row's read values. An unwritten record has none, so the
    // question is asked with a count of 0.
    if (dependents_ && !unwritten)
        for (const RowKey& k : keys)
            if (!k.read.isEmpty())
                dependents += dependents_(k.read);
    const auto answer = Messenger::current().question(DetailCascade::question(dependents), WarningCaption,
                                                       Messenger::Buttons::OkCancel);
    bool done = false;
    if (answer == Messenger::Answer::Ok) {
        if (unwritten) {
            // A record not yet written is dropped, not deleted.
            cancel();
            done = true;
        } else {
            if (!keys.isEmpty()) {
                done = report([&] {
                    if (!hooks_) {
                        store_->removeMany(keys);
                        return;
                    }
                    // The rules see each row go, as if its values had become 0: the
                    // stock gives back what the rows took.
                    Transaction t(db_);
                    for (const RowKey& k : keys)
                        store_->remove(k, hooks_);
                    t.commit();
                });
                if (done) {
                    setState(State::Browse);
                    editKey_ = {};
                    selected_.clear();
                    report([&] { model_->invalidate(); });
                    // For example, with 5 rows left and row_ at 7, row 4 is shown. With no rows
                    // left, -1 clears the page.
                    showRow(std::min(row_, model_->rowCount() - 1));
                }
            }
        }
    }
    emitCount();
    return done;
}

bool RecordEditor::copyRecord()
{
    if (!store_ || !entry_ || !model_ || row_ < 0 || row_ >= model_->rowCount())
        return false;
    // The source is taken before posting, because posting re-reads the model and row_ might then
    // hold another record.
    const QSqlRecord source = model_->record(row_);
    if (state_ != State::Browse && !post())
        return false;
    if (beforeLeave_ && !beforeLeave_())
        return false;
    // Fields listed in uncopied_ are dropped. Null values are skipped below, so those fields stay
    // cleared on the new record.
    QVariantMap values = store_->copiedValues(source);
    for (const QString& f : uncopied_)
        values.remove(f);
    startNew(State::Append);
    if (page_)
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (!it.value().isNull())
                page_->setValue(store_->fields().indexOf(it.key()), it.value());
    Q_EMIT newRecordStarted();
    return true;
}

bool RecordEditor::deleteAll()
{
    if (!store_ || !entry_ || !model_ || model_->rowCount() == 0)
        return false;
    // Every row of the table goes, not only those a filter shows: say how many.
    qint64 rows = 0;
    if (!report([&] { rows = store_->count(); }))
        return false;
    const auto answer = Messenger::current().question(
        QStringLiteral("确实要删除表%1的全部%2条记录吗?  ").arg(store_->table()).arg(rows), WarningCaption,
        Messenger::Buttons::OkCancel);
    if (answer != Messenger::Answer::Ok)
        return false;
    // The stock the rows took is given back, the masters summed again and the related
    // rows go with them, all in one transaction.
    const bool ok = runBulk(QStringLiteral("全部删除"), [](const BulkCommand& c) { BulkCommands::deleteAll(c); });
    if (!ok)
        return false;
    setState(State::Browse);
    editKey_ = {};
    // The rows are read again, and tableReread then tells listeners about it.
    report([&] { model_->refresh(); });
    Q_EMIT tableReread();
    showRow(-1);
    emitCount();
    return true;
}

bool RecordEditor::runSql(const QString& sql)
{
    if (!store_ || sql.trimmed().isEmpty())
        return false;
    // When the table has bulk rules, the user must confirm that the statement will bypass them.
    if (bulkRules()
        && Messenger::current().question(
               QStringLiteral("表%1定义了关联和规则（库存增减、汇总、计算字段、自动编号等）。\n"
                              "自由输入的SQL语句不执行这些规则，相关的表不会随之更新。\n确实要执行吗?  ")
                   .arg(store_->table()),
               WarningCaption, Messenger::Buttons::OkCancel)
               != Messenger::Answer::Ok)
        return false;
    if (!report([&] { RecordStore::runUserStatement(db_, sql); }))
        return false;
    // The table is not reopened, but no cached row may show what the statement changed.
    if (model_ && state_ == State::Browse) {
        report([&] { model_->invalidate(); });
        showRow(std::min(row_, model_->rowCount() - 1));
    }
    emitCount();
    return true;
}

bool RecordEditor::batchModify(const QString& field, const QString& newValue, const QString& oldValue)
{
    if (!store_ || !entry_)
        return false;
    if (state_ != State::Browse && !post())
        return false;
    // Any pending record has already been posted, so the bulk change also sees it.
    const bool ok = runBulk(QStringLiteral("批量修改"), [&](const BulkCommand& c) {
        BulkCommands::batchModify(c, field, newValue, oldValue);
    });
    if (ok && model_) {
        report([&] { model_->refresh(); });
        Q_EMIT tableReread();
        showRow(std::min(row_, model_->rowCount() - 1));
    }
    return ok;
}

bool RecordEditor::advancedBatchModify(const QList<BatchStatements::Assignment>& rows, const QString& condition)
{
    if (!store_ || !entry_)
        return false;
    if (state_ != State::Browse && !post())
        return false;
    const bool ok = runBulk(QStringLiteral("高级批量修改"), [&](const BulkCommand& c) {
        BulkCommands::advancedBatchModify(c, rows, condition);
    });
    if (ok && model_) {
        report([&] { model_->refresh(); });
        Q_EMIT tableReread();
        showRow(std::min(row_, model_->rowCount() - 1));
    }
    return ok;
}

// Makes sure a record is being edited: the current record goes into Edit, and with no current
// record a new one is appended.
bool RecordEditor::ensureEditing()
{
    if (state_ != State::Browse)
        return true;
    if (current_.isValid())
        return edit();
    return append();
}

bool RecordEditor::insertPicture(const QString& path)
{
    if (!store_ || !entry_ || !page_ || page_->pictureField() < 0)
        return false;
    std::optional<QByteArray> bytes;
    // The method returns false when reading fails, and also when the file gives no picture bytes
    // (nullopt).
    if (!report([&] { bytes = FileFields::pictureBytes(path); }) || !bytes)
        return false;
    if (!ensureEditing())
        return false;
    page_->setValue(page_->pictureField(), *bytes);
    return true;
}

bool RecordEditor::deletePicture()
{
    if (!store_ || !entry_ || !page_ || page_->pictureField() < 0)
        return false;
    if (!ensureEditing())
        return false;
    // An empty byte array is how the picture is cleared.
    page_->setValue(page_->pictureField(), QVariant(QByteArray()));
    return true;
}

bool RecordEditor::loadFile(int field, const QString& path)
{
    if (!store_ || !entry_ || !page_)
        return false;
    QByteArray bytes;
    if (!report([&] { bytes = FileFields::fileBytes(path); }))
        return false;
    if (!ensureEditing())
        return false;
    page_->setValue(field, bytes);
    // The file is written at once, and "保存完毕！  " confirms it only after the post succeeds.
    if (!post())
        return false;
    Messenger::current().warning(QStringLiteral("保存完毕！  "), WarningCaption);
    return true;
}

bool RecordEditor::saveFile(int field, const QString& path)
{
    if (!store_ || !page_)
        return false;
    // There is no entry_ check here, so the query system can also save a field's bytes to a file.
    return report([&] { FileFields::saveBytes(page_->value(field).toByteArray(), path); });
}

bool RecordEditor::loadDocument(const QString& path)
{
    if (!store_ || !entry_ || !page_)
        return false;
    QVariantMap values;
    // Field names map to values read from the document. Each one is set on the page without being
    // written yet.
    if (!report([&] { values = FileFields::documentValues(store_->fields(), path); }))
        return false;
    if (!ensureEditing())
        return false;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        page_->setValue(store_->fields().indexOf(it.key()), it.value());
    return true;
}

// --- with dialogs ---

void RecordEditor::sqlEditCommand(QWidget* parent)
{
    if (!CurrentUser::instance().rights.type) // arbitrary SQL could grant any right
        return;
    SqlEditDialog d(parent);
    if (d.exec() == QDialog::Accepted)
        runSql(d.text());
}

void RecordEditor::batchModifyCommand(QWidget* parent)
{
    if (!store_)
        return;
    BatchModifyDialog d(db_, store_->table(), store_->fields(), parent);
    // The batch modify runs only when the dialog produced a statement.
    if (d.exec() == QDialog::Accepted && d.hasStatement())
        batchModify(d.field(), d.newValue(), d.oldValue());
}

void RecordEditor::advancedBatchModifyCommand(QWidget* parent)
{
    if (!store_)
        return;
    AdvancedBatchModifyDialog d(store_->fields(), parent);
    if (conditionProvider_)
        d.setConditionProvider(conditionProvider_);
    if (d.exec() == QDialog::Accepted)
        advancedBatchModify(d.assignments(), d.condition());
}

void RecordEditor::pictureCommand(QWidget* parent)
{
    if (!store_ || !entry_ || store_->fields().pictureField < 0)
        return;
    const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(),
                                                      QStringLiteral("图片文件 (*.bmp *.jpg *.jpeg *.png)"));
    if (!path.isEmpty())
        insertPicture(path);
}

void RecordEditor::fileCommand(int field, QWidget* parent)
{
    if (!store_)
        return;
    // In the entry system the chosen file is loaded into the field and written. In the query
    // system the field is saved to a file, which is then opened with the system's default handler.
    if (entry_) {
        const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(), QStringLiteral("所有文件(*.*)"));
        if (!path.isEmpty())
            loadFile(field, path);
        return;
    }
    const QString path = QFileDialog::getSaveFileName(
        parent, QString(), QString(),
        QStringLiteral("Word文件(*.DOC);;文本文件(*.TXT);;BMP文件(*.BMP);;JPG文件(*.JPG);;其它文件(*.*)"));
    if (!path.isEmpty() && saveFile(field, path))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void RecordEditor::documentCommand(QWidget* parent)
{
    if (!store_)
        return;
    if (entry_) {
        const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(), QStringLiteral("所有文件(*.*)"));
        if (!path.isEmpty())
            loadDocument(path);
        return;
    }
    // In the query system the content field is saved, with the stored file name offered as the
    // default name.
    const int content = store_->fields().indexOf(FileFields::Content);
    const int name = store_->fields().indexOf(FileFields::FileName);
    if (content < 0 || !page_)
        return;
    const QString path = QFileDialog::getSaveFileName(
        parent, QString(), name >= 0 ? page_->value(name).toString() : QString(),
        QStringLiteral("文件(*.*);;Word文件(*.DOC);;文本文件(*.TXT);;BMP文件(*.BMP);;JPG文件(*.JPG);;其它文件(*.*)"));
    if (!path.isEmpty() && saveFile(content, path))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace kesto
