/*
 * Builds a list of query conditions one at a time from a connector, a field, an operator and a
 * value. On each "添加" the choice is turned into a comparison piece for the database's dialect,
 * stored with a readable line, and the input row is reset. The dialog's result is the stored
 * conditions' text plus the order of the sort rows. Sort rows are enabled in step with the number
 * of additions, up to four. TQueryField::run shows the dialog modally and packs both into a
 * QueryRequest.
 */
#include "runtime/query/AdvancedQuery.h"

#include "core/db/Database.h"
#include "runtime/query/SortRows.h"
#include "runtime/query/ValueBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {

using namespace QueryCondition;

TQueryForm::TQueryForm(const QueryContext& context, QWidget* parent)
    : QDialog(parent), context_(context)
{
    setWindowTitle(QStringLiteral("高级查询"));
    auto* preset = new QGroupBox(QStringLiteral("预设条件"), this);
    connector_ = new QComboBox(preset);
    // Index 0 is "并且" and index 1 is "或者"; addCondition maps index 0 to "and" and the other to
    // "or".
    connector_->addItems({QStringLiteral("并且"), QStringLiteral("或者")});
    field_ = new QComboBox(preset);
    field_->addItems(context.fields.displayNames);
    op_ = new QComboBox(preset);
    value_ = new ValueBox(preset);
    auto* p = new QGridLayout(preset);
    const char* labels[] = {"逻辑符", "查询项目", "操作符", "查询值"};
    for (int i = 0; i < 4; ++i)
        p->addWidget(new QLabel(QString::fromUtf8(labels[i]), preset), 0, i);
    p->addWidget(connector_, 1, 0);
    p->addWidget(field_, 1, 1);
    p->addWidget(op_, 1, 2);
    p->addWidget(value_, 1, 3);

    list_ = new QListWidget(this);
    auto* sortGroup = new QGroupBox(QStringLiteral("排序"), this);
    auto* s = new QGridLayout(sortGroup);
    s->addWidget(new QLabel(QStringLiteral("排序项目"), sortGroup), 0, 1);
    s->addWidget(new QLabel(QStringLiteral("方式"), sortGroup), 0, 2);
    // Sort rows offer the display names but order by the matching sort columns. Their rows start
    // at grid row 1, under the headings of row 0.
    sort_ = new SortRows(context.fields.displayNames, context.fields.sortColumns, sortGroup, s, 1,
                         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});

    add_ = new QPushButton(QStringLiteral("添加"), this);
    remove_ = new QPushButton(QStringLiteral("删除"), this);
    clear_ = new QPushButton(QStringLiteral("清空"), this);
    ok_ = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add_, remove_, clear_, ok_, cancel})
        buttons->addWidget(b);

    auto* v = new QVBoxLayout(this);
    v->addWidget(preset);
    v->addWidget(new QLabel(QStringLiteral("已添加的条件"), this));
    v->addWidget(list_);
    v->addWidget(sortGroup);
    v->addLayout(buttons);

    connect(field_, &QComboBox::activated, this, &TQueryForm::fieldChosen);
    connect(op_, &QComboBox::activated, this, &TQueryForm::operatorChosen);
    connect(add_, &QPushButton::clicked, this, &TQueryForm::addCondition);
    connect(remove_, &QPushButton::clicked, this, &TQueryForm::removeCondition);
    connect(clear_, &QPushButton::clicked, this, &TQueryForm::clearAll);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the opening state: no conditions, connector and "确定" disabled, no sort rows enabled.
    clearAll();
}

void TQueryForm::fieldChosen(int field)
{
    // The first condition needs no connector, and the connector stays disabled until one is added.
    // After that, a connector must be chosen before a field, or the field is reset.
    if (!conditions_.isEmpty() && connector_->currentIndex() < 0) {
        field_->setCurrentIndex(-1);
        queryWarning(QStringLiteral("逻辑关系不能为空！  "));
        return;
    }
    op_->clear();
    // addCondition looks up the chosen operator by this combo's index in operatorsFor for the same
    // type class, so the two lists line up by position.
    op_->addItems(operatorCaptions(context_.fields.typeClass(field)));
    op_->setCurrentIndex(-1);
    // The lambda copies the field list and keeps a pointer to the database held in context_, which
    // lives as long as the dialog.
    value_->setSource([db = &context_.db, fields = context_.fields, field] { return valueList(*db, fields, field); });
}

