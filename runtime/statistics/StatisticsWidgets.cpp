/*
 * Supplies the building blocks of the summary and chart dialogs: a read-only edit with a drop-down
 * check list, the column lists of a table, three condition rows, a result grid with a sums footer,
 * and a multi-line text prompt. TableColumns::read feeds ConditionRows::setColumns and the
 * callers' lists, and ConditionRows::rows hands back one SummaryStatement row per line.
 * FooterGrid::show runs the statement through its TableWindowModel and gives numeric display to
 * summed columns. It then fills its footer from a second query built by
 * SummaryStatement::footerSums over the same statement.
 */
#include "runtime/statistics/StatisticsWidgets.h"

#include "core/db/Database.h"
#include "core/editing/FieldValues.h"
#include "core/grid/DisplayText.h"
#include "core/grid/TableWindowModel.h"
#include "runtime/query/ValueBox.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kesto {

namespace {

// A sum as the grids show numbers: a double through its 15 digits, exact decimal text
// (the server's numerics) as it comes.
QString numberText(const QVariant& v)
{
    // Null gives empty text, so a footer cell stays blank when the sum has no value, as SQL gives
    // for a sum over no rows.
    if (v.isNull())
        return {};
    const int type = v.metaType().id();
    // Doubles and floats go through the numeric overload. Anything else, such as decimal text from
    // the driver, goes through the string overload, so its digits are not passed through a double.
    return type == QMetaType::Double || type == QMetaType::Float ? hashDotHash(v.toDouble()) : hashDotHash(v.toString());
}

} // namespace

// --- CheckListEdit ---

CheckListEdit::CheckListEdit(QWidget* parent) : QWidget(parent)
{
    // No margins or spacing, so the button sits right against the edit.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    edit_ = new QLineEdit(this);
    // Read-only: the text changes only through writeText, from the ticks.
    edit_->setReadOnly(true);
    button_ = new QToolButton(this);
    button_->setArrowType(Qt::DownArrow);
    row->addWidget(edit_);
    row->addWidget(button_);
    // A plain frame is the popup: a list view as its own popup keeps every mouse press,
    // so neither a click outside nor Escape would close it. The frame closes on both.
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setFrameShape(QFrame::Box);
    popup_ = popup;
    auto* inside = new QVBoxLayout(popup_);
    inside->setContentsMargins(0, 0, 0, 0);
    list_ = new QListWidget(popup_);
    list_->setFrameShape(QFrame::NoFrame);
    inside->addWidget(list_);
    // The filter watches the popup's Hide event, so the text is rewritten however the popup
    // closes, whether by a click outside, Escape or hideList.
    popup_->installEventFilter(this);
    connect(button_, &QToolButton::clicked, this, &CheckListEdit::showList);
}

void CheckListEdit::setItems(const QStringList& items, bool checked)
{
    // Replaces all entries. The edit is cleared but changed is not emitted, so the text stays
    // empty until the list next closes or setChecked runs, even when every item starts ticked.
    list_->clear();
    for (const QString& s : items) {
        auto* item = new QListWidgetItem(s, list_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    edit_->clear();
}

QList<int> CheckListEdit::checkedPositions() const
{
    QList<int> out;
    // Positions come in list order, not in the order the items were ticked.
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->checkState() == Qt::Checked)
            out << i;
    return out;
}

QStringList CheckListEdit::checkedItems() const
{
    QStringList out;
    for (int i : checkedPositions())
        out << list_->item(i)->text();
    return out;
}

void CheckListEdit::setChecked(const QString& item, bool on)
{
    // Every entry with that text is set, duplicates included. The text is rewritten and changed is
    // emitted even when no entry matched.
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->text() == item)
            list_->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    writeText();
}

QString CheckListEdit::text() const
{
    return edit_->text();
}

void CheckListEdit::showList()
{
    const int rows = list_->count() + 1;
    // The height fits the entries plus one spare line, capped at 158 pixels, and the width is the
    // widget's own but at least 160. For example, 3 entries at a 16-pixel font give min(158,
    // 4*16+8) = 72.
    popup_->setFixedSize(std::max(width(), 160), std::min(158, rows * list_->fontMetrics().height() + 8));
    // Opens just below the widget, in global coordinates because the popup is a top-level window.
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    // Focus moves into the list so keyboard input goes to the open popup.
    list_->setFocus();
}

void CheckListEdit::hideList()
{
    popup_->hide();
    writeText();
}

bool CheckListEdit::listShown() const
{
    return popup_->isVisible();
}

void CheckListEdit::writeText()
{
    // Names are joined by a bare comma in list order, so ticking B and then A of A, B, C gives
    // "A,B".
    edit_->setText(checkedItems().join(QLatin1Char(',')));
    Q_EMIT changed();
}

bool CheckListEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == popup_ && event->type() == QEvent::Hide)
        writeText();
    // Returns the base result, so the Hide event still reaches the popup.
    return QWidget::eventFilter(watched, event);
}

// --- TableColumns ---

