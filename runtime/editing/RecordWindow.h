#pragma once

#include "core/config/FormSettings.h"
#include "core/metadata/Rules.h"
#include "core/workspace/TableFields.h"

#include <QDialog>
#include <optional>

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
// own reading of the data-folder settings, its first row 18 pixels down. Closing it
// writes a record being edited first (one nothing was typed into is dropped); when that
// fails it stays open. The main window's grid-only view enters new records here.
class RecordWindow : public QDialog {
    Q_OBJECT
public:
    RecordWindow(Database& db, const QString& table, const TableFields& fields, TableWindowModel* model, int row,
                 bool fromTable, QWidget* parent = nullptr, std::optional<AutoNumber> autoNumber = std::nullopt);
    ~RecordWindow() override;

    StandardPage* page() const { return page_; }
    RecordEditor* editor() const { return editor_; }
    QToolBar* toolBar() const { return bar_; }
    QAction* action(const QString& caption) const;
    int currentRow() const;

    static constexpr int FirstRowTop = 18;

Q_SIGNALS:
    void currentRowChanged(int row);

public Q_SLOTS:
    void done(int result) override;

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
