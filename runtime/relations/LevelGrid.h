#pragma once

#include "core/metadata/Relations.h"
#include "core/relations/LevelRules.h"
#include "core/workspace/TableFields.h"

#include <QWidget>
#include <functional>

class QLabel;
class QTableView;
class QToolButton;

namespace kesto {

class Database;
class GridCellEditing;
class PendingRowModel;
class TableWindowModel;

// One related level of the master-detail view (2: the active tab's table, 3: the table
// under it) or the query association's grid: a title (level 3), a grid over the table
// limited to the rows of the upper level's current row, and the level's editing commands.
// In the entry system cells are edited in place and written at once through the level's
// store and hooks; "增加"/"插入" hold a new row in the grid until "写入" stores it. In the
// query system, and for a query association, the grid is read only.
class LevelGrid : public QWidget {
    Q_OBJECT
public:
    LevelGrid(Database& db, int level, QWidget* parent = nullptr);
    ~LevelGrid() override;

    int level() const { return level_; }
    QTableView* view() const { return view_; }
    QLabel* title() const { return title_; }
    TableWindowModel* model() const { return model_; }
    PendingRowModel* rows() const { return rows_; }
    const LevelRules& rules() const { return rules_; }
    const TableFields& fields() const { return fields_; }
    const QString& table() const { return rules_.table; }
    bool isOpen() const { return !rules_.table.isEmpty(); }

    struct Setup {
        LevelRules rules;
        TableFields fields;
        QString upperTable;     // the upper level's table (its record must be stored)
        QString upperLinkField; // the upper level's field the link matches
        QString linkField;      // this level's field
        QList<CopiedField> copied;
        QString order;          // query system: the table's sort text
        bool entry = false;
        bool readOnly = false;  // query association
    };
    // Shows no rows until follow() or showFilter().
    void open(Setup setup);
    void close();
    const Setup& setup() const { return setup_; }

    // The rows of the upper row `upper` (by field name); a new row not yet written is
    // dropped. Raises DbError when the table cannot be read.
    void follow(const QVariantMap& upper);
    const QVariantMap& upperRow() const { return upper_; }
    // The upper record was written: its stored values become the link of what is
    // written here next, and the grid follows its link value where that changed. A new
    // row being typed stays.
    void retarget(const QVariantMap& upper);
    bool hasPending() const;
    // Query association: the rows matching a checked filter.
    void showFilter(const QString& condition, const QString& order);

    int currentRow() const;
    // Moves to a stored row, by its row in the table's model (a new row not yet written
    // sits between them).
    void showStoredRow(int sourceRow);
    QVariantMap currentValues() const;
    bool isEditing() const { return editing_; }
    // A row is being typed here: edited, new, or a cell's editor open.
    bool isTyping() const;
    // The key of the current stored row; invalid on a new row or none.
    QVariant currentKey() const;

    // Rows another user changed. Unless a row is being typed here, the rows shown are
    // read again in place (no reset: the scroll position stays) and the row of `key`
    // stays current wherever it is now; when that row is gone, its neighbour takes its
    // place. While a row is typed nothing is read: the typing stays.
    enum class Reread { Done, Deferred, CurrentGone };
    Reread rereadChanged(const QVariant& key);
    // A new row is being stored: the rows shown move meanwhile.
    bool isPosting() const { return posting_; }

    // --- commands of the level; each reports its own failures and returns success ---
    bool append();
    bool insert();
    bool edit();
    // `writeUpperFirst` false: the upper record is not written first (it is being left
    // and must be stored already).
    bool post(bool writeUpperFirst = true);
    bool remove(const QList<int>& rows = {});
    // Clicking a "结果型" cell: the level's formulas on the row.
    bool recompute(int row);
    // The written values of the current row again, e.g. after a summation changed it.
    void reread();
    // Citation "选择": the new row takes the values; a stored row is written with them.
    bool applyValues(const QVariantMap& values);
    // "图片": a picture file the program can show goes into the level's picture field of
    // the current row (a stored row is written with it); any other file is ignored.
    bool insertPicture(const QString& path);
    // The same, asking for the file first.
    bool pictureCommand(QWidget* parent);
    // "删除图片": the current row's picture field emptied.
    bool deletePicture();
    // "选择多行": several rows selectable for "删除"; returns the new state.
    bool toggleMultiSelect();
    // The rows "删除" takes: the selected ones with several rows selectable, else none
    // (the current row).
    QList<int> selectedRows() const;
    // A picture cell enlarged in its own window; nullptr for other cells.
    QWidget* openEnlarged(int row, int field);
    // Entry system: the columns whose current cell shows the citation button "…".
    void setCitedColumns(const QList<int>& columns);
    // Before a record of the level is written, the levels above write theirs; false
    // (their write failed) stops the write here, so no row is stored under a record
    // that is not.
    void setUpperWriter(std::function<bool()> writer) { upperWriter_ = std::move(writer); }
    QToolButton* citationButton() const { return citeButton_; }

Q_SIGNALS:
    // The grid got the focus: commands now act on this level.
    void focused(int level);
    void currentRowChanged(int row);
    // Records of the level were written or deleted (the upper rows' sums changed).
    void written();
    // A new row was stored: its values as stored, by column name.
    void rowStored(const QVariantMap& stored);
    // The level started or ended an edit ("写入" follows it).
    void editingChanged(bool editing);
    // A column was left (the summation's moment).
    void columnLeft(int column);
    // The citation button of a cited column was pressed.
    void citationRequested(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool startNew(bool atCurrent);
    bool writeCell(int row, int field, const QVariant& value);
    bool guarded(const std::function<void()>& work);
    void setEditing(bool on);
    bool writeUpper() { return !upperWriter_ || upperWriter_(); }
    // Whether the upper record the link names is stored (not a new one dropped meanwhile).
    bool upperStored(const QVariant& link);
    void afterWrite(int showRow);
    RowKey keyOf(int row) const;
    void applyColumns();
    void placeCitationButton();

    Database& db_;
    int level_;
    QLabel* title_;
    QTableView* view_;
    TableWindowModel* model_;
    PendingRowModel* rows_;
    GridCellEditing* cells_;
    Setup setup_;
    LevelRules rules_;
    TableFields fields_;
    QVariantMap upper_;
    bool editing_ = false;
    bool posting_ = false;
    bool multiSelect_ = false;
    int lastColumn_ = -1;
    QList<int> cited_;
    QToolButton* citeButton_;
    std::function<bool()> upperWriter_;
};

} // namespace kesto