TableColumns TableColumns::read(Database& db, const QString& table)
{
    TableColumns t;
    const Dialect& d = db.dialect();
    // Each column takes the same position in every parallel list, so an index into names also
    // indexes kinds and each queryFields list. The display name is the raw name, while columns and
    // sortColumns carry the dialect-quoted identifier.
    for (const ColumnInfo& c : db.columns(table)) {
        t.names << c.name;
        t.kinds << c.kind;
        t.queryFields.names << c.name;
        t.queryFields.displayNames << c.name;
        t.queryFields.typeNames << fieldKindName(c.kind);
        t.queryFields.columns << d.ident(c.name);
        t.queryFields.sortColumns << d.ident(c.name);
    }
    // The FROM text is the dialect-quoted table name.
    t.queryFields.from = d.ident(table);
    return t;
}

QStringList TableColumns::numeric() const
{
    QStringList out;
    for (int i = 0; i < names.size(); ++i) {
        const FieldKind k = kinds.at(i);
        // Only these four kinds are offered as sum columns; the names keep table order.
        if (k == FieldKind::Integer || k == FieldKind::Float || k == FieldKind::Currency || k == FieldKind::BCD)
            out << names.at(i);
    }
    return out;
}

// --- ConditionRows ---

ConditionRows::ConditionRows(Database& db, QWidget* parent) : QWidget(parent), db_(db)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("查询项目"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("操作符"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("查询值"), this), 0, 2);
    for (int i = 0; i < 3; ++i) {
        auto* f = new QComboBox(this);
        auto* o = new QComboBox(this);
        auto* v = new ValueBox(this);
        // Object names are built from the 1-based row: field1 to field3, operator1 to operator3,
        // value1 to value3.
        f->setObjectName(QStringLiteral("field%1").arg(i + 1));
        o->setObjectName(QStringLiteral("operator%1").arg(i + 1));
        v->setObjectName(QStringLiteral("value%1").arg(i + 1));
        grid->addWidget(f, i + 1, 0);
        grid->addWidget(o, i + 1, 1);
        grid->addWidget(v, i + 1, 2);
        fields_ << f;
        ops_ << o;
        values_ << v;
        // activated fires only on user interaction, not on setCurrentIndex from code, which is why
        // setRow calls fieldChosen itself.
        connect(f, &QComboBox::activated, this, [this, i] { fieldChosen(i); });
    }
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1); // the titles stay over their rows when the panel is taller
}

void ConditionRows::setColumns(const TableColumns& columns)
{
    columns_ = columns;
    for (int i = 0; i < 3; ++i) {
        fields_[i]->clear();
        fields_[i]->addItems(columns.names);
        // -1 leaves each row with no field, so rows() reports it as empty until a field is picked.
        fields_[i]->setCurrentIndex(-1);
        ops_[i]->clear();
        // An empty source leaves the value box with nothing to offer until a field is chosen.
        values_[i]->setSource({});
    }
}

void ConditionRows::fieldChosen(int row)
{
    const int field = fields_[row]->currentIndex();
    if (field < 0)
        return;
    ops_[row]->clear();
    // The operator captions follow the chosen field's type class, so a new field replaces the
    // whole operator list.
    ops_[row]->addItems(QueryCondition::operatorCaptions(columns_.queryFields.typeClass(field)));
    ops_[row]->setCurrentIndex(0); // "等于"
    const QueryFields fields = columns_.queryFields;
    Database* db = &db_;
    // The lambda holds its own copy of the field list and a pointer to the database, so a later
    // setColumns does not change it. The values are queried only when the source is called.
    values_[row]->setSource([db, fields, field] { return valueList(*db, fields, field); });
}

void ConditionRows::setRow(int i, const QString& field, int operatorIndex, const QString& value)
{
    // findText gives -1 for an unknown field. fieldChosen then returns early, and the operator
    // index is applied to whatever operators the row already had.
    fields_[i]->setCurrentIndex(fields_[i]->findText(field));
    fieldChosen(i);
    ops_[i]->setCurrentIndex(operatorIndex);
    values_[i]->setEditText(value);
}

QList<SummaryStatement::ConditionRow> ConditionRows::rows() const
{
    QList<SummaryStatement::ConditionRow> out;
    for (int i = 0; i < 3; ++i) {
        const int field = fields_[i]->currentIndex();
        const int op = ops_[i]->currentIndex();
        // A row missing a field or an operator becomes a default ConditionRow, so the result
        // always has three entries in row order.
        if (field < 0 || op < 0) {
            out.append(SummaryStatement::ConditionRow{});
            continue;
        }
        // Maps the operator position back through operatorsFor on the same type class, which
        // relies on it listing in the same order as the captions that filled the box. The value is
        // the box's text as typed, unchecked here.
        const auto& choices = QueryCondition::operatorsFor(columns_.queryFields.typeClass(field));
        out.append(SummaryStatement::ConditionRow{columns_.names.at(field), columns_.kinds.at(field), choices.at(op).op,
                                                  values_[i]->currentText()});
    }
    return out;
}

// --- FooterGrid ---

