#pragma once

#include <QObject>

namespace kesto {

class RecordEditor;
class StandardPage;
class TMainForm;

// Attaches the standard page and the record editor to the main window: the page
// replaces the window's placeholder page area, is rebuilt when a table opens, follows
// the mode, the current row and the view arrangement; the "编辑" menu, the editing tool
// buttons, "界面调整", "修改下拉框选项" and a double-click on a grid row run the
// editor's and the page's commands. The layout variables the page changes go back into
// the window's settings, which it writes when it closes.
//
// Owned by the window (created with it as parent); nothing else is needed:
//     new MainFormEditing(form);
class MainFormEditing : public QObject {
    Q_OBJECT
public:
    explicit MainFormEditing(TMainForm& form);

    StandardPage* page() const { return page_; }
    RecordEditor* editor() const { return editor_; }

private:
    void tableOpened();
    void modeChanged();
    void connectMenus();
    void storeSettings();
    void showCount(const QString& text);
    void followRow(int row);
    void openRecordWindow(int row);
    void dropDownOptions();

    TMainForm& form_;
    StandardPage* page_;
    RecordEditor* editor_;
};

} // namespace kesto
