#pragma once

#include "devplatform/dialogs/RuleDialog.h"

class QComboBox;
class QLineEdit;

namespace kesto {

// "自动编号设置": the numbering style and prefix of a text field of a table.
class AutoNumberDialog : public RuleDialog {
    Q_OBJECT
public:
    AutoNumberDialog(Database& db, QWidget* parent = nullptr);

    QComboBox* fieldChoice() const { return field_; }
    QComboBox* styleChoice() const { return style_; }
    QLineEdit* prefixBox() const { return prefix_; }

protected:
    void fieldsRead(const QList<DictionaryField>& fields) override;
    QStringList entryLines() const override;

private:
    QComboBox* field_;
    QComboBox* style_;
    QLineEdit* prefix_;
};

} // namespace kesto
