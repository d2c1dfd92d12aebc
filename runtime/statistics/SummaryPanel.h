#pragma once

#include "core/statistics/SummaryStatement.h"
#include "runtime/statistics/StatisticsWidgets.h"

#include <QWidget>

class QComboBox;
class QRadioButton;
class QVBoxLayout;

namespace kesto {

class Database;

// The settings the summary report and the chart share: "数据库表" of the current system,
// "分组字段", "汇总字段", "汇总方式" and three condition rows. Choosing a table rebuilds
// the column lists, ticks every numeric column and clears the conditions.
class SummaryPanel : public QWidget {
    Q_OBJECT
public:
    SummaryPanel(Database& db, const QString& system, QWidget* parent = nullptr);
    void chooseTable(const QString& table);
    const QString& table() const { return table_; }
    const TableColumns& columns() const { return columns_; }
    CheckListEdit* groups() const { return groups_; }
    CheckListEdit* sums() const { return sums_; }
    ConditionRows* conditions() const { return conditions_; }
    QComboBox* tableBox() const { return tableBox_; }
    SummaryStatement::Aggregate aggregate() const;
    void setAggregate(SummaryStatement::Aggregate a);
    QList<FieldKind> groupKinds() const;
    // The conditions' WHERE text; raises QueryCondition::ValueError.
    QString condition() const;
    // Room for the dialog's own settings.
    QVBoxLayout* extra() const { return extra_; }
    void hideLists();

private:
    Database& db_;
    QString table_;
    TableColumns columns_;
    QComboBox* tableBox_ = nullptr;
    CheckListEdit* groups_ = nullptr;
    CheckListEdit* sums_ = nullptr;
    QRadioButton* aggregates_[3] = {};
    ConditionRows* conditions_ = nullptr;
    QVBoxLayout* extra_ = nullptr;
};

} // namespace kesto
