#pragma once

#include "core/config/ConfigFile.h"
#include "core/metadata/Outcome.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kesto {

class Database;

namespace RuleSections {
QString formula(const QString& system, const QString& table);  // <system><table>Formula
QString autoId(const QString& table);                          // <table>AutoID
QString repeatName(const QString& table);                      // <table>RepeatName
QString special(const QString& system);                        // <system>Special
} // namespace RuleSections

// One row of a table's field dictionary, as far as the rule dialogs need it.
struct DictionaryField {
    QString name;  // FName
    QString dtype; // DType
    QString ctype; // CType
    bool operator==(const DictionaryField&) const = default;
};

// The pieces the formula dialog's menus append to the expression.
enum class FormulaMenu { Operators, Parentheses, Digits, Functions };
struct FormulaPiece {
    FormulaMenu menu;
    QString caption; // menu text
    QString text;    // what is appended, without blanks
};

struct FormulaLine {
    QString resultField;
    QString expression;
    bool operator==(const FormulaLine&) const = default;
};

struct AutoNumber {
    QString field;
    QString prefix;
    QString style;
    // 1..7 in the order of numberingStyles(); 0 for a style not in the list.
    int styleNumber() const;
    bool operator==(const AutoNumber&) const = default;
};

// A special-processing definition: a record of the table `Special` and its menu entry
// [<system>Special] name = table.
struct SpecialProcessing {
    QString name;     // FName
    QString system;   // FSysName
    QString table;    // FTableName
    bool input = false; // FInput
    QString param;    // FParam
    QString sql;      // FSQLMemo
    bool operator==(const SpecialProcessing&) const = default;
};

// The field rules of the data-folder configuration file: formulas, automatic numbers,
// duplicate-value prompts, and special processing. Commands return the dialog's message
// and caption; the lists are the lines the dialogs show.
class Rules {
public:
    explicit Rules(QString configPath);

    // --- field lists from the dictionary T + "b" (empty when it cannot be read) ---
    static QList<DictionaryField> dictionaryFields(Database& db, const QString& table);
    static QStringList resultFieldChoices(const QList<DictionaryField>& fields);   // "结果型"
    static QStringList formulaFieldChoices(const QList<DictionaryField>& fields);  // "计算型", "结果型"
    static QStringList numberableFieldChoices(const QList<DictionaryField>& fields); // "字符型"
    static QStringList promptFieldChoices(const QList<DictionaryField>& fields);    // all

    // --- formulas ---
    static QString formulaMenuCaption(FormulaMenu menu);
    static const QList<FormulaPiece>& formulaPieces();
    static QList<FormulaPiece> formulaPieces(FormulaMenu menu);
    // A clicked list line: result field before the first "=", expression after it.
    static FormulaLine parseFormulaLine(const QString& line);

    // "确定": writes (or replaces in place) the formula of the result field.
    Outcome setFormula(const QString& system, const QString& table, const QString& resultField,
                       const QString& expression);
    void deleteFormula(const QString& system, const QString& table, const QString& selectedLine);
    QStringList formulaLines(const QString& system, const QString& table) const;
    QList<FormulaLine> formulas(const QString& system, const QString& table) const;
    std::optional<QString> formula(const QString& system, const QString& table,
                                   const QString& resultField) const;

    // --- automatic numbers ---
    static const QStringList& numberingStyles();
    // prefix + "+" + style, or the style alone when the prefix is empty.
    static QString autoNumberValue(const QString& prefix, const QString& style);
    // Split at the first "+"; no "+" means a style without prefix.
    static AutoNumber parseAutoNumber(const QString& field, const QString& value);

    // A prefix containing "+" or a line break is refused: it could not be read back.
    Outcome setAutoNumber(const QString& table, const QString& field, const QString& prefix,
                          const QString& style);
    void deleteAutoNumber(const QString& table, const QString& selectedLine);
    QStringList autoNumberLines(const QString& table) const;
    QList<AutoNumber> autoNumbers(const QString& table) const;
    // The only entry the runtime applies: the first key of the section.
    std::optional<AutoNumber> appliedAutoNumber(const QString& table) const;

    // --- duplicate-value prompts ---
    Outcome setRepeatPrompt(const QString& table, const QString& field);
    void deleteRepeatPrompt(const QString& table, const QString& selectedKey);
    QStringList repeatPromptFields(const QString& table) const;

    // --- special processing ---
    // The names of the processings of a system, in menu order.
    QStringList specialNames(const QString& system) const;
    static QList<SpecialProcessing> specialRecords(Database& db);
    // Adds the record, or replaces `original` (the record as it was read), and writes
    // its menu entry.
    Outcome writeSpecial(Database& db, const SpecialProcessing& record,
                         const std::optional<SpecialProcessing>& original = std::nullopt);
    void deleteSpecial(Database& db, const QString& system, const QString& name);

private:
    ConfigFile file_;
};

} // namespace kesto
