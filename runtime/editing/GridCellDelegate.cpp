/*
 * Supplies the grid's cell editors. editorFor maps a field's type and style code to an editor
 * kind, createEditor builds the widget for that kind, setEditorData loads the stored value as edit
 * text, and setModelData hands the typed text to the writer callback or to the model. Drop-down
 * and menu picks end the edit themselves through finish, which commits and closes at once. A
 * property on the editor keeps a second commit from writing again, and updateEditorGeometry widens
 * a narrow editor so the value and its button fit.
 */
#include "runtime/editing/GridCellDelegate.h"

#include "core/SourceText.h"
#include "core/editing/FieldValues.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>

namespace kesto {
namespace {

// Dynamic property set on an editor at its first commit.
const char* const CommittedProperty = "kestoCommitted";

// A trailing button inside a cell's text box.
QAction* addTrailingButton(QLineEdit* edit, const QString& text, const char* name)
{
    // A text box shows its buttons by their icons only.
    auto* a = new QAction(edit->style()->standardIcon(QStyle::SP_ArrowDown), text, edit);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(text);
    edit->addAction(a, QLineEdit::TrailingPosition);
    return a;
}

// A calendar under the box; picking a day puts it into the box (a date-time keeps its
// time, or takes midnight).
void addCalendar(QLineEdit* edit, bool withTime)
{
    QAction* a = addTrailingButton(edit, s("▼"), "calendarButton");
    QObject::connect(a, &QAction::triggered, edit, [edit, withTime] {
        // A new calendar is built on each click and deleted when it closes.
        auto* cal = new QCalendarWidget(edit);
        cal->setObjectName(QStringLiteral("cellCalendar"));
        cal->setWindowFlags(Qt::Popup);
        cal->setAttribute(Qt::WA_DeleteOnClose);
        const QString text = edit->text().trimmed();
        // Only the part before the first space is tried as a date. When it is not one, the
        // calendar keeps its own default selection.
        if (const auto d = FieldValues::normalizeDate(text.section(QLatin1Char(' '), 0, 0)))
            cal->setSelectedDate(QDate::fromString(*d, Qt::ISODate));
        QObject::connect(cal, &QCalendarWidget::clicked, edit, [edit, cal, withTime](const QDate& day) {
            QString value = day.toString(QStringLiteral("yyyy-MM-dd"));
            if (withTime) {
                // Everything after the first space is taken as the time; a missing time, or one
                // normalizeTime rejects, becomes 00:00:00.
                const QString time = edit->text().trimmed().section(QLatin1Char(' '), 1);
                value += QLatin1Char(' ') + FieldValues::normalizeTime(time).value_or(QStringLiteral("00:00:00"));
            }
            // setText raises no textEdited; the value reaches the model only when the editor is
            // committed.
            edit->setText(value);
            cal->close();
            edit->setFocus();
        });
        cal->move(edit->mapToGlobal(QPoint(0, edit->height())));
        cal->show();
    });
}

} // namespace

GridCellDelegate::GridCellDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

GridCellDelegate::Editor GridCellDelegate::editorFor(const TableFields& fields, int field)
{
    // An out-of-range column gets no editor.
    if (field < 0 || field >= fields.count())
        return Editor::None;
    const QString type = fields.typeNames.value(field);
    if (type == QLatin1String("ftMemo"))
        return Editor::Memo;
    if (type == QLatin1String("ftGraphic"))
        return Editor::Picture;
    if (type == QLatin1String("ftBlob"))
        return Editor::Blob;
    // The database numbers these itself.
    if (type == QLatin1String("ftAutoInc"))
        return Editor::None;
    // Style codes are checked before the date and time types, so a date field with style "2" edits
    // here as a drop-down.
    const QString code = fields.styleCodes.value(field);
    if (code == QLatin1String("2"))
        return Editor::SingleChoice;
    if (code == QLatin1String("3"))
        return Editor::MultiChoice;
    if (type == QLatin1String("ftDate"))
        return Editor::Date;
    if (type == QLatin1String("ftDateTime"))
        return Editor::DateTime;
    if (type == QLatin1String("ftTime"))
        return Editor::Time;
    return Editor::Text;
}

QStringList GridCellDelegate::choicesOf(int field) const
{
    // A set provider takes over entirely. Otherwise the field's stored choices text is split into
    // lines, with CRLF folded to LF first so no "\r" stays on a choice.
    if (choices_)
        return choices_(field);
    QString text = fields_.choices.value(field);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Empty text gives no choices rather than one empty item.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QWidget* GridCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int field = index.column();
    // Qt builds editors in a const function, yet their picks must reach the delegate.
    auto* self = const_cast<GridCellDelegate*>(this);
    switch (editorFor(fields_, field)) {
    case Editor::None:
    case Editor::Memo:
    case Editor::Picture:
    case Editor::Blob:
        // With a null editor the view opens no editor for these cells.
        return nullptr;
    case Editor::SingleChoice: {
        auto* c = new QComboBox(parent);
        c->setObjectName(QStringLiteral("cellChoices"));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setFrame(false);
        c->addItems(choicesOf(field));
        // activated fires on a pick from the list, not while typing; typed text waits for the
        // normal commit when the editor closes.
        connect(c, &QComboBox::activated, self, [self, c] { self->finish(c); });
        return c;
    }
    case Editor::MultiChoice: {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("cellChoiceAppend"));
        e->setFrame(false);
        auto* menu = new QMenu(e);
        menu->setObjectName(QStringLiteral("choiceMenu"));
        for (const QString& item : choicesOf(field))
            menu->addAction(item);
        QAction* button = addTrailingButton(e, s("▼"), "choiceButton");
        connect(button, &QAction::triggered, e,
                [e, menu] { menu->popup(e->mapToGlobal(QPoint(0, e->height() + 2))); });
        // A pick appends and is written at once.
        connect(menu, &QMenu::triggered, self, [self, e](QAction* item) {
            e->setText(FieldValues::appendChoice(e->text(), item->text()));
            self->finish(e);
        });
        return e;
    }
    case Editor::Date:
    case Editor::DateTime:
    case Editor::Time:
    case Editor::Text: {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("cellText"));
        e->setFrame(false);
        // Asked again because four kinds share this case.
        const Editor kind = editorFor(fields_, field);
        if (kind == Editor::Date || kind == Editor::DateTime)
            addCalendar(e, kind == Editor::DateTime);
        if (kind == Editor::Date)
            e->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
        else if (kind == Editor::DateTime)
            e->setPlaceholderText(QStringLiteral("yyyy-mm-dd hh:mm:ss"));
        else if (kind == Editor::Time)
            e->setPlaceholderText(QStringLiteral("hh:mm:ss"));
        return e;
    }
    }
    // Reached only if editorFor returns a value outside the enum.
    return nullptr;
}

