#pragma once

#include "core/relations/LevelRules.h"
#include "core/workspace/CatalogueMenu.h"
#include "runtime/query/QueryDialogs.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSplitter>
#include <QVariantMap>
#include <functional>
#include <optional>

class QToolButton;
class QWidget;

namespace kesto {

class LevelGrid;
class RecordEditor;
class RecordPage;
class TMainForm;

// The relations and rules of the open table at run time. It builds the main table's
// write hooks (automatic number, duplicate prompt, addition and subtraction updates) and
// hands them to the record editor; in a master-detail view it shows the active tab's
// table (level 2) and the table under it (level 3) in a panel inside the tab, following
// the current rows, and routes the editing commands to the level that had the focus; in
// a query association it shows the matching rows of the tab's table. Formulas run when
// a result field is touched. The settings are read again on every opening, mode change
// and tab change; the indexes the lookups need are checked at each opening.
class RelationView : public QObject {
    Q_OBJECT
public:
    RelationView(TMainForm& form, RecordEditor& editor, RecordPage& page);
    // The page the main record shows on changes (a custom screen or the standard page);
    // set before the table's opening is announced.
    void setPage(RecordPage& page);
    ~RelationView() override;

    enum class Command { Append, Insert, Edit, Post, Delete, Picture, DeletePicture, MultiSelect };
    // Runs an editing command on the level that had the focus last. "写入" writes the
    // related levels first, then leaves the main table to the caller. Returns true when
    // the command is done (the caller runs it on the main table otherwise). "图片" asks
    // for the file; "选择多行" also sets the menu's check mark.
    bool runOnTarget(Command c, const QList<int>& selectedRows = {});
    // 1 the main table, 2 or 3 a related level.
    int target() const { return target_; }
    LevelGrid* level2() const { return level2_; }
    LevelGrid* level3() const { return level3_; }
    QSplitter* panel() const { return panel_; }
    const LevelRules& mainRules() const { return main_; }

    // How the query association's condition is edited: the advanced query dialog on the
    // associated table, unless a test puts another editor in. Gives the condition and the
    // order, or nullopt on "取消".
    using ConditionEditor = std::function<std::optional<QueryRequest>(QWidget* parent, const QString& table, const QString& current)>;
    void setConditionEditor(ConditionEditor editor) { conditionEditor_ = std::move(editor); }
    // The condition field's button: edit the condition, write it, show the rows again.
    bool editCondition();
    // Touching a result field of the main table: write the record, run the formulas on
    // it, keep the row.
    bool recomputeMain();
    // The citation button of `field` on `level` (1 the page, 2 or 3 a grid column): the
    // "选择数据" dialog on its source table, opened window-modal; returns it.
    class SelectDataDialog* openCitation(int level, const QString& field);
    // The buttons on the page's boxes: citations, and the query association's condition.
    QToolButton* pageButton(const QString& field) const;
    // A related level holds an edit not yet written ("写入" stays enabled for it).
    bool levelsEditing() const;

Q_SIGNALS:
    void levelsEditingChanged(bool editing);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void detachPanel();
    void placePanel(int tab);
    void openMasterDetail(const QString& related);
    void openQueryAssociation(const QString& related);
    void mainMoved();
    void level2Moved();
    void levelWritten(int level);
    // Writes the main record being edited; false when that failed.
    bool postMain();
    // The rows typed in the levels, before the main record is left; false when one
    // could not be written (the command that leaves stops).
    bool writePendingRows();
    QVariantMap mainValues() const;
    void showDuplicates(LevelRules& rules);
    void placeButtons();
    void placeButton(QToolButton* b);
    void clearButtons();
    LevelGrid* grid(int level) const { return level == 2 ? level2_ : level == 3 ? level3_ : nullptr; }
    QString tableOf(int level) const;
    std::optional<QueryRequest> advancedCondition(const QString& table);

    TMainForm& form_;
    RecordEditor& editor_;
    RecordPage* page_;
    LevelRules main_;
    LevelGrid* level2_ = nullptr;
    LevelGrid* level3_ = nullptr;
    QPointer<QSplitter> panel_;
    QPointer<QSplitter> firstTab_; // tab 0 while it holds the page and the panel
    int target_ = 1;
    QString conditionField_;
    QHash<QString, QString> associationOrder_; // by associated table, for this window's life
    ConditionEditor conditionEditor_;
    bool rebuilding_ = false;
    QList<QPointer<QToolButton>> pageButtons_;
};

} // namespace kesto
