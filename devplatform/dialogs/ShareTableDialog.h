#pragma once

#include "devplatform/dialogs/DefinitionDialog.h"

class QComboBox;
class QListWidget;
class QPushButton;

namespace kesto {

// "设置共用数据库表": lists a table of one system in another system as well.
class ShareTableDialog : public DefinitionDialog {
    Q_OBJECT
public:
    ShareTableDialog(Database& db, QWidget* parent = nullptr);

    QComboBox* sourceSystemChoice() const { return source_; }
    QListWidget* tableList() const { return tables_; }
    QComboBox* targetSystemChoice() const { return target_; }
    QPushButton* okButton() const { return ok_; }
    // "取消".
    QPushButton* cancelButton() const { return closeButton(); }

private:
    QComboBox* source_;
    QListWidget* tables_;
    QComboBox* target_;
    QPushButton* ok_;
};

} // namespace kesto