QString GridCellDelegate::editorText(const QWidget* editor)
{
    if (auto* c = qobject_cast<const QComboBox*>(editor))
        return c->currentText();
    if (auto* e = qobject_cast<const QLineEdit*>(editor))
        return e->text();
    // Any other widget gives empty text.
    return {};
}

void GridCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The stored value, not the display text ("#.##" would round a number).
    const QString text = FieldValues::editText(index.data(Qt::EditRole));
    // On an editable combo this sets the edit text, even when the value is not one of the choices.
    if (auto* c = qobject_cast<QComboBox*>(editor))
        c->setCurrentText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(editor))
        e->setText(text);
}

void GridCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // An editor that stays open (the grid keeps it until it closes) may be committed
    // again when it loses the focus on closing: its value goes once.
    if (editor->property(CommittedProperty).toBool())
        return;
    // The editor is marked before the comparison, so an unchanged value also uses up its one
    // commit.
    editor->setProperty(CommittedProperty, true);
    const QString text = editorText(editor);
    // Compared in the same edit-text form that setEditorData showed, so opening and leaving a cell
    // writes nothing.
    if (text == FieldValues::editText(index.data(Qt::EditRole)))
        return;
    if (writer_)
        writer_(index.row(), index.column(), text);
    else
        model->setData(index, text, Qt::EditRole);
}

void GridCellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    QRect r = editor->geometry();
    const QFontMetrics fm(editor->font());
    QString sample = FieldValues::editText(index.data(Qt::EditRole));
    const Editor kind = editorFor(fields_, index.column());
    // Short or empty dates are measured as a full date so there is room to type one: an empty
    // DateTime cell is sized for "0000-00-00 00:00:00".
    if (kind == Editor::Date && sample.size() < 10)
        sample = QStringLiteral("0000-00-00");
    else if (kind == Editor::DateTime && sample.size() < 19)
        sample = QStringLiteral("0000-00-00 00:00:00");
    int wanted = fm.horizontalAdvance(sample) + 12;
    if (auto* c = qobject_cast<QComboBox*>(editor))
        wanted = std::max(wanted + 24, c->sizeHint().width());
    else if (auto* e = qobject_cast<QLineEdit*>(editor); e && !e->actions().isEmpty())
        wanted += r.height() + 4;
    if (wanted > r.width()) {
        // Without a parent, the limit is where the wanted width would end, so the editor is not
        // narrowed.
        const int gridWidth = editor->parentWidget() ? editor->parentWidget()->width() : r.left() + wanted;
        // Grows to `wanted` but not past the grid's width, unless the cell is already wider. A
        // 60-pixel cell wanting 150 in a 400-pixel grid becomes 150 wide.
        r.setWidth(std::min(wanted, std::max(r.width(), gridWidth)));
        // No room on the right: the editor ends at the grid's right edge instead.
        if (r.right() >= gridWidth)
            r.moveLeft(std::max(0, gridWidth - r.width()));
    }
    editor->setGeometry(r);
}

void GridCellDelegate::finish(QWidget* editor)
{
    // commitData makes the view call setModelData, which marks the editor, so a later commit of
    // the same editor writes nothing.
    Q_EMIT commitData(editor);
    Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
}

} // namespace kesto
