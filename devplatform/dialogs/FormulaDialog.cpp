/*
 * Edits the formulas of a chosen table through a result-field choice, an expression box and a menu
 * bar whose actions append text to that box. The rule base class supplies the system and table
 * choices, the entry list and the ok, new and delete buttons, and calls fieldsRead and entryLines
 * when a table's fields or entries are read. Clicking an entry parses its line back into the two
 * controls. Saving goes through the rules and rereads the entries only when report accepts the
 * outcome.
 */
#include "devplatform/dialogs/FormulaDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace kesto {
namespace {

// Sets the order of the piece menus, which follow the field menu. pieceMenu depends on pieceMenus_
// being appended in this same order.
constexpr FormulaMenu pieceMenuOrder[] = {FormulaMenu::Operators, FormulaMenu::Parentheses,
                                          FormulaMenu::Digits, FormulaMenu::Functions};

} // namespace

FormulaDialog::FormulaDialog(Database& db, QWidget* parent)
    : RuleDialog(db, QStringLiteral("计算公式设置"), parent)
    , result_(new QComboBox(this))
    , expression_(new QLineEdit(this))
    , menuBar_(new QMenuBar(this))
{
    fieldMenu_ = menuBar_->addMenu(QStringLiteral("插入字段"));
    for (FormulaMenu m : pieceMenuOrder) {
        QMenu* menu = menuBar_->addMenu(Rules::formulaMenuCaption(m));
        for (const FormulaPiece& piece : Rules::formulaPieces(m)) {
            // Copied so that each action's lambda holds its own text rather than referring to the
            // loop variable.
            const QString text = piece.text;
            menu->addAction(piece.caption, this, [this, text] { append(text); });
        }
        pieceMenus_.append(menu);
    }

    result_->setMinimumContentsLength(10);
    result_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    expression_->setMinimumWidth(260);
    auto* resultLabel = new QLabel(QStringLiteral("结果字段"), this);
    resultLabel->setBuddy(result_);
    auto* expressionLabel = new QLabel(QStringLiteral("表达式"), this);
    expressionLabel->setBuddy(expression_);

    auto* controls = new QGridLayout;
    controls->addWidget(resultLabel, 0, 0);
    controls->addWidget(expressionLabel, 0, 2);
    controls->addWidget(result_, 1, 0);
    controls->addWidget(new QLabel(QStringLiteral("="), this), 1, 1);
    controls->addWidget(expression_, 1, 2);
    // The expression box takes what the window's width leaves.
    controls->setColumnStretch(2, 1);
    finishLayout(controls);
    layout()->setMenuBar(menuBar_);

    // Any change of result field empties the expression, so an expression is never left paired
    // with another field.
    connect(result_, &QComboBox::currentIndexChanged, expression_, &QLineEdit::clear);
    connect(entryList(), &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { takeLine(item->text()); });

    onClick(okButton(), [this] {
        if (report(rules().setFormula(chosenSystem(), chosenTable(), chosen(result_), expression_->text())))
            readEntries();
    });
    onClick(newEntryButton(), [this] { expression_->clear(); });
    onClick(deleteButton(), [this] {
        const QString line = selectedLine(entryList());
        if (line.isEmpty())
            return;
        rules().deleteFormula(chosenSystem(), chosenTable(), line);
        readEntries();
    });
}

QMenu* FormulaDialog::pieceMenu(FormulaMenu menu) const
{
    // Searches by position: the i-th menu was built from the i-th entry of pieceMenuOrder. A kind
    // missing from that order gives nullptr.
    for (int i = 0; i < pieceMenus_.size(); ++i)
        if (pieceMenuOrder[i] == menu)
            return pieceMenus_[i];
    return nullptr;
}

void FormulaDialog::takeLine(const QString& line)
{
    const FormulaLine parsed = Rules::parseFormulaLine(line);
    // Choosing the result field clears the box, so the expression comes second.
    result_->setCurrentIndex(result_->findText(parsed.resultField));
    expression_->setText(parsed.expression);
}

void FormulaDialog::fieldsRead(const QList<DictionaryField>& fields)
{
    fill(result_, Rules::resultFieldChoices(fields));
    expression_->clear();
    // The previous table's field actions are dropped before the new table's fields are added.
    fieldMenu_->clear();
    for (const QString& name : Rules::formulaFieldChoices(fields))
        fieldMenu_->addAction(name, this, [this, name] { append(name); });
}

QStringList FormulaDialog::entryLines() const
{
    return rules().formulaLines(chosenSystem(), chosenTable());
}

void FormulaDialog::append(const QString& text)
{
    // Always appends at the end of the text, whatever the cursor position.
    expression_->setText(expression_->text() + text);
}

} // namespace kesto
