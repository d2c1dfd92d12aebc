/*
 * Base of the definition dialogs. It holds lookups into the catalogue and relations, builders for
 * boxes, lists and buttons parented to the dialog, and handler wiring that runs each handler
 * through runShowingErrors. fill blocks signals and leaves no item chosen, so chosen() stays empty
 * and no handler runs until the user picks. report turns an Outcome into a warning or an info
 * message and returns whether it succeeded.
 */
#include "devplatform/dialogs/DefinitionDialog.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/config/Folders.h"
#include "core/metadata/Relations.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kesto {

// close_ exists before any subclass body runs, so bottomRow can always place it.
DefinitionDialog::DefinitionDialog(Database& db, const QString& caption, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , close_(new QPushButton(QStringLiteral("关闭"), this))
{
    setWindowTitle(caption);
    // Removes the context help button from the title bar.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFont(QFont(QStringLiteral("宋体"), 9));
    // Enter in a box must not close the dialog.
    close_->setAutoDefault(false);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

// Built anew on each call from the data ini, the program ini and the database.
Catalogue DefinitionDialog::catalogue() const
{
    return Catalogue(Folders::dataIni(), Folders::programIni(), db_);
}

QStringList DefinitionDialog::systemNames() const
{
    return catalogue().systems();
}

// An empty system gives an empty list without asking the catalogue.
QStringList DefinitionDialog::tablesByValue(const QString& system) const
{
    return system.isEmpty() ? QStringList() : catalogue().tablesByValue(system);
}

QStringList DefinitionDialog::tablesByKey(const QString& system) const
{
    return system.isEmpty() ? QStringList() : catalogue().tablesByKey(system);
}

QStringList DefinitionDialog::columnChoices(const QString& table, RelationFieldUse use) const
{
    // An empty table gives no choices without asking Relations.
    return table.isEmpty() ? QStringList() : Relations::fieldChoices(db_, table, use);
}

QString DefinitionDialog::dataIniPath()
{
    return Folders::dataIniPath();
}

// The label takes the given column and the box the next one, so a grid row holds two pairs at
// columns 0 and 2.
QComboBox* DefinitionDialog::addChoice(QGridLayout* grid, int row, int column, const QString& label)
{
    auto* choice = new QComboBox(this);
    choice->setMinimumContentsLength(12);
    choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    choice->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* text = new QLabel(label, this);
    text->setBuddy(choice);
    grid->addWidget(text, row, column);
    grid->addWidget(choice, row, column + 1);
    return choice;
}

DefinitionDialog::EntryGroup DefinitionDialog::entryGroup(const QString& title, const QString& leftLabel,
                                                          const QString& rightLabel, const QString& addText,
                                                          const QString& removeText)
{
    // Value-initialised, so right stays null when no right label is given.
    EntryGroup g{};
    g.box = new QGroupBox(title, this);
    auto* grid = new QGridLayout;
    g.left = addChoice(grid, 0, 0, leftLabel);
    // The empty column 2 takes the spare width, so the lone left box does not stretch across the
    // group.
    if (rightLabel.isEmpty())
        grid->setColumnStretch(2, 1);
    else
        g.right = addChoice(grid, 0, 2, rightLabel);
    g.list = newList();
    g.add = newButton(addText);
    g.remove = newButton(removeText);
    auto* box = new QVBoxLayout(g.box);
    box->addLayout(grid);
    box->addLayout(beside(g.list, {g.add, g.remove}));
    return g;
}

QPushButton* DefinitionDialog::newButton(const QString& text)
{
    auto* button = new QPushButton(text, this);
    // With auto default off, Enter in a box does not press this button.
    button->setAutoDefault(false);
    return button;
}

QListWidget* DefinitionDialog::newList()
{
    auto* list = new QListWidget(this);
    list->setMinimumWidth(220);
    list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return list;
}

// The buttons are stacked in a column beside the list, and the list takes the spare width.
QHBoxLayout* DefinitionDialog::beside(QListWidget* list, std::initializer_list<QPushButton*> buttons)
{
    auto* column = new QVBoxLayout;
    for (QPushButton* b : buttons)
        column->addWidget(b);
    column->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(list, 1);
    row->addLayout(column);
    return row;
}

// The extra buttons go left of close_, which always comes last on the right.
QHBoxLayout* DefinitionDialog::bottomRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    row->addWidget(close_);
    return row;
}

// Example: filling a box with three items gives count 3 and index -1, and no currentIndexChanged
// is emitted.
void DefinitionDialog::fill(QComboBox* choice, const QStringList& items)
{
    const QSignalBlocker block(choice);
    choice->clear();
    choice->addItems(items);
    choice->setCurrentIndex(-1);
}

// With index -1, an empty string is returned even if the box shows text.
QString DefinitionDialog::chosen(const QComboBox* choice)
{
    return choice->currentIndex() < 0 ? QString() : choice->currentText();
}

void DefinitionDialog::showLines(QListWidget* list, const QStringList& lines)
{
    list->clear();
    list->addItems(lines);
}

// A current item that has been deselected counts as no selection and gives an empty string.
QString DefinitionDialog::selectedLine(const QListWidget* list)
{
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

// Failure warns, success with a message informs, and success with an empty message shows nothing;
// callers branch on the returned flag.
bool DefinitionDialog::report(const Outcome& outcome)
{
    if (!outcome.ok)
        Messenger::current().warning(outcome.message, outcome.caption);
    else if (!outcome.message.isEmpty())
        Messenger::current().info(outcome.message, outcome.caption);
    return outcome.ok;
}

void DefinitionDialog::guarded(const std::function<void()>& command)
{
    runShowingErrors(command);
}

void DefinitionDialog::onClick(QAbstractButton* button, const std::function<void()>& handler)
{
    // The handler is captured by copy, so the caller's function object need not outlive the call.
    connect(button, &QAbstractButton::clicked, this, [handler] { guarded(handler); });
}

void DefinitionDialog::onChoose(QComboBox* choice, const std::function<void()>& handler)
{
    // Fires on user picks and on any unblocked index change made in code; fill's changes never
    // reach it.
    connect(choice, &QComboBox::currentIndexChanged, this, [handler] { guarded(handler); });
}

} // namespace kesto
