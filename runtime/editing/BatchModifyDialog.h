#pragma once

#include "core/workspace/TableFields.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kesto {

class Database;

// "批量修改": group "设置" with "字段" (the aliases), "原值" (the field's distinct
// values, at most MaxListed of them; any value can be typed) and "新值". "确定" closes
// only when a field is chosen and "新值" is filled.
class BatchModifyDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxListed = 1000;

    BatchModifyDialog(Database& db, const QString& table, const TableFields& fields, QWidget* parent = nullptr);

    QComboBox* fieldBox() const { return field_; }
    QComboBox* oldValueBox() const { return old_; }
    QLineEdit* newValueEdit() const { return new_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    bool hasStatement() const { return result() == QDialog::Accepted; }
    QString field() const; // the field's name
    QString oldValue() const;
    QString newValue() const;

private:
    void fieldChosen(int index);

    Database& db_;
    QString table_;
    TableFields fields_;
    QComboBox* field_;
    QComboBox* old_;
    QLineEdit* new_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace kesto