void TQueryForm::operatorChosen(int)
{
    // An operator picked before any field is undone.
    if (field_->currentIndex() < 0) {
        op_->setCurrentIndex(-1);
        queryWarning(QStringLiteral("字段名不能为空！  "));
    }
}

void TQueryForm::addCondition()
{
    const int field = field_->currentIndex();
    const int opIndex = op_->currentIndex();
    // A row missing its field, operator or, after the first condition, its connector is ignored
    // without a message.
    if (field < 0 || opIndex < 0 || (!conditions_.isEmpty() && connector_->currentIndex() < 0))
        return;
    const OperatorChoice choice = operatorsFor(context_.fields.typeClass(field)).at(opIndex);
    const QString value = value_->currentText();
    // Operators that take no value skip this check, and their value is left out of the shown line.
    if (needsValue(choice.op) && value.isEmpty()) {
        queryWarning(QStringLiteral("字段值不能为空！  "));
        return;
    }
    QString piece;
    try {
        // A value that cannot serve the field throws ValueError; its message is shown and nothing
        // is added.
        piece = comparison(context_.db.dialect(), context_.fields.field(field), choice.op, value);
    } catch (const ValueError& e) {
        queryWarning(e.message());
        return;
    }
    const bool andConnector = connector_->currentIndex() == 0;
    // The shown line joins the field's display name, the operator caption and any value with
    // spaces.
    QStringList line{context_.fields.displayNames.value(field), choice.caption};
    if (needsValue(choice.op))
        line << value;
    conditions_.add(andConnector ? QStringLiteral("and") : QStringLiteral("or"), connector_->currentText(), piece,
                    line.join(QLatin1Char(' ')));
    refreshList();
    connector_->setEnabled(true);
    // Cleared after each add, so the next condition needs a new connector choice.
    connector_->setCurrentIndex(-1);
    field_->setCurrentIndex(-1);
    op_->clear();
    ok_->setEnabled(true);
    ++added_;
    // For example, two additions enable two sort rows, and six still enable only four.
    sort_->setEnabledRows(std::min(added_, 4));
}

void TQueryForm::removeCondition()
{
    connector_->setCurrentIndex(-1);
    field_->setCurrentIndex(-1);
    op_->clear();
    value_->setEditText(QString());
    const int row = list_->currentRow();
    // Only a current row that is also selected is removed; otherwise only the input row is reset.
    if (row >= 0 && list_->currentItem() && list_->currentItem()->isSelected()) {
        conditions_.remove(row);
        refreshList();
    }
    // With the list empty, the next condition is a first one again and takes no connector.
    if (conditions_.isEmpty())
        connector_->setEnabled(false);
}

void TQueryForm::clearAll()
{
    conditions_.clear();
    refreshList();
    connector_->setCurrentIndex(-1);
    connector_->setEnabled(false);
    field_->setCurrentIndex(-1);
    op_->clear();
    // An empty source leaves the value box with nothing to offer.
    value_->setSource({});
    sort_->clear();
    sort_->setEnabledRows(0);
    ok_->setEnabled(false);
    added_ = 0;
}

void TQueryForm::refreshList()
{
    list_->clear();
    list_->addItems(conditions_.lines());
}

QString TQueryForm::order() const
{
    return sort_->orderText();
}

std::optional<QueryRequest> TQueryField::run(const QueryContext& context, QWidget* parent)
{
    TQueryForm dialog(context, parent);
    // Anything but "确定", such as "取消" or closing the window, yields nullopt.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QueryRequest r;
    r.condition = dialog.condition();
    r.order = dialog.order();
    return r;
}

} // namespace kesto
