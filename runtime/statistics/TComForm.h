#pragma once

#include "core/query/QueryFields.h"

#include <QDialog>

class QCheckBox;

namespace kesto {

class Database;
class PickGrid;

// "一般统计": the numeric fields chosen in the grid (or all of them with "全选字段"),
// totalled under the current condition by one aggregate statement.
class TComForm : public QDialog {
    Q_OBJECT
public:
    TComForm(Database& db, QueryFields fields, QString from, QString condition, QWidget* parent = nullptr);
    PickGrid* grid() const { return grid_; }
    QCheckBox* allFields() const { return all_; }
    // "统计": a refused statement is shown and the grid stays as it was.
    void compute();
    void clearRows();
    // The grid as text, title row first (the export's table).
    QList<QStringList> table() const;
    // "导出到Word" / "导出到Excel": asks for the file, writes it, opens it.
    void exportTable(bool word);
    // Writes "数据统计表" and the grid to `path` (.docx or .xlsx); false (error shown) on failure.
    bool exportTo(const QString& path);

private:
    Database& db_;
    QueryFields fields_;
    QString from_;
    QString condition_;
    QList<int> numeric_;
    PickGrid* grid_ = nullptr;
    QCheckBox* all_ = nullptr;
};

} // namespace kesto
