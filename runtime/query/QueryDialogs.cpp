/*
 * Builds the single-item, range and general query dialogs over a QueryContext. Each dialog turns
 * the chosen field indices and typed values into a QueryRequest condition for the database's
 * dialect. Each stores its choices per table in the settings file, and its constructor restores
 * them on the next opening. Value boxes get a function that reads the field's value list from the
 * database. A ValueError while building the condition becomes a warning and keeps the dialog open;
 * a failed settings write is reported, but the dialog still accepts.
 */
#include "runtime/query/QueryDialogs.h"

#include "controls/Messenger.h"
#include "core/db/Database.h"
#include "core/query/PinyinInitials.h"
#include "core/query/QueryForms.h"
#include "core/query/QuerySettings.h"
#include "runtime/query/ValueBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kesto {

using namespace QueryCondition;

void queryWarning(const QString& text)
{
    Messenger::current().warning(text, QStringLiteral("警告  "));
}

namespace {

// No field is preselected, so currentIndex -1 means "no field chosen", which every confirm checks.
QComboBox* fieldCombo(const QueryFields& fields, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->addItems(fields.displayNames);
    box->setCurrentIndex(-1);
    return box;
}

// "确定" and "取消" at the bottom right; "取消" rejects.
QPushButton* addButtons(QDialog* dialog, QVBoxLayout* layout)
{
    auto* ok = new QPushButton(QStringLiteral("确定"), dialog);
    auto* cancel = new QPushButton(QStringLiteral("取消"), dialog);
    // Enter triggers "确定".
    ok->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    // Only "取消" is wired here; each caller connects the returned "确定" button to its own confirm.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return ok;
}

std::function<QStringList()> valuesOf(const QueryContext& c, int field)
{
    // The function keeps a pointer to the database and its own copy of the fields, not the context
    // it was built from.
    Database* db = &c.db;
    const QueryFields fields = c.fields;
    return [db, fields, field] { return valueList(*db, fields, field); };
}

// A remembered choice that cannot be written does not stop the query; it is reported.
void remember(const std::function<void()>& write)
{
    // Only Error is caught; other exceptions still leave the caller.
    try {
        write();
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
    }
}

// The first-letter search scans the field with the typed initials: the condition names
// the rows it would find.
QueryRequest firstLetterRequest(const QueryContext& c, int field, const QString& value)
{
    QueryRequest r;
    r.firstLetter = true;
    r.field = field;
    r.value = value;
    // value() yields empty text for a field index out of range.
    r.displayName = c.fields.displayNames.value(field);
    r.condition = PinyinInitials::condition(c.db.dialect(), c.fields.columns.value(field), value);
    return r;
}

} // namespace

// --- 单项查询 ------------------------------------------------------------------------

