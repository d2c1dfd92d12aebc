#pragma once

#include "core/metadata/EntryRules.h"

#include <QDialog>
#include <QHash>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QTableView;
class QToolBar;

namespace kesto {

class Catalogue;
class Database;
class DictionaryModel;

// The table structure designer "创建数据库表结构": a field dictionary edited row by row,
// the structure templates as starting points, and "确定" creating the table from it.
// Every edit of the grid is stored in the dictionary at once; only "确定" creates the
// table. The caller reads tableCreated() and currentName() after it closes.
class TSetDBForm : public QDialog {
    Q_OBJECT
public:
    explicit TSetDBForm(Database& db, QWidget* parent = nullptr);
    ~TSetDBForm() override;

    static QString defaultCaption() { return QStringLiteral("创建数据库表结构"); }

    bool tableCreated() const { return created_; }
    // The dictionary being edited (template or table name, without the "b").
    const QString& currentName() const { return name_; }
    bool dictionaryOpen() const { return open_; }

    // Commands, as the menu and the tool bar call them.
    void newTemplate();      // "新建模板" / "新建"
    void saveTemplateAs();   // "模板另存为" / "另存为"
    void deleteTemplate();   // "删除模板"
    void openTemplate(const QString& name); // an item of "模板"
    void appendRow();        // "增加"
    void insertRow();        // "插入"
    void editRow();          // "修改"
    void deleteRow();        // "删除"
    void moveUp();           // "上移"
    void moveDown();         // "下移"
    void renumber();         // "自动排序号"
    void confirm();          // "确定"
    void cancelDesign();     // "取消"

    QMenuBar* menuBar() const { return menuBar_; }
    QToolBar* toolBar() const { return toolBar_; }
    QMenu* templateMenu() const { return templateMenu_; }
    QTableView* grid() const { return grid_; }
    DictionaryModel* model() const { return model_; }
    // The floating choice editor bound to "下拉框内容" of the current row.
    QPlainTextEdit* choiceEditor() const { return choiceBox_; }
    int currentRow() const;
    void setCurrentCell(int row, int column);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildGrid();
    void placeOnScreen();
    void run(const std::function<void()>& command);

    Catalogue catalogue() const;
    QString askName() const;
    void closeDictionary();
    void loadDictionary(const QString& name);
    void addTemplateItem(const QString& name);
    void removeTemplateItem(const QString& name);
    void startFreshRow(int at);
    QList<FieldEntry> storedRows() const;
    void store();
    void onRowEdited(int row);
    void updateChoiceEditor();
    void choiceTyped();

    Database& db_;
    QString name_;
    bool open_ = false;
    bool created_ = false;
    // A row added by "增加"/"插入" (or the first row of a new table) that nothing has
    // been typed into yet: it is not stored, as a data grid drops such a row.
    int fresh_ = -1;
    EntryRules rules_;
    bool syncingChoice_ = false;

    QMenuBar* menuBar_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QMenu* templateMenu_ = nullptr;
    QHash<QString, QAction*> templateItems_;
    QTableView* grid_ = nullptr;
    DictionaryModel* model_ = nullptr;
    QPlainTextEdit* choiceBox_ = nullptr;
};

} // namespace kesto
