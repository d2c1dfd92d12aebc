/*
 * Builds and drives the input box of one record field. make picks a widget from the field's type
 * name and style code and wires user edits to the caller's callbacks. show fills the box,
 * setEditable switches it between entry and read-only use, and placeButtons keeps its inner
 * buttons at the right end after a resize. The choice-list helpers build and place the pop-up list
 * used by multi-choice boxes. The index i addresses the parallel lists of TableFields; an index
 * out of range yields an empty type, name and style, hence a plain text box.
 */
#include "runtime/editing/FieldBoxes.h"

#include "core/editing/FieldValues.h"
#include "core/editing/FileFields.h"
#include "core/grid/DisplayText.h"
#include "runtime/editing/DateBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTimeEdit>
#include <QToolButton>

namespace kesto::FieldBoxes {
namespace {

// Row height in pixels. makeChoiceList derives the list font from it and showChoiceList the list
// height.
constexpr int ChoiceItemHeight = 13;

bool isKind(const QString& typeName, const char* kind)
{
    return typeName == QLatin1String(kind);
}

QTime timeOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QTime)
        return v.toTime();
    // Any other value is read as text and normalized; text that is not a time shows as 00:00:00.
    const auto t = FieldValues::normalizeTime(v.toString());
    return t ? QTime::fromString(*t, QStringLiteral("hh:mm:ss")) : QTime(0, 0);
}

// A small square button drawn inside the right end of a box.
QToolButton* addBoxButton(QWidget* box, const QString& text)
{
    auto* b = new QToolButton(box);
    b->setText(text);
    b->setCursor(Qt::ArrowCursor);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

bool isViewerOnly(const QString& type)
{
    return isKind(type, "ftMemo") || isKind(type, "ftGraphic") || isKind(type, "ftBlob");
}

FieldBox make(const TableFields& fields, int i, QWidget* parent, const QStringList& choices,
              const FieldBoxEvents& events)
{
    const QString type = fields.typeNames.value(i);
    const QString code = fields.styleCodes.value(i);
    // Copied out so the lambdas below hold their own callback after the events reference is gone.
    const auto changed = events.changed;
    FieldBox out;
    // Date and time types are tested first, so their style code is ignored: a date field with
    // style "2" still gets a DateBox.
    if (isKind(type, "ftDate") || isKind(type, "ftDateTime")) {
        auto* e = new DateBox(isKind(type, "ftDateTime"), parent);
        // The box is the connection's context, so the connection ends when the box is destroyed.
        QObject::connect(e, &DateBox::valueEdited, e, [changed](const QVariant& v) { changed(v); });
        out.box = e;
    } else if (isKind(type, "ftTime")) {
        auto* e = new QTimeEdit(parent);
        e->setDisplayFormat(QStringLiteral("hh:mm:ss"));
        QObject::connect(e, &QTimeEdit::timeChanged, e,
                         [changed](const QTime& t) { changed(t.toString(QStringLiteral("hh:mm:ss"))); });
        out.box = e;
    } else if (code == QLatin1String("2") && !isKind(type, "ftMemo") && !isKind(type, "ftGraphic")) {
        auto* c = new QComboBox(parent);
        c->setEditable(true);
        // NoInsert keeps typed text out of the item list; the typed text is still the value.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->addItems(choices);
        QObject::connect(c, &QComboBox::currentTextChanged, c, [changed](const QString& t) { changed(t); });
        out.box = c;
    } else {
        auto* e = new QLineEdit(parent);
        e->setReadOnly(isViewerOnly(type));
        QObject::connect(e, &QLineEdit::textEdited, e, [changed](const QString& t) { changed(t); });
        // Blob fields and the FileFields::FileName field get a file button. document is true only
        // for the FileFields::FileName field, telling the callback which case was clicked.
        if (isKind(type, "ftBlob") || fields.names.value(i) == FileFields::FileName) {
            out.fileButton = addBoxButton(e, QStringLiteral("…"));
            const bool document = fields.names.value(i) == FileFields::FileName;
            QObject::connect(out.fileButton, &QToolButton::clicked, e,
                             [f = events.fileClicked, document] { f(document); });
        } else if (code == QLatin1String("3")) {
            out.listButton = addBoxButton(e, QStringLiteral("▼"));
            QObject::connect(out.listButton, &QToolButton::clicked, e, [f = events.listClicked] { f(); });
        }
        out.box = e;
    }
    return out;
}

void show(const FieldBox& b, const TableFields& fields, int i, const QVariant& v)
{
    const QString type = fields.typeNames.value(i);
    // DateBox is a QLineEdit, so it must be tested before the plain text box.
    if (auto* d = qobject_cast<DateBox*>(b.box)) {
        d->setValue(v);
    } else if (auto* t = qobject_cast<QTimeEdit*>(b.box)) {
        t->setTime(timeOf(v));
    } else if (auto* c = qobject_cast<QComboBox*>(b.box)) {
        c->setEditText(v.toString());
    } else if (auto* e = qobject_cast<QLineEdit*>(b.box)) {
        QString text;
        const auto kind = fieldKindFromName(type);
        // Viewer-only kinds show the text displayText gives for their kind, not their raw content.
        if (isViewerOnly(type))
            text = displayText(v, *kind);
        else if (fields.names.value(i) == FileFields::FileName || !kind)
            text = v.toString();
        else
            text = v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15) : v.toString();
        e->setText(text);
        e->setCursorPosition(0);
    }
}

