#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kesto {

class Database;

// "复制创建数据库表": a new table from chosen columns of an old one, in the chosen order,
// empty or with the old rows, with their dictionary rows, listed under a system. The
// runtime's "利用旧表创建新表" and the platform's "复制旧表结构建新表" both open it.
class TNewTableForm : public QDialog {
    Q_OBJECT
public:
    explicit TNewTableForm(Database& db, QWidget* parent = nullptr);

    QComboBox* sourceSystem() const { return sourceSystem_; }
    QComboBox* sourceTable() const { return sourceTable_; }
    QComboBox* targetSystem() const { return targetSystem_; }
    QLineEdit* nameBox() const { return name_; }
    QListWidget* fieldList() const { return fields_; }
    QRadioButton* copyRows() const { return copy_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The table made by the last successful "确定".
    const QString& created() const { return created_; }

    void moveSelected(int step);
    void confirm();

private:
    Database& db_;
    QComboBox* sourceSystem_;
    QComboBox* sourceTable_;
    QComboBox* targetSystem_;
    QLineEdit* name_;
    QListWidget* fields_;
    QRadioButton* copy_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QString created_;
};

} // namespace kesto
