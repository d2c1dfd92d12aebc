#pragma once

#include "devplatform/dialogs/RuleDialog.h"

class QComboBox;

namespace kesto {

// "字段值重名提示设置": the fields that warn when a value already exists.
class RepeatPromptDialog : public RuleDialog {
    Q_OBJECT
public:
    RepeatPromptDialog(Database& db, QWidget* parent = nullptr);

    QComboBox* fieldChoice() const { return field_; }

protected:
    void fieldsRead(const QList<DictionaryField>& fields) override;
    QStringList entryLines() const override;

private:
    QComboBox* field_;
};

} // namespace kesto