void setEditable(const FieldBox& b, const QString& type, bool on)
{
    // A DateBox takes this branch too, and memo, picture and blob boxes stay read-only even when
    // on. The DateBox's calendar button is handled below.
    if (auto* e = qobject_cast<QLineEdit*>(b.box))
        e->setReadOnly(!on || isViewerOnly(type));
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(b.box))
        s->setReadOnly(!on);
    else if (auto* c = qobject_cast<QComboBox*>(b.box))
        c->setEnabled(on);
    // The list button shows only while editing; the file button stays visible either way.
    if (b.listButton)
        b.listButton->setVisible(on);
    if (auto* d = qobject_cast<DateBox*>(b.box))
        d->calendarButton()->setVisible(on);
}

void placeButtons(const FieldBox& b, QSize size)
{
    // The same square as in DateBox: a 24-pixel-high box gets a 20-pixel button two pixels in from
    // the top and right.
    const int side = size.height() - 4;
    for (QToolButton* t : {b.fileButton, b.listButton})
        if (t)
            t->setGeometry(size.width() - side - 2, 2, side, side);
}

void refillChoices(const FieldBox& b, const QStringList& choices)
{
    auto* c = qobject_cast<QComboBox*>(b.box);
    if (!c)
        return;
    // Blocked so that clearing and refilling do not reach `changed` as an edit.
    const QSignalBlocker block(c);
    const QString text = c->currentText();
    c->clear();
    c->addItems(choices);
    // Restores the text that clear() removed, even when it is not among the new choices.
    c->setEditText(text);
}

QListWidget* makeChoiceList(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setUniformItemSizes(true);
    // Rows of 13 pixels: the list's height rule counts in them.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFrameShape(QFrame::Box);
    list->setLineWidth(1);
    QFont listFont = list->font();
    // A font one pixel smaller than the row keeps each item within its 13 pixels.
    listFont.setPixelSize(ChoiceItemHeight - 1);
    list->setFont(listFont);
    // Hidden until showChoiceList fills and places it.
    list->hide();
    return list;
}

void showChoiceList(QListWidget* list, const QStringList& choices, const QRect& box)
{
    list->clear();
    for (const QString& c : choices) {
        auto* item = new QListWidgetItem(c, list);
        item->setSizeHint(QSize(1, ChoiceItemHeight));
    }
    const int n = int(choices.size());
    // Up to six choices the list shows them all plus 5 pixels; more choices scroll within seven
    // rows. 3 choices give 44 pixels, 10 give 91.
    const int height = n > 6 ? 7 * ChoiceItemHeight : n * ChoiceItemHeight + 5;
    // Placed 24 pixels below and 5 pixels right of the box's top-left corner, as wide as the box.
    list->setGeometry(box.left() + 5, box.top() + 24, box.width(), height);
    // Raised so that sibling widgets do not cover it.
    list->raise();
    list->show();
}

} // namespace kesto::FieldBoxes
