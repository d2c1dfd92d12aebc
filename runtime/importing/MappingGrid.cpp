/*
 * Lays out and edits the mapping of source columns to table fields for the three import dialogs.
 * cell() turns a line and a role (number, name, position) into a grid cell for whichever layout
 * the kind uses, and the other methods go through it. A click on a name cell opens a drop-down of
 * the offered fields, and the choice passes through choose(), which refuses duplicates and fields
 * the column cannot fill. mapping() then reads the position cells back into pairs of source line
 * and table field.
 */
#include "runtime/importing/MappingGrid.h"

#include "controls/Messenger.h"
#include "core/editing/FieldValues.h"

#include <QComboBox>
#include <QHeaderView>

namespace kesto {
namespace {

QStringList headerTexts(MappingGrid::Kind kind)
{
    switch (kind) {
    case MappingGrid::Kind::Database:
        return {QStringLiteral("源数据库中字段序号"), QStringLiteral("源数据库中字段名"), QStringLiteral("本系统数据库字段名"),
                QStringLiteral("本系统数据库字段序号")};
    case MappingGrid::Kind::Text:
        return {QStringLiteral("文本文件中列序号"), QStringLiteral("本系统数据库表字段名"), QStringLiteral("本系统数据库表字段序号")};
    case MappingGrid::Kind::Workbook:
        return {QStringLiteral("Excel表中列序号"), QStringLiteral("数据库表字段名"), QStringLiteral("序号")};
    }
    return {};
}

} // namespace

// Keeps every field whose type name is not a binary kind, including names that map to no kind;
// with a binary second field, types text, binary, number give [0, 2].
QList<int> textTargets(const TableFields& fields)
{
    QList<int> out;
    for (int i = 0; i < fields.count(); ++i) {
        const auto kind = fieldKindFromName(fields.typeNames.value(i));
        if (!kind || !FieldValues::isBinary(*kind))
            out << i;
    }
    return out;
}

MappingGrid::MappingGrid(Kind kind, TableFields targets, QList<int> offered, QWidget* parent)
    : QTableWidget(parent), kind_(kind), targets_(std::move(targets)), offered_(std::move(offered))
{
    // An empty offer means every field, so drop-down positions equal field positions.
    if (offered_.isEmpty())
        for (int i = 0; i < targets_.count(); ++i)
            offered_ << i;
    const QStringList headers = headerTexts(kind);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (kind_ == Kind::Workbook) {
        // Row 0 numbers the sheet's columns, rows 1 and 2 hold the mapping; column 0 the
        // labels and, below, the sheet's row numbers.
        horizontalHeader()->hide();
        verticalHeader()->hide();
        setColumnCount(2);
        setRowCount(WorkbookHeaderRows);
        // The workbook header list has exactly WorkbookHeaderRows entries, one label per header
        // row.
        for (int r = 0; r < WorkbookHeaderRows; ++r) {
            auto* label = new QTableWidgetItem(headers.at(r));
            label->setBackground(QColor(243, 243, 238));
            setItem(r, 0, label);
        }
    } else {
        setColumnCount(int(headers.size()));
        setHorizontalHeaderLabels(headers);
        verticalHeader()->hide();
        // The long captions stay whole, and so do the names chosen below them.
        horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    }
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int column) { showDropDown(row, column); });
}

int MappingGrid::lineCount() const
{
    // A workbook grid spends column 0 on labels, so 6 columns hold 5 lines.
    return kind_ == Kind::Workbook ? columnCount() - 1 : rowCount();
}

QTableWidgetItem* MappingGrid::cell(int line, int role)
{
    const int nameColumn = kind_ == Kind::Database ? 2 : 1;
    int row = line, column = 0;
    if (kind_ == Kind::Workbook) {
        row = role;
        column = line + 1;
    } else if (role == 1) {
        column = nameColumn;
    } else if (role == 2) {
        column = nameColumn + 1;
    }
    QTableWidgetItem* it = item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        setItem(row, column, it);
    }
    return it;
}

const QTableWidgetItem* MappingGrid::cell(int line, int role) const
{
    // Casting away const lets the reader share the lookup, which may add an empty item.
    return const_cast<MappingGrid*>(this)->cell(line, role);
}

void MappingGrid::setCellText(int line, int role, const QString& text)
{
    cell(line, role)->setText(text);
}

