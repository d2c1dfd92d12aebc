/*
 * Collects up to four field/value pairs for locating a record. Each row pairs a field combo with a
 * value box, and choosing a field points that row's value box at the values of that field. "确定"
 * accepts only when at least one row has a field or a value. pairs then reports all four rows in
 * order.
 */
#include "runtime/query/FindDialog.h"

#include "runtime/query/ValueBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {

TFindForm::TFindForm(const QueryContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setWindowTitle(QStringLiteral("定位查找（修改记录用）"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("选择查找字段"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("选择或输入查找数据"), this), 0, 1);
    for (int row = 0; row < 4; ++row) {
        auto* field = new QComboBox(this);
        field->addItems(context.fields.displayNames);
        // Rows start with no field, so an untouched row reports -1.
        field->setCurrentIndex(-1);
        auto* value = new ValueBox(this);
        grid->addWidget(field, row + 1, 0);
        grid->addWidget(value, row + 1, 1);
        fields_ << field;
        values_ << value;
        // Each row's lambda captures its own value box, so choosing a field changes that row
        // alone.
        connect(field, &QComboBox::activated, this, [this, value](int f) {
            value->setSource([db = &context_.db, fields = context_.fields, f] { return valueList(*db, fields, f); });
        });
    }
    ok_ = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("可查找一个或同时查找多个（最多四个）字段"), this));
    v->addLayout(grid);
    v->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, [this] {
        // When all four rows are empty, "确定" does nothing and the dialog stays open.
        for (const auto& p : pairs())
            if (p.first >= 0 || !p.second.isEmpty()) {
                accept();
                return;
            }
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QList<QPair<int, QString>> TFindForm::pairs() const
{
    QList<QPair<int, QString>> out;
    for (int row = 0; row < 4; ++row)
        out.append({fields_[row]->currentIndex(), values_[row]->currentText()});
    return out;
}

} // namespace kesto
