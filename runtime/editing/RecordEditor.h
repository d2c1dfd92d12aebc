#pragma once

#include "core/editing/BatchStatements.h"
#include "core/editing/RecordStore.h"
#include "core/editing/WriteHooks.h"
#include "core/metadata/Rules.h"
#include "core/workspace/TableFields.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace kesto {

class Database;
class RecordPage;
class TableWindowModel;
struct LevelRules;
struct BulkCommand;

// The editing commands of the entry system on the open table: "增加", "插入", "修改",
// "写入", "删除", "复制记录", "选择多行", "全部删除", "利用SQL编辑", "批量修改",
// "高级批量修改", the picture and file commands. The grid's model says which rows there
// are and finds them again by key; the page holds the record being edited until "写入"
// stores it.
//
// Every failure (a value that does not fit, a statement the database refuses) is shown
// through the Messenger with the error's own text; the command stops there and the
// record being edited stays on the page, still in its edit state, so nothing typed is
// lost.
class RecordEditor : public QObject {
    Q_OBJECT
public:
    enum class State { Browse, Append, Insert, Edit };
    Q_ENUM(State)

    explicit RecordEditor(Database& db, QObject* parent = nullptr);
    ~RecordEditor() override;

    // The open table; `model` already shows it and `page` (may be null) was built from
    // the same fields. `autoNumber` is the table's applied automatic number.
    void open(const QString& table, const TableFields& fields, TableWindowModel* model, RecordPage* page,
              std::optional<AutoNumber> autoNumber = std::nullopt);
    void close();
    bool isOpen() const { return store_ != nullptr; }
    const QString& table() const;

    // Not owned; nullptr: no hooks.
    void setHooks(WriteHooks* hooks) { hooks_ = hooks; }
    // The open table's rules (not owned; nullptr: none): single writes run their hooks,
    // "全部删除", "批量修改" and "高级批量修改" run them as set statements (BulkRules),
    // and "利用SQL编辑" warns that a free statement keeps none of them.
    void setRules(const LevelRules* rules);
    // Runs before the page leaves its record (a move, "增加", "插入", "复制记录"), once a
    // record being edited is written: the related rows typed under it are written there.
    // False stops the command.
    void setBeforeLeave(std::function<bool()> work) { beforeLeave_ = std::move(work); }
    // Fields "复制记录" leaves empty: sums of related rows, which a copy has none of.
    void setUncopiedFields(QStringList fields) { uncopied_ = std::move(fields); }
    // How many related rows go with a deleted record (the question says so).
    void setDependentCount(std::function<qint64(const QVariantMap& row)> count) { dependents_ = std::move(count); }
    // Today's date for automatic numbers (tests fix it).
    void setClock(std::function<QDate()> today) { today_ = std::move(today); }
    // Entry system on or off: outside it the commands do nothing.
    void setEntryMode(bool on);

    // The grid moved. A record being edited is written first, as a dataset does when
    // its cursor moves; when that fails the row stays. Returns whether it moved. The
    // page shows the row; currentRowChanged is not emitted for a move the caller made.
    bool setCurrentRow(int row);
    int currentRow() const { return row_; }
    // The rows marked in the grid ("选择多行").
    void setSelectedRows(const QList<int>& rows) { selected_ = rows; }
    bool multiSelect() const { return multiSelect_; }
    // "选择多行": toggles and returns the new state.
    bool toggleMultiSelect();

    State state() const { return state_; }
    bool canPost() const { return state_ != State::Browse; }

    // --- commands; each returns whether it did its work ---
    bool append();
    bool insert();
    bool edit();
    bool post();
    bool cancel();       // drops the changes on the page
    // Before the editing ends (a window closes): a record being edited is written, a
    // new one nothing was typed into is dropped. False when the write failed.
    bool finishEditing();
    bool remove();       // asks "确实要删除吗?  " first
    bool copyRecord();
    bool deleteAll();
    bool runSql(const QString& sql);
    bool batchModify(const QString& field, const QString& newValue, const QString& oldValue);
    bool advancedBatchModify(const QList<BatchStatements::Assignment>& rows, const QString& condition);
    // Picture files the program can show go into the picture field (not yet written);
    // any other file is ignored.
    bool insertPicture(const QString& path);
    bool deletePicture();
    // Entry system: loads the file into a blob field, writes the record, "保存完毕！  ".
    bool loadFile(int field, const QString& path);
    // Query system: writes the field's bytes to the file.
    bool saveFile(int field, const QString& path);
    // "文件名": fills the document fields from the file (not yet written).
    bool loadDocument(const QString& path);
    // A grid cell edited in place: the one field of that row is written at once, with
    // the write hooks, as "写入" would. A record being edited on the page is written
    // first. A value that does not fit or a refusal is reported and nothing is stored;
    // the row then shows its stored values again.
    bool writeCell(int row, int field, const QVariant& value);

