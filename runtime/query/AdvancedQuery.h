#pragma once

#include "core/query/QueryForms.h"
#include "runtime/query/QueryDialogs.h"

#include <optional>

class QListWidget;

namespace kesto {

class SortRows;

// "高级查询" (TQueryForm): conditions joined with "并且"/"或者", each with any operator,
// and up to four sort keys. Also serves "高级批量修改" ("修改条件") and the multi-table
// operations through TQueryField.
class TQueryForm : public QDialog {
    Q_OBJECT
public:
    TQueryForm(const QueryContext& context, QWidget* parent = nullptr);

    QComboBox* connectorBox() const { return connector_; }
    QComboBox* fieldBox() const { return field_; }
    QComboBox* operatorBox() const { return op_; }
    ValueBox* valueBox() const { return value_; }
    QListWidget* conditionList() const { return list_; }
    SortRows* sortRows() const { return sort_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* removeButton() const { return remove_; }
    QPushButton* clearButton() const { return clear_; }
    QPushButton* okButton() const { return ok_; }

    QString condition() const { return conditions_.text(); }
    QString order() const;

    void addCondition();
    void removeCondition();
    void clearAll();

private:
    void fieldChosen(int field);
    void operatorChosen(int op);
    void refreshList();

    QueryContext context_;
    QComboBox* connector_;
    QComboBox* field_;
    QComboBox* op_;
    ValueBox* value_;
    QListWidget* list_;
    SortRows* sort_;
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* clear_;
    QPushButton* ok_;
    QueryForms::ConditionList conditions_;
    int added_ = 0; // enables the sort rows; "删除" does not lower it
};

// The advanced query as an operation: shows the dialog modally over `parent` and gives
// its condition and order, or nullopt after "取消".
struct TQueryField {
    static std::optional<QueryRequest> run(const QueryContext& context, QWidget* parent);
};

} // namespace kesto
