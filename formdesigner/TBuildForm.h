#pragma once

#include "formdesigner/template/FormAssignment.h"
#include "formdesigner/template/FormDesign.h"

#include <QDialog>
#include <QVariantMap>

class QAction;
class QFrame;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QScrollArea;
class QStatusBar;
class QTableWidget;
class QToolBar;

namespace kesto {
class Database;
}

namespace kesto::form {

class FormSurface;

// "界面设计器": the field list on the left, the design area in a grey scrolling area,
// the floating " 属性" panel, menus, tools and a status bar. The chosen table supplies
// the field lists (from its dictionary) and one sample row for the boxes' texts.
class TBuildForm : public QDialog {
    Q_OBJECT
public:
    explicit TBuildForm(Database* db, QWidget* parent = nullptr);
    ~TBuildForm() override;

    FormDesign& design() { return design_; }
    FormSurface* surface() const { return surface_; }
    QTableWidget* properties() const { return grid_; }
    QFrame* propertyPanel() const { return panel_; }
    QListWidget* fieldList() const { return fields_; }
    QAction* action(const QString& path) const;
    const QString& table() const { return table_; }
    const QString& formName() const { return formName_; }
    QString templatePath() const;

    // --- commands ---
    // The table dialog; false when closed without a choice.
    bool chooseTable();
    // Sets the table and the views without the dialog. The assignment keys every user's
    // screen follows are written by save(), not here. False (with a message) for a
    // table outside the user's permitted systems.
    bool useTable(const QString& table, FormModes modes);
    void newTemplate();
    bool openTemplate(); // asks for the table first
    bool openFile();     // the chosen table's template
    // Writes the template and the assignment: an administrator's act, since every user
    // gets the screen; refused for anyone else.
    bool save();
    void modeCommand();
    void pageSizeCommand();
    void moveAllCommand(int direction); // 0 up, 1 down, 2 left, 3 right
    void backgroundCommand();
    // Binds the selected element to `field` (a click in the field list).
    bool bindField(const QString& field);
    // A property row edited (as the list applies it).
    bool setProperty(const QString& row, const QString& value);
    QString propertyValue(const QString& row) const;
    void refresh();

private:
    void buildMenus(QMenuBar* bar, QToolBar* tools);
    void buildPropertyPanel();
    void showProperties();
    void fillFieldList();
    QStringList fieldsFor(ElementKind kind) const;
    QString sampleText(const QString& field) const;
    void fontCommand();
    void colorCommand(bool fill);
    bool eventFilter(QObject* watched, QEvent* event) override;

    Database* db_;
    FormDesign design_;
    QString table_;
    QString formName_;
    FormModes modes_;
    QStringList memoFields_, imageFields_, otherFields_, columns_;
    QVariantMap sample_;
    FormSurface* surface_ = nullptr;
    QScrollArea* area_ = nullptr;
    QListWidget* fields_ = nullptr;
    QLineEdit* lastField_ = nullptr;
    QFrame* panel_ = nullptr;
    QLineEdit* nameBox_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QStatusBar* status_ = nullptr;
    QHash<QString, QAction*> actions_;
    bool filling_ = false;
    QPoint dragFrom_;
};

} // namespace kesto::form
