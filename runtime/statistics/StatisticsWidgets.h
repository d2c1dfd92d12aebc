#pragma once

#include "core/db/DataType.h"
#include "core/query/QueryFields.h"
#include "core/statistics/SummaryStatement.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QListWidget;
class QTableView;
class QTableWidget;
class QToolButton;

namespace kesto {

class Database;
class TableWindowModel;
class ValueBox;

// An edit box showing the ticked names of a check list that drops down from the button
// beside it; leaving the list writes the ticked names, in list order, joined by ",".
class CheckListEdit : public QWidget {
    Q_OBJECT
public:
    explicit CheckListEdit(QWidget* parent = nullptr);
    void setItems(const QStringList& items, bool checked);
    QStringList checkedItems() const;
    QList<int> checkedPositions() const;
    void setChecked(const QString& item, bool on);
    QString text() const;
    void showList();
    void hideList();
    bool listShown() const;
    QListWidget* list() const { return list_; }

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void writeText();
    QLineEdit* edit_ = nullptr;
    QToolButton* button_ = nullptr;
    QWidget* popup_ = nullptr;
    QListWidget* list_ = nullptr;
};

// The columns of a table as the summary report and the chart offer them.
struct TableColumns {
    QStringList names;
    QList<FieldKind> kinds;
    QueryFields queryFields;
    static TableColumns read(Database& db, const QString& table);
    // 32-bit integer, float, currency or BCD columns.
    QStringList numeric() const;
};

// Three condition rows: "查询项目", "操作符", "查询值". The operator list follows the
// field's class, the values are offered when the list drops down.
class ConditionRows : public QWidget {
    Q_OBJECT
public:
    explicit ConditionRows(Database& db, QWidget* parent = nullptr);
    void setColumns(const TableColumns& columns);
    QList<SummaryStatement::ConditionRow> rows() const;
    // Sets row `i` (tests).
    void setRow(int i, const QString& field, int operatorIndex, const QString& value);

private:
    void fieldChosen(int row);
    Database& db_;
    TableColumns columns_;
    QList<QComboBox*> fields_, ops_;
    QList<ValueBox*> values_;
};

// A result grid with a footer row: "合计" under the first column and the sums under the
// columns that have them, from one aggregate statement.
class FooterGrid : public QWidget {
    Q_OBJECT
public:
    explicit FooterGrid(Database& db, QWidget* parent = nullptr);
    // Shows the statement's rows; the footer sums the named result columns. Raises
    // DbError when the database refuses the statement (the grid is then empty). `order`
    // orders the rows (the statement's own order is lost in the grid's paging).
    void show(const QString& statement, const QStringList& sumColumns, const QString& order = {});
    void clear();
    QTableView* view() const { return view_; }
    TableWindowModel* model() const { return model_; }
    // Footer texts by column, "合计" first.
    QStringList footer() const;
    const QString& statement() const { return statement_; }

private:
    void syncWidths();
    Database& db_;
    TableWindowModel* model_ = nullptr;
    QTableView* view_ = nullptr;
    QTableWidget* footer_ = nullptr;
    QString statement_;
};

// A multi-line text dialog ("输入文本"): the text, or empty after "取消".
QString inputText(QWidget* parent, const QString& current);

} // namespace kesto
