#pragma once

#include <QDialog>

class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace kesto {

class Database;

// "设置下拉框选项" ("修改下拉框选项" in the "工具" menu): the drop-down fields of a table
// of the current system and their choices, with "修改", "写入", "自动搜寻", "关闭".
class DropDownOptionsDialog : public QDialog {
    Q_OBJECT
public:
    DropDownOptionsDialog(Database& db, const QStringList& tables, QWidget* parent = nullptr);

    QComboBox* tableBox() const { return table_; }
    QListWidget* fieldList() const { return fields_; }
    QPlainTextEdit* memo() const { return memo_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* writeButton() const { return write_; }
    QPushButton* searchButton() const { return search_; }
    QPushButton* closeButton() const { return close_; }

private:
    void tableChosen();
    void fieldChosen();
    void writeChoices();
    void autoSearch();
    QString currentField() const;

    Database& db_;
    QComboBox* table_;
    QListWidget* fields_;
    QPlainTextEdit* memo_;
    QPushButton* edit_;
    QPushButton* write_;
    QPushButton* search_;
    QPushButton* close_;
};

} // namespace kesto