    // The same commands with their dialogs, for the main window's menus.
    void sqlEditCommand(QWidget* parent);
    void batchModifyCommand(QWidget* parent);
    void advancedBatchModifyCommand(QWidget* parent);
    // What "修改条件" of "高级批量修改" asks (the advanced query dialog).
    void setConditionProvider(std::function<QString(QWidget*)> provider) { conditionProvider_ = std::move(provider); }
    void pictureCommand(QWidget* parent);
    void fileCommand(int field, QWidget* parent);
    void documentCommand(QWidget* parent);

    static QString countText(qint64 count); // "当前数据库记录总数为" + n + "个！   "

Q_SIGNALS:
    // "写入" (and "图片" when there is a picture field) are enabled outside Browse.
    void stateChanged(kesto::RecordEditor::State state);
    // After writes, deletes and refusals: the count and the status text.
    void countChanged(qint64 count, const QString& statusText);
    // The model was read again from the table ("全部删除", "批量修改", "高级批量修改"):
    // column titles and kinds set on it before are to be applied again.
    void tableReread();
    // "增加", "插入" or "复制记录" started a new record on the page (not yet written).
    void newRecordStarted();
    // A record was written: the row as stored now, by column name.
    void recordWritten(const QVariantMap& stored);
    // The editor moved the current row itself (to a new record after "写入", after
    // deletes): the grid should follow.
    void currentRowChanged(int row);

private:
    void setState(State s);
    bool report(const std::function<void()>& work);
    // Shows a row of the model; `sameRecord`: the record on the page read again after
    // its own write (an enlarged memo stays open).
    void showRow(int row, bool notify = true, bool sameRecord = false);
    // After a write: the page goes to the record `key` finds, wherever the order puts
    // it, and stays on it when the filter leaves it out.
    void showWritten(const RowKey& key, bool sameRecord);
    // Whether the page shows the record of grid row `row` already.
    bool isShown(int row) const;
    // Before the current record changes: a record being edited is written, a new one
    // nothing was typed into is dropped. False when the write failed.
    bool leaveRecord();
    void beginEdit();
    void startNew(State s);
    // "增加": the proposed automatic number on the page, with the first number's hint.
    void fillAutoNumber();
    void emitCount();
    bool ensureEditing();
    QVariantMap recordValues(int row) const;
    RowKey keyOfRow(int row) const;
    // Stores the record being edited (new, or the one editing started on) with the
    // hooks; `follow`: the page then shows it where it now is.
    bool write(bool follow);
    // The open table's rules, when a bulk command must keep them.
    const LevelRules* bulkRules() const;
    // Runs a bulk command under a progress window whose "取消" writes nothing; indexes
    // the rules need are made first and named.
    bool runBulk(const QString& work, const std::function<void(const BulkCommand&)>& command);

    Database& db_;
    std::unique_ptr<RecordStore> store_;
    QPointer<TableWindowModel> model_;
    QPointer<RecordPage> page_;
    std::optional<AutoNumber> autoNumber_;
    WriteHooks* hooks_ = nullptr;
    const LevelRules* rules_ = nullptr;
    std::function<QDate()> today_;
    std::function<QString(QWidget*)> conditionProvider_;
    std::function<qint64(const QVariantMap&)> dependents_;
    QStringList uncopied_;
    std::function<bool()> beforeLeave_;
    State state_ = State::Browse;
    int row_ = -1;
    QList<int> selected_;
    bool multiSelect_ = false;
    bool entry_ = true;
    // The record the page shows, with the values read, and the record an edit started
    // on: the edit is written there whatever the grid shows meanwhile.
    RowKey current_;
    RowKey editKey_;
};

} // namespace kesto
