#pragma once

#include "devplatform/dialogs/DefinitionDialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kesto {

// "复制创建数据库表": a new, empty table with the structure of a table of an
// information system, its field dictionary copied with it. "确定" makes the table and
// closes; the caller then puts it into a system. A name already taken is refused and
// the dialog stays open.
class CopyTableDialog : public DefinitionDialog {
    Q_OBJECT
public:
    CopyTableDialog(Database& db, QWidget* parent = nullptr);

    // The table made by "确定"; empty until then.
    const QString& createdTable() const { return created_; }

    QComboBox* systemChoice() const { return system_; }
    QComboBox* tableChoice() const { return table_; }
    QLineEdit* nameBox() const { return name_; }
    QPushButton* okButton() const { return ok_; }
    // "取消".
    QPushButton* cancelButton() const { return closeButton(); }

private:
    void confirm();

    QComboBox* system_;
    QComboBox* table_;
    QLineEdit* name_;
    QPushButton* ok_;
    QString created_;
};

} // namespace kesto
