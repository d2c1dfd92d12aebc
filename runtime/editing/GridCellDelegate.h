#pragma once

#include "core/workspace/TableFields.h"

#include <QStyledItemDelegate>
#include <functional>

namespace kesto {

// The editors of the grid's cells in the entry system, chosen by the field's input
// style and type: an editable drop-down with the field's choices ("单选下拉框"), a text
// box whose list appends the picked choice after "、" ("多选下拉框"), text boxes with a
// calendar for dates and date-times, a text box for times, and a plain text box for the
// rest. Memo, picture, file and automatic-number cells get no editor in the cell.
//
// What the user typed goes to the writer as text, untouched: the record store converts
// it by the field's kind, so a date typed "2007-9-1" and a number that is not one are
// judged in one place. An unchanged value is not written.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Editor { None, Text, SingleChoice, MultiChoice, Date, DateTime, Time, Memo, Picture, Blob };
    Q_ENUM(Editor)

    // The editor a cell of `field` gets.
    static Editor editorFor(const TableFields& fields, int field);

    explicit GridCellDelegate(QObject* parent = nullptr);

    // Columns are the fields in order.
    void setFields(const TableFields& fields) { fields_ = fields; }
    const TableFields& fields() const { return fields_; }
    // The drop-down choices of a field, asked each time an editor opens.
    void setChoicesProvider(std::function<QStringList(int field)> provider) { choices_ = std::move(provider); }
    // Where an edited value goes: (row, field, text). Without a writer the model's setData.
    void setWriter(std::function<void(int row, int field, const QVariant& value)> writer)
    {
        writer_ = std::move(writer);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // Over the cell; wider when the column is too narrow for the value and the editor's
    // button, ending at the grid's right edge when there is no room to the right.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // The text an editor holds.
    static QString editorText(const QWidget* editor);

private:
    // A pick that completes the edit (a drop-down choice, an appended item): the value is
    // handed on and the editor closes.
    void finish(QWidget* editor);
    QStringList choicesOf(int field) const;

    TableFields fields_;
    std::function<QStringList(int)> choices_;
    std::function<void(int, int, const QVariant&)> writer_;
};

} // namespace kesto