void MappingGrid::setLines(int n, const QStringList& sourceNames)
{
    if (dropDown_)
        dropDown_->deleteLater();
    if (kind_ == Kind::Workbook) {
        setColumnCount(n + 1);
        for (int c = 1; c <= n; ++c)
            for (int r = 0; r < WorkbookHeaderRows; ++r)
                setItem(r, c, new QTableWidgetItem);
    } else {
        clearContents();
        setRowCount(n);
    }
    for (int line = 0; line < n; ++line) {
        setCellText(line, 0, QString::number(line + 1));
        cell(line, 0)->setBackground(QColor(243, 243, 238));
        // The source name is set in column 1 directly, because role 1 is the chosen field's
        // column.
        if (kind_ == Kind::Database) {
            auto* name = new QTableWidgetItem(sourceNames.value(line));
            name->setBackground(QColor(243, 243, 238));
            setItem(line, 1, name);
        }
        setCellText(line, 1, QString());
        setCellText(line, 2, QString());
    }
}

int MappingGrid::nameLineAt(int row, int column) const
{
    if (kind_ == Kind::Workbook)
        return row == 1 && column >= 1 ? column - 1 : -1;
    const int nameColumn = kind_ == Kind::Database ? 2 : 1;
    return column == nameColumn && row >= 0 && row < rowCount() ? row : -1;
}

void MappingGrid::showDropDown(int row, int column)
{
    if (dropDown_)
        dropDown_->deleteLater();
    const int line = nameLineAt(row, column);
    // locked_ starts true, so no drop-down appears until a dialog unlocks the grid after loading a
    // source.
    if (locked_ || line < 0)
        return;
    auto* box = new QComboBox(viewport());
    box->addItems(offeredNames());
    // A position of 3 selects entry 2; an empty cell gives toInt 0 and index -1, so nothing is
    // selected.
    box->setCurrentIndex(cell(line, 2)->text().toInt() - 1);
    const QRect r = visualRect(model()->index(row, column));
    box->setGeometry(r.x(), r.y(), r.width() + 5, r.height() + 5);
    box->show();
    connect(box, &QComboBox::activated, this, [this, line](int index) {
        choose(line, index);
        if (dropDown_)
            dropDown_->deleteLater();
    });
    dropDown_ = box;
}

QStringList MappingGrid::offeredNames() const
{
    QStringList out;
    for (int i : offered_)
        out << targets_.aliases.value(i, targets_.names.value(i));
    return out;
}

bool MappingGrid::choose(int line, int entry)
{
    if (line < 0 || line >= lineCount() || entry < 0 || entry >= offered_.size())
        return false;
    const int target = offered_.at(entry);
    const QString position = QString::number(entry + 1);
    // The check compares position text on other lines only, so a line may choose again the field
    // it already holds.
    for (int other = 0; other < lineCount(); ++other) {
        if (other != line && cell(other, 2)->text() == position) {
            Messenger::current().warning(QStringLiteral("此字段已被设置！  "), WarningCaption);
            return false;
        }
    }
    const QString why = ImportMappings::refusal(targets_, target, columns_.value(line), fromDatabaseFile_);
    if (!why.isEmpty()) {
        Messenger::current().warning(why, WarningCaption);
        return false;
    }
    const QString question = ImportMappings::typeQuestion(targets_.typeNames.value(target), kind_ == Kind::Database);
    // Any answer but Yes leaves the line as it was.
    if (!question.isEmpty()
        && Messenger::current().question(question, WarningCaption, Messenger::Buttons::YesNo) != Messenger::Answer::Yes)
        return false;
    setCellText(line, 1, targets_.aliases.value(target, targets_.names.value(target)));
    setCellText(line, 2, position);
    return true;
}

void MappingGrid::clearCurrent()
{
    const int line = kind_ == Kind::Workbook ? currentColumn() - 1 : currentRow();
    if (line < 0 || line >= lineCount())
        return;
    setCellText(line, 1, QString());
    setCellText(line, 2, QString());
}

void MappingGrid::applyAutomatic(const ImportMapping& mapping)
{
    for (int line = 0; line < lineCount(); ++line) {
        setCellText(line, 1, QString());
        setCellText(line, 2, QString());
    }
    for (const ColumnMapping& m : mapping) {
        // Mapped fields that the drop-down does not offer are skipped.
        const int entry = int(offered_.indexOf(m.target));
        if (entry < 0)
            continue;
        setCellText(m.source, 1, columns_.value(m.source).name);
        setCellText(m.source, 2, QString::number(entry + 1));
    }
}

ImportMapping MappingGrid::mapping() const
{
    ImportMapping out;
    for (int line = 0; line < lineCount(); ++line) {
        bool ok = false;
        const int position = cell(line, 2)->text().toInt(&ok);
        // Empty or out-of-range positions leave the line unmapped; position 2 maps the line to
        // offered_[1].
        if (ok && position >= 1 && position <= offered_.size())
            out.append({line, offered_.at(position - 1)});
    }
    return out;
}

} // namespace kesto
