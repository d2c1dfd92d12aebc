#pragma once

#include "devplatform/dialogs/DefinitionDialog.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kesto {

// "纳入数据库表为某一信息系统中": lists a table just created in a new system or in one
// that exists. "确定" writes and closes; a refused input leaves the dialog open.
class AddTableToSystemDialog : public DefinitionDialog {
    Q_OBJECT
public:
    AddTableToSystemDialog(Database& db, const QString& table, QWidget* parent = nullptr);

    // Whether "确定" wrote the table into a system.
    bool written() const { return written_; }

    QRadioButton* newSystemOption() const { return newOption_; }
    QRadioButton* existingSystemOption() const { return existingOption_; }
    QLineEdit* newSystemBox() const { return name_; }
    QListWidget* systemList() const { return systems_; }
    QPushButton* okButton() const { return ok_; }

private:
    void confirm();

    QString table_;
    bool written_ = false;
    QRadioButton* newOption_;
    QRadioButton* existingOption_;
    QLineEdit* name_;
    QListWidget* systems_;
    QPushButton* ok_;
};

} // namespace kesto
