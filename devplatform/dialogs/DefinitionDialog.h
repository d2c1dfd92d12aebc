#pragma once

#include "core/metadata/Catalogue.h"
#include "core/metadata/Outcome.h"
#include "core/metadata/RelationLists.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QAbstractButton;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QListWidget;
class QPushButton;

namespace kesto {

class Database;

// What every definition dialog shares: the window font, the system database, the
// catalogue of the data-folder file, and the small routines that fill choices and lists
// and show what a command reported. Choices start with nothing chosen; filling a choice
// never counts as choosing.
class DefinitionDialog : public QDialog {
    Q_OBJECT
public:
    QPushButton* closeButton() const { return close_; }

protected:
    DefinitionDialog(Database& db, const QString& caption, QWidget* parent);

    Database& db() const { return db_; }
    Catalogue catalogue() const;
    // The keys of [SysName], read afresh.
    QStringList systemNames() const;

    // Tables of a system: by value for the relation dialogs (SQL data tables left out),
    // by key for the rule and catalogue dialogs. An unchosen system has none.
    QStringList tablesByValue(const QString& system) const;
    QStringList tablesByKey(const QString& system) const;
    // The columns a relation dialog offers for `use`; none for an unchosen table.
    QStringList columnChoices(const QString& table, RelationFieldUse use) const;
    static QString dataIniPath();

    // A label with a choice to its right, placed in two cells of `grid`.
    QComboBox* addChoice(QGridLayout* grid, int row, int column, const QString& label);
    QPushButton* newButton(const QString& text);
    QListWidget* newList();
    // A list with its buttons stacked to its right.
    static QHBoxLayout* beside(QListWidget* list, std::initializer_list<QPushButton*> buttons);
    // A titled group: one or two field choices on a row, then the list of current entries
    // with its add and delete buttons. `rightLabel` empty: one choice only.
    struct EntryGroup {
        QGroupBox* box;
        QComboBox* left;
        QComboBox* right; // null with one choice
        QListWidget* list;
        QPushButton* add;
        QPushButton* remove;
    };
    EntryGroup entryGroup(const QString& title, const QString& leftLabel, const QString& rightLabel,
                          const QString& addText, const QString& removeText);
    // The row that ends every dialog: "关闭" at the right, after `buttons`.
    QHBoxLayout* bottomRow(std::initializer_list<QPushButton*> buttons = {});

    // Replaces the entries; nothing is chosen afterwards and no change is signalled.
    static void fill(QComboBox* choice, const QStringList& items);
    static void clear(QComboBox* choice) { fill(choice, {}); }
    // The chosen entry, empty when nothing is chosen.
    static QString chosen(const QComboBox* choice);
    static void showLines(QListWidget* list, const QStringList& lines);
    // The selected line, empty when none is selected.
    static QString selectedLine(const QListWidget* list);

    // Shows a failure as a warning and a success that carries a message as information.
    static bool report(const Outcome& outcome);
    // Runs a command; an error it raises is shown with its own text and ends the command.
    static void guarded(const std::function<void()>& command);
    // Connects a button or a choice to a guarded handler.
    void onClick(QAbstractButton* button, const std::function<void()>& handler);
    void onChoose(QComboBox* choice, const std::function<void()>& handler);

private:
    Database& db_;
    QPushButton* close_;
};

} // namespace kesto