TQueryForm3::TQueryForm3(const QueryContext& context, QWidget* parent)
    : QDialog(parent), context_(context)
{
    setWindowTitle(QStringLiteral("单项查询"));
    field_ = fieldCombo(context.fields, this);
    op_ = new QComboBox(this);
    value_ = new ValueBox(this);
    firstLetter_ = new QCheckBox(QStringLiteral("按照拼音首字符查找"), this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("查询项目"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("操作符"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("查询值"), this), 0, 2);
    grid->addWidget(field_, 1, 0);
    grid->addWidget(op_, 1, 1);
    grid->addWidget(value_, 1, 2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addWidget(firstLetter_);
    ok_ = addButtons(this, v);

    connect(field_, &QComboBox::activated, this, &TQueryForm3::fieldChosen);
    connect(ok_, &QPushButton::clicked, this, &TQueryForm3::confirm);

    const auto stored = QuerySettings::single(ConfigFile(context.settingsPath), context.table, context.fields.count());
    // A remembered field of -1 means none, and then the operator is not restored either.
    if (stored.field >= 0) {
        field_->setCurrentIndex(stored.field);
        // Called by hand because setCurrentIndex does not emit activated; the operator list must
        // be filled before the stored operator index can be applied.
        fieldChosen(stored.field);
        // The stored operator is applied only if it exists in the field's fresh operator list.
        if (stored.op >= 0 && stored.op < op_->count())
            op_->setCurrentIndex(stored.op);
    }
    firstLetter_->setChecked(stored.firstLetter);
}

void TQueryForm3::fieldChosen(int field)
{
    op_->clear();
    // The operators depend on the field's type class, and the first one is selected each time the
    // field changes.
    op_->addItems(operatorCaptions(context_.fields.typeClass(field)));
    op_->setCurrentIndex(0);
    value_->setSource(valuesOf(context_, field));
}

void TQueryForm3::confirm()
{
    const int field = field_->currentIndex();
    const int opIndex = op_->currentIndex();
    // Returns silently without a field or operator.
    if (field < 0 || opIndex < 0)
        return;
    // The operator index is taken to match operatorsFor's order, the same order operatorCaptions
    // listed.
    const Op op = operatorsFor(context_.fields.typeClass(field)).at(opIndex).op;
    const QString value = value_->currentText();
    if (needsValue(op) && value.isEmpty()) {
        queryWarning(QStringLiteral("查询值不能为空！  "));
        return;
    }
    try {
        // The first-letter search needs typed initials; with an empty value it falls back to the
        // ordinary comparison.
        if (firstLetter_->isChecked() && !value.isEmpty()) {
            request_ = firstLetterRequest(context_, field, value);
        } else {
            // Reset so nothing from an earlier confirm lingers in the request.
            request_ = {};
            request_.condition = comparison(context_.db.dialect(), context_.fields.field(field), op, value);
            request_.field = field;
            request_.displayName = context_.fields.displayNames.value(field);
            request_.value = value;
        }
    } catch (const ValueError& e) {
        queryWarning(e.message());
        return;
    }
    // Saved only after a request was built: field, operator index and the first-letter tick.
    remember([&] {
        QuerySettings::setSingle(ConfigFile(context_.settingsPath), context_.table,
                                 {field, opIndex, firstLetter_->isChecked()});
    });
    accept();
}

// --- 范围查询 ------------------------------------------------------------------------

TQueryForm4::TQueryForm4(const QueryContext& context, QWidget* parent)
    : QDialog(parent), context_(context)
{
    setWindowTitle(QStringLiteral("范围查询"));
    field_ = fieldCombo(context.fields, this);
    from_ = new ValueBox(this);
    to_ = new ValueBox(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("查询项目"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("起始值"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("终止值"), this), 0, 2);
    grid->addWidget(field_, 1, 0);
    grid->addWidget(from_, 1, 1);
    grid->addWidget(to_, 1, 2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    ok_ = addButtons(this, v);

    // setCurrentIndex emits no activated, so the value boxes get a source only once the user
    // activates a field.
    field_->setCurrentIndex(QuerySettings::rangeField(ConfigFile(context.settingsPath), context.table,
                                                      context.fields.count()));
    connect(field_, &QComboBox::activated, this, [this](int field) {
        from_->setSource(valuesOf(context_, field));
        to_->setSource(valuesOf(context_, field));
    });
    connect(ok_, &QPushButton::clicked, this, &TQueryForm4::confirm);
}

void TQueryForm4::confirm()
{
    const int field = field_->currentIndex();
    // Both bounds are required; an empty one returns without a message.
    if (field < 0 || from_->currentText().isEmpty() || to_->currentText().isEmpty())
        return;
    try {
        // Only the condition is set; field, displayName and value stay at their defaults.
        request_ = {};
        request_.condition = range(context_.db.dialect(), context_.fields.field(field), from_->currentText(),
                                   to_->currentText());
    } catch (const ValueError& e) {
        queryWarning(e.message());
        return;
    }
    remember([&] { QuerySettings::setRangeField(ConfigFile(context_.settingsPath), context_.table, field); });
    accept();
}

// --- 一般查询 ------------------------------------------------------------------------

TQueryForm2::TQueryForm2(const QueryContext& context, QWidget* parent)
    : QDialog(parent), context_(context)
{
    setWindowTitle(QStringLiteral("可同时查询一个或多个（最多四个）字段"));
    auto* way = new QGroupBox(QStringLiteral("查询方式"), this);
    auto* exact = new QRadioButton(QStringLiteral("精确查询"), way);
    fuzzy_ = new QRadioButton(QStringLiteral("模糊查询"), way);
    exact->setChecked(true);
    auto* wayRow = new QHBoxLayout(way);
    wayRow->addWidget(exact);
    wayRow->addWidget(fuzzy_);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("选择查询字段"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("选择或输入查询数据"), this), 0, 1);
    // at(row) for rows 0–3 expects at least four positions, -1 for a row without a field.
    const QList<int> stored =
        QuerySettings::generalFields(ConfigFile(context.settingsPath), context.table, context.fields.count());
    for (int row = 0; row < 4; ++row) {
        auto* field = fieldCombo(context.fields, this);
        auto* value = new ValueBox(this);
        grid->addWidget(field, row + 1, 0);
        grid->addWidget(value, row + 1, 1);
        fields_ << field;
        values_ << value;
        field->setCurrentIndex(stored.at(row));
        if (stored.at(row) >= 0)
            value->setSource(valuesOf(context, stored.at(row)));
        // Each row's handler captures its own value box, so choosing a field feeds only that row.
        connect(field, &QComboBox::activated, this, [this, value](int f) { value->setSource(valuesOf(context_, f)); });
    }
    firstLetter_ = new QCheckBox(QStringLiteral("按照拼音首字符查找"), this);
    auto* v = new QVBoxLayout(this);
    v->addWidget(way);
    v->addLayout(grid);
    v->addWidget(firstLetter_);
    ok_ = addButtons(this, v);
    connect(ok_, &QPushButton::clicked, this, &TQueryForm2::confirm);
}

void TQueryForm2::confirm()
{
    bool anything = false;
    // Nothing is done when no row has either a field or a value.
    for (int row = 0; row < 4; ++row)
        anything = anything || fields_[row]->currentIndex() >= 0 || !values_[row]->currentText().isEmpty();
    if (!anything)
        return;
    QList<QueryForms::GeneralRow> rows;
    int firstFilled = -1;
    for (int row = 0; row < 4; ++row) {
        const int f = fields_[row]->currentIndex();
        const QString value = values_[row]->currentText();
        // A row without a field passes std::nullopt but keeps its typed value.
        rows.append({f >= 0 ? std::optional<Field>(context_.fields.field(f)) : std::nullopt, value});
        // The first row with a typed value, whether or not it has a field.
        if (firstFilled < 0 && !value.isEmpty())
            firstFilled = row;
    }
    try {
        // Example: row 0 has a field but no value, row 1 has field 3 and "zs"; firstFilled is 1,
        // so with the tick only field 3 is searched for "zs" and the other rows are ignored. If
        // that row has no field, f is -1 and the general condition is used.
        const int f = firstFilled >= 0 ? fields_[firstFilled]->currentIndex() : -1;
        if (firstLetter_->isChecked() && f >= 0) {
            request_ = firstLetterRequest(context_, f, values_[firstFilled]->currentText());
        } else {
            request_ = {};
            request_.condition = QueryForms::generalCondition(context_.db.dialect(), rows, fuzzy_->isChecked());
        }
    } catch (const ValueError& e) {
        queryWarning(e.message());
        return;
    }
    // All four positions are stored, -1 included, so empty rows stay empty next time.
    QList<int> positions;
    for (QComboBox* box : fields_)
        positions << box->currentIndex();
    remember([&] { QuerySettings::setGeneralFields(ConfigFile(context_.settingsPath), context_.table, positions); });
    accept();
}

} // namespace kesto
