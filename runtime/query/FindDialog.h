#pragma once

#include "runtime/query/QueryDialogs.h"

#include <QPair>

namespace kesto {

// "定位查找（修改记录用）" (TFindForm): up to four field/value rows.
class TFindForm : public QDialog {
    Q_OBJECT
public:
    TFindForm(const QueryContext& context, QWidget* parent = nullptr);
    QComboBox* fieldBox(int row) const { return fields_.value(row); }
    ValueBox* valueBox(int row) const { return values_.value(row); }
    QPushButton* okButton() const { return ok_; }
    // (field position or -1, value) of the four rows.
    QList<QPair<int, QString>> pairs() const;

private:
    QueryContext context_;
    QList<QComboBox*> fields_;
    QList<ValueBox*> values_;
    QPushButton* ok_;
};

} // namespace kesto
