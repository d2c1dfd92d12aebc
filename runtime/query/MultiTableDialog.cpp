/*
 * Builds the multi-table query dialog from three parts: a combo of the system's tables read from
 * the data file, a list of the chosen table's columns, and a list of picked fields. Each pick is
 * mirrored into the JoinSelection. On "确定", confirm asks the selection for the join's statement
 * lines, finding each later table's link fields through the Relations read from the same file. It
 * opens that statement once through a TableWindowModel and builds the TableFields from the columns
 * the database returns. Only a successful confirm replaces lines_ and fields_; an Error is shown
 * and the dialog stays open.
 */
#include "runtime/query/MultiTableDialog.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/config/ConfigFile.h"
#include "core/db/Database.h"
#include "core/grid/TableWindowModel.h"
#include "core/query/MultiTableQuery.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {

TSetUniteForm::TSetUniteForm(Database& db, const QString& system, const QString& dataIniPath, QWidget* parent)
    : QDialog(parent), db_(db), system_(system), iniPath_(dataIniPath)
{
    setWindowTitle(QStringLiteral("联合查询设置"));
    tables_ = new QComboBox(this);
    const ConfigFile ini(iniPath_);
    // The keys of section "<system>Table" are listed as table names; their values are not read
    // here.
    for (const QString& key : ini.readSection(system + QStringLiteral("Table")))
        tables_->addItem(key);
    // No table is preselected, so the column list stays empty until the user activates a table
    // (textActivated fires only on a user choice).
    tables_->setCurrentIndex(-1);
    columns_ = new QListWidget(this);
    chosen_ = new QListWidget(this);
    columns_->setDragEnabled(true);
    auto* middle = new QVBoxLayout;
    QPushButton* buttons[4];
    const char* captions[] = {">", ">>", "<", "<<"};
    // The connections below rely on this index order: 0 is ">", 1 ">>", 2 "<", 3 "<<".
    for (int i = 0; i < 4; ++i) {
        buttons[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        middle->addWidget(buttons[i]);
    }
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("选择数据库表"), this), 0, 0);
    grid->addWidget(tables_, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("选择字段"), this), 2, 0);
    grid->addWidget(columns_, 3, 0);
    grid->addLayout(middle, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("选后字段"), this), 2, 2);
    grid->addWidget(chosen_, 3, 2);
    ok_ = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok_);
    row->addWidget(cancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(row);

    connect(tables_, &QComboBox::textActivated, this, &TSetUniteForm::chooseTable);
    connect(buttons[0], &QPushButton::clicked, this, &TSetUniteForm::addSelected);
    connect(buttons[1], &QPushButton::clicked, this, &TSetUniteForm::addAll);
    connect(buttons[2], &QPushButton::clicked, this, &TSetUniteForm::removeSelected);
    connect(buttons[3], &QPushButton::clicked, this, &TSetUniteForm::removeAll);
    connect(columns_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { add(item->text()); });
    // accept runs only when confirm succeeds, so a refused join or a missing association leaves
    // the dialog open.
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (confirm())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSetUniteForm::chooseTable(const QString& table)
{
    // The chosen list is not cleared, so fields picked from earlier tables stay in the selection.
    selection_.chooseTable(table);
    columns_->clear();
    for (const ColumnInfo& c : db_.columns(table))
        columns_->addItem(c.name);
}

void TSetUniteForm::add(const QString& column)
{
    // selection_ and chosen_ grow in step, so row i of chosen_ is field i of the selection;
    // removeSelected relies on this by removing the same index from both.
    selection_.addField(column);
    chosen_->addItem(column);
}

void TSetUniteForm::addSelected()
{
    if (columns_->currentItem())
        add(columns_->currentItem()->text());
}

void TSetUniteForm::addAll()
{
    for (int i = 0; i < columns_->count(); ++i)
        add(columns_->item(i)->text());
}

void TSetUniteForm::removeSelected()
{
    // currentRow is -1 when nothing is selected, and then nothing is removed.
    const int row = chosen_->currentRow();
    if (row < 0)
        return;
    selection_.removeField(row);
    // takeItem hands the item back to the caller, so it must be deleted here.
    delete chosen_->takeItem(row);
}

void TSetUniteForm::removeAll()
{
    selection_.clearFields();
    chosen_->clear();
}

bool TSetUniteForm::confirm()
{
    const Relations relations(iniPath_);
    // value(0) gives an empty string when no table has been chosen yet.
    const QString first = selection_.tables().value(0);
    try {
        const QStringList lines = selection_.statementLines(db_.dialect(), [&](const QString& other) {
            return relations.linkFields(system_, first, other);
        });
        // An empty statement is refused without a message.
        if (lines.isEmpty())
            return false;
        // Opened once: the database checks it, and the columns come out with their kinds.
        TableWindowModel probe(db_);
        probe.setStatement(joinWithCondition(lines, {}));
        TableFields f;
        const QStringList names = probe.columnNames();
        for (int i = 0; i < names.size(); ++i) {
            // Field i of the selection pairs with column i of the result; value(i) yields a
            // default Field if the database returns more columns.
            const JoinSelection::Field source = selection_.fields().value(i);
            FieldKind kind = probe.columnKind(i);
            // Table numbers in a Field are 1-based: source.table 2 looks in tables().value(1), the
            // second chosen table. The declared kind found there overrides the probe's kind.
            for (const ColumnInfo& c : db_.columns(selection_.tables().value(source.table - 1)))
                if (c.name == source.column)
                    kind = c.kind;
            f.names << names.at(i);
            // The column name doubles as its alias, and every column gets style code "1" with
            // empty C type, style and choices.
            f.aliases << names.at(i);
            f.typeNames << fieldKindName(kind);
            f.cTypes << QString();
            f.styleCodes << QStringLiteral("1");
            f.styles << QString();
            f.choices << QString();
        }
        // Stored only after every column is read, so a throw leaves the previous lines and fields
        // untouched.
        lines_ = lines;
        fields_ = f;
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
        return false;
    }
    return true;
}

} // namespace kesto
