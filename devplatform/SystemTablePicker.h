#pragma once

#include <QWidget>

class QComboBox;

namespace kesto {

class Database;

// "选择信息系统" and "选择数据库表" side by side: choosing a system lists its tables by
// key with none chosen; tableChanged() follows every change of the chosen table,
// including the clearing that a new system brings.
class SystemTablePicker : public QWidget {
    Q_OBJECT
public:
    SystemTablePicker(Database& db, QWidget* parent);

    QComboBox* systemBox() const { return system_; }
    QComboBox* tableBox() const { return table_; }
    // The chosen table, empty when none is chosen.
    QString table() const;

Q_SIGNALS:
    void tableChanged();

private:
    void systemChosen();

    Database& db_;
    QComboBox* system_;
    QComboBox* table_;
};

} // namespace kesto
