/*
 * Provides three dialogs for query ordering and the query button's way. TOrderForm leaves its four
 * key rows to SortRows and keeps only the order text they produce. TSetOrderForm lists systems
 * from section "SysName" and tables from the values of "<system>Table". It shows the chosen
 * table's columns as two parallel checkable lists and turns the checks into "name ASC/DESC" terms,
 * written under "OrderField" keyed by table name. TSetWayForm maps five radio buttons to way
 * numbers through OptionWays.
 */
#include "runtime/query/OrderDialogs.h"

#include "controls/Messenger.h"
#include "core/config/ConfigFile.h"
#include "core/db/Database.h"
#include "runtime/query/QueryDialogs.h"
#include "runtime/query/SortRows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kesto {

// --- 排序 ----------------------------------------------------------------------------

TOrderForm::TOrderForm(const QStringList& displayNames, const QStringList& columns, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("排序"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("字段名"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("方式"), this), 0, 2);
    // The key rows start at grid row 1, under the header labels of row 0.
    rows_ = new SortRows(displayNames, columns, this, grid, 1,
                         {QStringLiteral("第一排序"), QStringLiteral("第二排序"), QStringLiteral("第三排序"),
                          QStringLiteral("第四排序")});
    // One fewer row than fields, at most four: 3 fields enable 2 rows, 1 field enables none, 7
    // fields enable 4.
    rows_->setEnabledRows(std::clamp(int(displayNames.size()) - 1, 0, 4));
    ok_ = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (!rows_->firstSet()) {
            queryWarning(QStringLiteral("未设置排序字段！  "));
            return;
        }
        // Set before accept so the caller can read order() once exec returns.
        order_ = rows_->orderText();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Cleared so order() is empty after "取消".
        order_.clear();
        reject();
    });
}

// --- 设置排序字段 --------------------------------------------------------------------

TSetOrderForm::TSetOrderForm(Database& db, const QString& dataIniPath, QWidget* parent)
    : QDialog(parent), db_(db), iniPath_(dataIniPath)
{
    setWindowTitle(QStringLiteral("设置排序字段"));
    systems_ = new QComboBox(this);
    tables_ = new QComboBox(this);
    fields_ = new QListWidget(this);
    directions_ = new QListWidget(this);
    systems_->addItems(ConfigFile(iniPath_).readSection(QStringLiteral("SysName")));
    // No system is preselected; tables appear only after the user activates one.
    systems_->setCurrentIndex(-1);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("信息系统"), this), 0, 0);
    grid->addWidget(systems_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("数据库表"), this), 1, 0);
    grid->addWidget(tables_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("排序字段"), this), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("排序方式（升序）"), this), 2, 1);
    grid->addWidget(fields_, 3, 0);
    grid->addWidget(directions_, 3, 1);
    ok_ = new QPushButton(QStringLiteral("确定"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(close);
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(buttons);

    connect(systems_, &QComboBox::textActivated, this, &TSetOrderForm::chooseSystem);
    connect(tables_, &QComboBox::textActivated, this, &TSetOrderForm::chooseTable);
    // Every row is copied on each change, so a direction the user unchecked is reset whenever any
    // field check changes. Both bounds are needed because chooseTable checks each fields_ item
    // before its twin exists in directions_.
    connect(fields_, &QListWidget::itemChanged, this, [this] {
        // The directions follow the fields' checks; the user may then uncheck some.
        for (int i = 0; i < fields_->count() && i < directions_->count(); ++i)
            directions_->item(i)->setCheckState(fields_->item(i)->checkState());
    });
    // "确定" saves without closing, so more tables can be set; only "关闭" closes the dialog.
    connect(ok_, &QPushButton::clicked, this, &TSetOrderForm::save);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void TSetOrderForm::chooseSystem(const QString& system)
{
    tables_->clear();
    const ConfigFile ini(iniPath_);
    const QString section = system + QStringLiteral("Table");
    for (const QString& key : ini.readSection(section)) {
        const QString value = ini.readString(section, key);
        // Values "True" and "False" are skipped; every other value is taken as a table name.
        if (value != QLatin1String("True") && value != QLatin1String("False"))
            tables_->addItem(value);
    }
    tables_->setCurrentIndex(-1);
}

void TSetOrderForm::chooseTable(const QString& table)
{
    fields_->clear();
    // Both lists are rebuilt together, so row i of each names the same column, which orderText
    // relies on.
    directions_->clear();
    // The columns alone: no rows are read.
    for (const ColumnInfo& c : db_.columns(table)) {
        // Memo, graphic and blob columns are left out and cannot be ordered on.
        if (c.kind == FieldKind::Memo || c.kind == FieldKind::Graphic || c.kind == FieldKind::Blob)
            continue;
        // Each column gets an unchecked twin item in both lists.
        for (QListWidget* list : {fields_, directions_}) {
            auto* item = new QListWidgetItem(c.name, list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
}

QString TSetOrderForm::orderText() const
{
    QStringList terms;
    // Example: a checked with its direction checked, b unchecked, c checked with its direction
    // unchecked gives "a ASC,c DESC"; with no field checked the text is empty.
    for (int i = 0; i < fields_->count(); ++i) {
        if (fields_->item(i)->checkState() != Qt::Checked)
            continue;
        // A checked direction item means ascending, as the column header "排序方式（升序）" says.
        const bool ascending = directions_->item(i)->checkState() == Qt::Checked;
        terms << fields_->item(i)->text() + (ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    }
    return terms.join(QLatin1Char(','));
}

void TSetOrderForm::save()
{
    // With no table chosen nothing is written and no message is shown.
    if (tables_->currentIndex() < 0)
        return;
    try {
        // The key is the table's name; an empty order text is written as it is when no field is
        // checked.
        ConfigFile(iniPath_).writeString(QStringLiteral("OrderField"), tables_->currentText(), orderText());
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
        return;
    }
    // The confirmation appears only when the write succeeded.
    queryWarning(QStringLiteral("设置完毕！  "));
}

// --- 设置查询方式 --------------------------------------------------------------------

namespace {
// The options in their order on the dialog, with the way each stands for.
const int OptionWays[] = {1, 2, 0, 3, 4};
} // namespace

TSetWayForm::TSetWayForm(int current, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("设置查询方式"));
    auto* group = new QGroupBox(QStringLiteral("查询方式"), this);
    auto* g = new QVBoxLayout(group);
    // These captions must stay in the order OptionWays describes: position 2, "综合查询", stands for
    // way 0.
    for (const char* text : {"单项查询", "范围查询", "综合查询", "一般查询", "高级查询"}) {
        auto* b = new QRadioButton(QString::fromUtf8(text), group);
        g->addWidget(b);
        options_ << b;
    }
    // The buttons share one group box and so exclude each other; a current way outside 0–4 leaves
    // none checked.
    for (int i = 0; i < 5; ++i)
        options_[i]->setChecked(OptionWays[i] == current);
    ok_ = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(group);
    v->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TSetWayForm::way() const
{
    for (int i = 0; i < 5; ++i)
        if (options_[i]->isChecked())
            return OptionWays[i];
    // Reached only when no button is checked.
    return 0;
}

} // namespace kesto
