#pragma once

#include <QDialog>

class QComboBox;
class QListWidget;

namespace kesto {
class Database;
}

namespace kesto::report {

// "选择数据库表": an information system, then one of its tables, from the data folder's
// catalogue.
class TSelTableForm : public QDialog {
    Q_OBJECT
public:
    TSelTableForm(Database& db, QWidget* parent = nullptr);
    QString system() const { return system_; }
    QString table() const { return table_; }
    QComboBox* systemBox() const { return systems_; }
    QListWidget* tableList() const { return tables_; }
    void confirm(); // "确定"

private:
    void fillTables();

    Database& db_;
    QComboBox* systems_;
    QListWidget* tables_;
    QString system_;
    QString table_;
};

} // namespace kesto::report
