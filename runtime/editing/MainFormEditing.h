#pragma once

#include "core/config/WinColor.h"
#include "core/workspace/TableFields.h"

#include <QColor>
#include <QObject>
#include <functional>

namespace kesto {

class CustomPage;
class GridCellEditing;
class LiveGrids;
class RecordPage;
class RecordEditor;
class RelationView;
class StandardPage;
class TMainForm;

// Attaches the standard page and the record editor to the main window: the page
// replaces the window's placeholder page area, is rebuilt when a table opens, follows
// the mode, the current row and the view arrangement; the "编辑" menu, the editing tool
// buttons, "界面调整", "修改下拉框选项" and a double-click on a grid row run the
// editor's and the page's commands. The layout variables the page changes go back into
// the window's settings, which it writes when it closes. In the entry system the grid's
// cells are edited in place (GridCellEditing), each change written at once through the
// record editor; "背景色" colours the window and the page.
//
// Owned by the window (created with it as parent); nothing else is needed:
//     new MainFormEditing(form);
class MainFormEditing : public QObject {
    Q_OBJECT
public:
    explicit MainFormEditing(TMainForm& form);

    StandardPage* page() const { return page_; }
    // The designed screen, once a table with one was opened (null before).
    CustomPage* customPage() const { return customPage_; }
    // The page that shows the current record: the designed screen of the table's view
    // when one is assigned and its file is there, else the standard page.
    RecordPage* currentPage() const { return current_; }
    RecordEditor* editor() const { return editor_; }
    GridCellEditing* cells() const { return cells_; }
    RelationView* relations() const { return relations_; }
    LiveGrids* live() const { return live_; }

    // "背景色": "默认色" is the button face, "自定义" the colour the chooser returns.
    void setFormColor(WinColor color);
    void defaultFormColor();
    bool customFormColor();
    // How "自定义" asks for a colour (a colour dialog unless a test sets one); an invalid
    // colour is a cancel.
    void setColorChooser(std::function<QColor(const QColor& current)> chooser) { chooseColor_ = std::move(chooser); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tableOpened();
    // Puts the standard page or the table's designed screen into the page area.
    void choosePage();
    void showPage(RecordPage* page);
    const TableFields& pageFields() const;
    void showJoinRow(int row);
    void modeChanged();
    void connectMenus();
    void storeSettings();
    void showCount(const QString& text);
    void followRow(int row);
    // "写入" and "图片" enabled while the main record or a related level is edited.
    void updateWriteCommands();
    void openRecordWindow(int row);
    // "增加", "插入", "复制记录": on the page, or in the record window when the page is
    // hidden.
    void newRecord(bool (RecordEditor::*command)());
    void dropDownOptions();
    void connectGrid();
    QStringList choicesOf(int field) const;

    TMainForm& form_;
    StandardPage* page_;
    CustomPage* customPage_ = nullptr;
    RecordPage* current_;
    RecordEditor* editor_;
    GridCellEditing* cells_ = nullptr;
    RelationView* relations_ = nullptr;
    LiveGrids* live_ = nullptr;
    std::function<QColor(const QColor&)> chooseColor_;
};

} // namespace kesto
