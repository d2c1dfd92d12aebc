#pragma once

#include "core/workspace/TableFields.h"

#include <QRect>
#include <QStringList>
#include <QVariant>
#include <functional>

class QListWidget;
class QObject;
class QToolButton;
class QWidget;

namespace kesto {

// The input box of one field, as the standard page and a custom screen both show it:
// a date or date-time editor with its calendar, a time editor, an editable drop-down for
// style "2", a text box with a list button for style "3" (multi-choice), a text box with
// a file button for blob fields and "文件名", read-only text boxes for memo, picture and
// blob fields (their content shows elsewhere), and a plain text box otherwise.
struct FieldBox {
    QWidget* box = nullptr;
    QToolButton* fileButton = nullptr;
    QToolButton* listButton = nullptr;
};

struct FieldBoxEvents {
    std::function<void(const QVariant&)> changed; // the user typed or picked
    std::function<void(bool document)> fileClicked;
    std::function<void()> listClicked;
};

namespace FieldBoxes {

FieldBox make(const TableFields& fields, int field, QWidget* parent, const QStringList& choices,
              const FieldBoxEvents& events);
// Shows a value without it counting as typed (no `changed`).
void show(const FieldBox& b, const TableFields& fields, int field, const QVariant& value);
// Entry system: editable (viewer-only kinds stay read only); query system: read only.
void setEditable(const FieldBox& b, const QString& typeName, bool on);
// The buttons inside the right end of a box of that size.
void placeButtons(const FieldBox& b, QSize boxSize);
// Fresh choices for a drop-down box, keeping what it shows.
void refillChoices(const FieldBox& b, const QStringList& choices);
bool isViewerOnly(const QString& typeName);

// The multi-choice list shown under a box of style "3" (rows of 13 pixels).
QListWidget* makeChoiceList(QWidget* parent);
// Fills and shows the list under `box` (in the list's parent's coordinates).
void showChoiceList(QListWidget* list, const QStringList& choices, const QRect& box);

} // namespace FieldBoxes
} // namespace kesto
