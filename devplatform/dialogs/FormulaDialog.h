#pragma once

#include "devplatform/dialogs/RuleDialog.h"

class QComboBox;
class QLineEdit;
class QMenu;
class QMenuBar;

namespace kesto {

// "计算公式设置": the expression that fills a result field. The menus append field
// names, operators, parentheses, digits and function templates to the expression box;
// it can also be typed into freely.
class FormulaDialog : public RuleDialog {
    Q_OBJECT
public:
    FormulaDialog(Database& db, QWidget* parent = nullptr);

    QComboBox* resultChoice() const { return result_; }
    QLineEdit* expressionBox() const { return expression_; }
    QMenuBar* menuBar() const { return menuBar_; }
    // "插入字段": the formula fields of the chosen table.
    QMenu* fieldMenu() const { return fieldMenu_; }
    QMenu* pieceMenu(FormulaMenu menu) const;

    // What a click on a line of the entry list does.
    void takeLine(const QString& line);

protected:
    void fieldsRead(const QList<DictionaryField>& fields) override;
    QStringList entryLines() const override;

private:
    void append(const QString& text);

    QComboBox* result_;
    QLineEdit* expression_;
    QMenuBar* menuBar_;
    QMenu* fieldMenu_;
    QList<QMenu*> pieceMenus_;
};

} // namespace kesto