FooterGrid::FooterGrid(Database& db, QWidget* parent) : QWidget(parent), db_(db)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    model_ = new TableWindowModel(db, this);
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("resultGrid"));
    view_->setModel(model_);
    // The footer has no scroll bars of its own; it follows the view's horizontal scroll value
    // through the connection below.
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view_->verticalHeader()->hide(); // the footer's cells line up with the columns
    footer_ = new QTableWidget(1, 0, this);
    footer_->setObjectName(QStringLiteral("footerRow"));
    footer_->horizontalHeader()->hide();
    footer_->verticalHeader()->hide();
    footer_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The footer's height is one default row plus a small margin.
    footer_->setFixedHeight(footer_->verticalHeader()->defaultSectionSize() + 4);
    layout->addWidget(view_);
    layout->addWidget(footer_);
    // Any header resize copies the widths to the footer, so each sum stays under its column.
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, &FooterGrid::syncWidths);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_->horizontalScrollBar(), &QScrollBar::setValue);
}

void FooterGrid::clear()
{
    statement_.clear();
    // Clearing runs a statement that returns no rows, which empties the view through the same
    // model path as show.
    model_->setStatement(QStringLiteral("SELECT 1 AS x WHERE 1=0"));
    footer_->setColumnCount(0);
}

void FooterGrid::show(const QString& statement, const QStringList& sumColumns, const QString& order)
{
    statement_ = statement;
    try {
        model_->setStatement(statement, {}, order);
    } catch (...) {
        clear();
        throw;
    }
    // An error the model only records becomes a DbError carrying the statement, after the same
    // clearing. The message is copied first because clear runs another statement through the
    // model.
    if (!model_->lastError().isEmpty()) {
        const QString error = model_->lastError();
        clear();
        throw DbError(error, statement);
    }
    const QStringList names = model_->columnNames();
    // The driver often knows no type for a sum or an average: a summed column, or one
    // whose first value is a number, shows numbers as every grid does, "0.##".
    const QVariantList first = model_->rowCount() > 0 ? model_->values(0) : QVariantList();
    QList<FieldKind> kinds;
    // A column keeps its kind when that kind is already numeric. Otherwise it becomes Float when
    // it is summed or its first row holds a Double, Float, Int or LongLong. For example, a SUM
    // column with a non-numeric reported kind but a Double first value shows as Float.
    for (int c = 0; c < names.size(); ++c) {
        const FieldKind k = model_->columnKind(c);
        const int type = first.value(c).typeId();
        const bool number = type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int
            || type == QMetaType::LongLong;
        kinds << (!FieldValues::isNumeric(k) && (sumColumns.contains(names[c]) || number) ? FieldKind::Float : k);
    }
    model_->setColumnKinds(kinds);
    footer_->setColumnCount(int(names.size()));
    // Every footer cell gets an item, "合计" in column 0 and empty elsewhere, so item(0, c) below is
    // never null.
    for (int c = 0; c < names.size(); ++c)
        footer_->setItem(0, c, new QTableWidgetItem(c == 0 ? QStringLiteral("合计") : QString()));
    if (!sumColumns.isEmpty()) {
        // One extra query over the same statement computes all the sums; its k-th value belongs to
        // sumColumns[k].
        QSqlQuery q = db_.query(SummaryStatement::footerSums(db_.dialect(), statement, sumColumns));
        if (q.next())
            for (int k = 0; k < sumColumns.size(); ++k) {
                const int c = int(names.indexOf(sumColumns.at(k)));
                // A sum is written only under a column after the first, since column 0 holds "合计";
                // a single-column result is the exception and shows its sum there. A summed name
                // missing from the result gives -1 and is skipped.
                if (c > 0 || (c == 0 && names.size() == 1))
                    footer_->item(0, c)->setText(numberText(q.value(k)));
            }
    }
    // Columns are capped at 100 pixels wide, and narrower ones keep their width.
    for (int c = 0; c < names.size(); ++c)
        if (view_->columnWidth(c) > 100)
            view_->setColumnWidth(c, 100);
    syncWidths();
}

QStringList FooterGrid::footer() const
{
    QStringList out;
    // A missing item reads as empty text, so the list length always equals the footer's column
    // count.
    for (int c = 0; c < footer_->columnCount(); ++c)
        out << (footer_->item(0, c) ? footer_->item(0, c)->text() : QString());
    return out;
}

void FooterGrid::syncWidths()
{
    // Copies each view column's width to the footer column at the same index.
    for (int c = 0; c < footer_->columnCount(); ++c)
        footer_->setColumnWidth(c, view_->columnWidth(c));
}

// --- "输入文本" ---

QString inputText(QWidget* parent, const QString& current)
{
    // The dialog lives on the stack and the edit's text is read before it is destroyed. Cancelling
    // and accepting an empty text give the same empty result.
    QDialog d(parent);
    d.setWindowTitle(QStringLiteral("输入文本"));
    auto* layout = new QVBoxLayout(&d);
    auto* edit = new QPlainTextEdit(current, &d);
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(&d);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    layout->addWidget(buttons);
    return d.exec() == QDialog::Accepted ? edit->toPlainText() : QString();
}

} // namespace kesto
