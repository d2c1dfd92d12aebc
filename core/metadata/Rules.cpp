/*
 * Reads and writes the field rules kept in the data-folder configuration file, each kind under
 * sections whose names are built by plain concatenation. Formulas are stored as result field =
 * expression, automatic numbers as field = prefix+style, and duplicate-value prompts as field =
 * field. Special processing is kept in two places: rows of the database table `Special` and a menu
 * section of the file. The field-choice lists filter the dictionary rows that dictionaryFields
 * reads. Commands check their input in order and return the first failing Outcome before anything
 * is written, and the list deletes do nothing when the selected line is empty.
 */
#include "core/metadata/Rules.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/metadata/FieldDictionary.h"
#include "core/metadata/NameRules.h"
#include "core/metadata/RelationLists.h"
#include "core/metadata/RelationSections.h"

#include <QSqlQuery>
#include <QVariant>
#include <utility>

namespace kesto {

namespace RuleSections {
// No separator is inserted, so system "S" and table "T" give the section "STFormula".
QString formula(const QString& system, const QString& table)
{
    return system + table + QLatin1String("Formula");
}
QString autoId(const QString& table)
{
    return table + QLatin1String("AutoID");
}
QString repeatName(const QString& table)
{
    return table + QLatin1String("RepeatName");
}
QString special(const QString& system)
{
    return system + QLatin1String("Special");
}
} // namespace RuleSections

namespace {

// Joins the prefix and the style of an automatic number; parseAutoNumber splits at its first
// occurrence, which is why setAutoNumber refuses it inside a prefix.
const QChar kPrefixSeparator = QLatin1Char('+');

Outcome done()
{
    return Outcome::success(QStringLiteral("设置完成！  "), QStringLiteral("设置完成  "));
}

// Checks system, then table, then field; the first failing Outcome is returned. The
// automatic-number and prompt commands pass an empty system here.
Outcome checkNames(const QString& system, const QString& table, const QString& field)
{
    if (Outcome o = checkStorableName(system, QStringLiteral("信息系统名")); !o)
        return o;
    if (Outcome o = checkStorableName(table, QStringLiteral("表名")); !o)
        return o;
    return checkStorableName(field, QStringLiteral("字段名"));
}

// Keeps the order of `fields`, so the choices appear in dictionary order.
QStringList namesWhere(const QList<DictionaryField>& fields,
                       const std::function<bool(const DictionaryField&)>& keep)
{
    QStringList names;
    for (const DictionaryField& f : fields) {
        if (keep(f))
            names.append(f.name);
    }
    return names;
}

} // namespace

Rules::Rules(QString configPath) : file_(std::move(configPath)) {}

// --- dictionary ----------------------------------------------------------------------

QList<DictionaryField> Rules::dictionaryFields(Database& db, const QString& table)
{
    QList<DictionaryField> fields;
    FieldDictionary dict(db);
    // An empty table name or a table without a dictionary gives an empty list, and no entries are
    // read.
    if (table.isEmpty() || !dict.dictionaryExists(table))
        return fields;
    try {
        // In stored order, as the dictionary lists them: after rows were moved without
        // renumbering, IDs no longer follow that order.
        for (const FieldEntry& e : dict.entries(table))
            fields.append({e.FName, e.DType, e.CType});
    } catch (const Error&) {
        // A dictionary that cannot be read leaves the field lists empty, without a message.
        fields.clear();
    }
    return fields;
}

QStringList Rules::resultFieldChoices(const QList<DictionaryField>& fields)
{
    // Exact comparison with the CType text; surrounding blanks or other spellings do not match.
    return namesWhere(fields, [](const DictionaryField& f) { return f.ctype == QStringLiteral("结果型"); });
}

QStringList Rules::formulaFieldChoices(const QList<DictionaryField>& fields)
{
    return namesWhere(fields, [](const DictionaryField& f) {
        return f.ctype == QStringLiteral("计算型") || f.ctype == QStringLiteral("结果型");
    });
}

QStringList Rules::numberableFieldChoices(const QList<DictionaryField>& fields)
{
    return namesWhere(fields, [](const DictionaryField& f) { return f.dtype == QStringLiteral("字符型"); });
}

QStringList Rules::promptFieldChoices(const QList<DictionaryField>& fields)
{
    // Every dictionary field may carry a duplicate-value prompt.
    return namesWhere(fields, [](const DictionaryField&) { return true; });
}

// --- formulas ------------------------------------------------------------------------

QString Rules::formulaMenuCaption(FormulaMenu menu)
{
    switch (menu) {
    case FormulaMenu::Operators: return QStringLiteral("插入运算符");
    case FormulaMenu::Parentheses: return QStringLiteral("插入括号");
    case FormulaMenu::Digits: return QStringLiteral("插入数字");
    case FormulaMenu::Functions: return QStringLiteral("插入函数");
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

const QList<FormulaPiece>& Rules::formulaPieces()
{
    // Built once, on the first call, as a function-local static; the returned reference stays
    // valid for the rest of the program.
    static const QList<FormulaPiece> pieces = [] {
        QList<FormulaPiece> p{
            {FormulaMenu::Operators, QStringLiteral(" + "), QStringLiteral("+")},
            {FormulaMenu::Operators, QStringLiteral(" -"), QStringLiteral("-")},
            {FormulaMenu::Operators, QStringLiteral(" *"), QStringLiteral("*")},
            {FormulaMenu::Operators, QStringLiteral(" /"), QStringLiteral("/")},
            {FormulaMenu::Parentheses, QStringLiteral("("), QStringLiteral("(")},
            {FormulaMenu::Parentheses, QStringLiteral(")"), QStringLiteral(")")},
        };
        // The digits follow the operators and parentheses, so the Digits menu lists 0 to 9 in
        // ascending order.
        for (int digit = 0; digit <= 9; ++digit)
            p.append({FormulaMenu::Digits, QString::number(digit), QString::number(digit)});
        p.append({FormulaMenu::Functions, QStringLiteral("绝对值"), QStringLiteral("ABS(x)")});
        p.append({FormulaMenu::Functions, QStringLiteral("指数"), QStringLiteral("EXP(x)")});
        p.append({FormulaMenu::Functions, QStringLiteral("化整数"), QStringLiteral("FLOOR(x)")});
        p.append({FormulaMenu::Functions, QStringLiteral("自然对数"), QStringLiteral("LOG(x)")});
        p.append({FormulaMenu::Functions, QStringLiteral("平方根"), QStringLiteral("POWER(SQRT)")});
        p.append({FormulaMenu::Functions, QStringLiteral("n次方"), QStringLiteral("POWER(x,y)")});
        return p;
    }();
    return pieces;
}

// Filters the full list and keeps its order, so each menu shows its pieces as they were built.
QList<FormulaPiece> Rules::formulaPieces(FormulaMenu menu)
{
    QList<FormulaPiece> result;
    for (const FormulaPiece& p : formulaPieces()) {
        if (p.menu == menu)
            result.append(p);
    }
    return result;
}

FormulaLine Rules::parseFormulaLine(const QString& line)
{
    // The split happens at the first "=", so an expression that itself contains "=" stays whole in
    // the expression part.
    return {RelationLists::keyOfLine(line), RelationLists::valueOfLine(line)};
}

Outcome Rules::setFormula(const QString& system, const QString& table, const QString& resultField,
                          const QString& expression)
{
    // The result field is checked before the expression, so a dialog with neither reports the
    // missing result field.
    if (resultField.isEmpty())
        return Outcome::failure(QStringLiteral("没有设置结果字段！  "), QStringLiteral("没有设置结果字段  "));
    // A line break would end the INI value; in SQL it is a blank like any other.
    QString stored = expression;
    // "\r\n" is replaced before the single characters, so a Windows line break becomes one blank
    // and not two: "a\r\nb" becomes "a b".
    stored.replace(QLatin1String("\r\n"), QLatin1String(" "));
    stored.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // An expression made only of blanks and line breaks counts as missing.
    if (stored.trimmed().isEmpty())
        return Outcome::failure(QStringLiteral("沒有設置公式！  "), QStringLiteral("沒有設置公式  "));
    if (Outcome o = checkNames(system, table, resultField); !o)
        return o;
    // The key is the result field, so each result field of a table holds at most one formula; the
    // stored value is trimmed.
    file_.writeString(RuleSections::formula(system, table), resultField, stored.trimmed());
    return done();
}

void Rules::deleteFormula(const QString& system, const QString& table, const QString& selectedLine)
{
    // The key is the part of the list line before its first "=".
    if (!selectedLine.isEmpty())
        file_.deleteKey(RuleSections::formula(system, table), RelationLists::keyOfLine(selectedLine));
}

QStringList Rules::formulaLines(const QString& system, const QString& table) const
{
    return RelationLists::entryLines(file_.readSectionValues(RuleSections::formula(system, table)));
}

QList<FormulaLine> Rules::formulas(const QString& system, const QString& table) const
{
    QList<FormulaLine> list;
    // Section order, with keys and values passed through unchanged and not parsed.
    for (const IniEntry& e : file_.readSectionValues(RuleSections::formula(system, table)))
        list.append({e.key, e.value});
    return list;
}

std::optional<QString> Rules::formula(const QString& system, const QString& table,
                                      const QString& resultField) const
{
    // Looks the result field up directly as a key of the section, without listing the section.
    return file_.document().value(RuleSections::formula(system, table), resultField);
}

// --- automatic numbers ---------------------------------------------------------------

const QStringList& Rules::numberingStyles()
{
    // This order defines the style numbers: the first entry is 1 and the seventh is 7.
    static const QStringList styles{
        QStringLiteral("连续编号"),     QStringLiteral("年连续编号"),     QStringLiteral("年月连续编号"),
        QStringLiteral("年月日连续编号"), QStringLiteral("年分类编号"),     QStringLiteral("年月分类编号"),
        QStringLiteral("年月日分类编号"),
    };
    return styles;
}

int AutoNumber::styleNumber() const
{
    // indexOf returns -1 for an unknown style, so the result is 0; the first style gives 0 + 1 =
    // 1.
    return int(Rules::numberingStyles().indexOf(style)) + 1;
}

QString Rules::autoNumberValue(const QString& prefix, const QString& style)
{
    // For prefix "AB" and style S the value is "AB+S". An empty prefix stores S alone, which
    // parseAutoNumber reads back with an empty prefix.
    return prefix.isEmpty() ? style : prefix + kPrefixSeparator + style;
}

AutoNumber Rules::parseAutoNumber(const QString& field, const QString& value)
{
    // Only the first "+" splits: "AB+x+y" gives prefix "AB" and style "x+y".
    const qsizetype at = value.indexOf(kPrefixSeparator);
    if (at < 0)
        return {field, {}, value};
    return {field, value.left(at), value.mid(at + 1)};
}

Outcome Rules::setAutoNumber(const QString& table, const QString& field, const QString& prefix,
                             const QString& style)
{
    // Without a table there is no field list to choose from.
    if (table.isEmpty() || field.isEmpty())
        return Outcome::failure(QStringLiteral("没有设置自动编号字段！  "), QStringLiteral("提示信息  "));
    // Automatic numbers belong to a table alone, so there is no system name to check.
    if (Outcome o = checkNames({}, table, field); !o)
        return o;
    // The stored value is split at its first "+": a "+" inside the prefix would hand the
    // rest of the prefix to the runtime as the style, and a line break would end the value.
    if (prefix.contains(kPrefixSeparator))
        return Outcome::failure(QStringLiteral("自动编号前缀不能含有“+”！  "), QStringLiteral("警告  "));
    // The line-break check runs on the joined value, so it covers the style as well as the prefix.
    const QString value = autoNumberValue(prefix, style);
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        return Outcome::failure(QStringLiteral("自动编号前缀不能含有换行！  "), QStringLiteral("警告  "));
    // Several fields of one table may be stored, but appliedAutoNumber uses only the first key of
    // the section.
    file_.writeString(RuleSections::autoId(table), field, value);
    return done();
}

void Rules::deleteAutoNumber(const QString& table, const QString& selectedLine)
{
    if (!selectedLine.isEmpty())
        file_.deleteKey(RuleSections::autoId(table), RelationLists::keyOfLine(selectedLine));
}

QStringList Rules::autoNumberLines(const QString& table) const
{
    return RelationLists::entryLines(file_.readSectionValues(RuleSections::autoId(table)));
}

QList<AutoNumber> Rules::autoNumbers(const QString& table) const
{
    QList<AutoNumber> list;
    for (const IniEntry& e : file_.readSectionValues(RuleSections::autoId(table)))
        list.append(parseAutoNumber(e.key, e.value));
    return list;
}

std::optional<AutoNumber> Rules::appliedAutoNumber(const QString& table) const
{
    // The first entry in section order is the one that applies; the entries after it are listed
    // but not used.
    const IniEntries entries = file_.readSectionValues(RuleSections::autoId(table));
    if (entries.isEmpty())
        return std::nullopt;
    return parseAutoNumber(entries.first().key, entries.first().value);
}

// --- duplicate-value prompts ---------------------------------------------------------

Outcome Rules::setRepeatPrompt(const QString& table, const QString& field)
{
    if (table.isEmpty() || field.isEmpty())
        return Outcome::failure(QStringLiteral("没有设置重名提示字段！  "), QStringLiteral("提示信息  "));
    if (Outcome o = checkNames({}, table, field); !o)
        return o;
    // The field name is both key and value; only the key is read back, as a name of the section.
    file_.writeString(RuleSections::repeatName(table), field, field);
    return done();
}

void Rules::deleteRepeatPrompt(const QString& table, const QString& selectedKey)
{
    // Unlike the other deletes, this one takes the bare key and not a "key=value" line.
    if (!selectedKey.isEmpty())
        file_.deleteKey(RuleSections::repeatName(table), selectedKey);
}

QStringList Rules::repeatPromptFields(const QString& table) const
{
    // The names of the section, one per prompted field.
    return file_.readSection(RuleSections::repeatName(table));
}

// --- special processing --------------------------------------------------------------

QStringList Rules::specialNames(const QString& system) const
{
    return file_.readSection(RuleSections::special(system));
}

QList<SpecialProcessing> Rules::specialRecords(Database& db)
{
    // Table and column names are quoted through the database's dialect.
    const Dialect& d = db.dialect();
    QList<SpecialProcessing> list;
    QSqlQuery q = db.query(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM %7")
                               .arg(d.ident(QStringLiteral("FName")), d.ident(QStringLiteral("FSysName")),
                                    d.ident(QStringLiteral("FTableName")), d.ident(QStringLiteral("FInput")),
                                    d.ident(QStringLiteral("FParam")), d.ident(QStringLiteral("FSQLMemo")),
                                    d.ident(QStringLiteral("Special"))));
    // The values are read by position, in the order of the SELECT list; FInput is converted to
    // bool.
    while (q.next()) {
        list.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toBool(), q.value(4).toString(), q.value(5).toString()});
    }
    return list;
}

Outcome Rules::writeSpecial(Database& db, const SpecialProcessing& record,
                            const std::optional<SpecialProcessing>& original)
{
    // All checks come before any database work, so a refused record changes neither the table nor
    // the file.
    if (record.system.isEmpty())
        return Outcome::failure(QStringLiteral("没有选择信息系统！  "), QStringLiteral("提示信息  "));
    if (record.name.isEmpty())
        return Outcome::failure(QStringLiteral("没有设置处理名称！  "), QStringLiteral("提示信息  "));
    if (Outcome o = checkStorableName(record.system, QStringLiteral("信息系统名")); !o)
        return o;
    if (Outcome o = checkStorableName(record.name, QStringLiteral("处理名称")); !o)
        return o;
    if (Outcome o = checkStorableName(record.table, QStringLiteral("表名")); !o)
        return o;

    const Dialect& d = db.dialect();
    const QString table = d.ident(QStringLiteral("Special"));
    {
        // Commit is reached only when both the delete and the insert have returned.
        Transaction t(db);
        // The row is found by the original system and name, so an edit that renames the processing
        // replaces its old row and does not leave it behind.
        if (original) {
            QSqlQuery del = db.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                                           .arg(table, d.ident(QStringLiteral("FSysName")),
                                                d.ident(QStringLiteral("FName"))));
            del.addBindValue(original->system);
            del.addBindValue(original->name);
            Database::run(del);
        }
        // Inserting after the delete lets an edit that keeps the same system and name rewrite its
        // row.
        db.insertRow(QStringLiteral("Special"),
                     {QStringLiteral("FName"), QStringLiteral("FSysName"), QStringLiteral("FTableName"),
                      QStringLiteral("FInput"), QStringLiteral("FParam"), QStringLiteral("FSQLMemo")},
                     {record.name, record.system, record.table, record.input, record.param, record.sql});
        t.commit();
    }
    // The file changes only after the commit; if a database step throws, the function leaves
    // before the menu entry is touched.
    file_.update([&](IniDocument& doc) {
        // The old menu entry is removed only when its section or key changes; otherwise setValue
        // writes to the same key.
        if (original && (original->system != record.system || original->name != record.name))
            doc.removeKey(RuleSections::special(original->system), original->name);
        doc.setValue(RuleSections::special(record.system), record.name, record.table);
    });
    // An empty success: this command sets no message of its own.
    return Outcome::success();
}

void Rules::deleteSpecial(Database& db, const QString& system, const QString& name)
{
    const Dialect& d = db.dialect();
    // There is no empty-name check here: the row that matches both system and name is deleted, and
    // then its menu entry.
    QSqlQuery del = db.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                                   .arg(d.ident(QStringLiteral("Special")), d.ident(QStringLiteral("FSysName")),
                                        d.ident(QStringLiteral("FName"))));
    del.addBindValue(system);
    del.addBindValue(name);
    Database::run(del);
    file_.deleteKey(RuleSections::special(system), name);
}

} // namespace kesto
