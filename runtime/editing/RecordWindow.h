#pragma once

#include "core/config/FormSettings.h"
#include "core/workspace/TableFields.h"

#include <QDialog>

class QToolBar;
class QAction;

namespace kesto {

class Database;
class RecordEditor;
class StandardPage;
class TableWindowModel;

// The record window a double-click on a grid row opens: captioned with the table name,
// a tool bar with the record navigator (every button for a table, only first, prior,
// next and last for a query) and " 退出 ", and a page built like the main page from its
// own reading of the data-folder settings, its first row 18 pixels down.
class RecordWindow : public QDialog {
    Q_OBJECT
public:
    RecordWindow(Database& db, const QString& table, const TableFields& fields, TableWindowModel* model, int row,
                 bool fromTable, QWidget* parent = nullptr);
    ~RecordWindow() override;

    StandardPage* page() const { return page_; }
    RecordEditor* editor() const { return editor_; }
    QToolBar* toolBar() const { return bar_; }
    QAction* action(const QString& caption) const;
    int currentRow() const;

    static constexpr int FirstRowTop = 18;

Q_SIGNALS:
    void currentRowChanged(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void move(int row);

    TableWindowModel* model_;
    StandardPage* page_;
    RecordEditor* editor_;
    QToolBar* bar_;
};

} // namespace kesto
