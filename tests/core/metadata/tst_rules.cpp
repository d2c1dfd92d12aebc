/*
 * Tests the Rules store for per-system formulas, auto-number settings, repeat prompts and special
 * processing, and the SqlDataTables catalogue, by reading back the INI sections they write.
 * RulesTest points a Rules object at an INI path inside a fresh temporary directory, so every test
 * starts with no file. section() rereads a whole section through ConfigFile, which shows both what
 * was stored and its key order. RulesDb runs the database-backed cases on each backend after
 * creating the system tables, and keeps its INI in the test database folder.
 */
#include "core/config/ConfigFile.h"
#include "core/metadata/FieldDictionary.h"
#include "core/metadata/Rules.h"
#include "core/metadata/SqlDataTables.h"
#include "core/setup/SystemSchema.h"
#include "support/TestDatabases.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kesto {
namespace {

// The system name that prefixes formula and special section names, e.g. S + "工资Formula"; other
// systems must not see these entries.
const QString S = QStringLiteral("工资系统");

class RulesTest : public ::testing::Test {
protected:
    // Only builds the path; the file appears once a setter writes, which lets
    // FormulaChecksAndLineParsing show that refused input leaves no file behind.
    QString iniPath() const { return dir_.path() + QStringLiteral("/sys.ini"); }
    IniEntries section(const QString& name) const { return ConfigFile(iniPath()).readSectionValues(name); }

    // Declared before rules_ so it is constructed first; rules_ calls iniPath() in its initialiser
    // and needs a live temporary directory.
    QTemporaryDir dir_;
    Rules rules_{iniPath()};
};

TEST_F(RulesTest, FormulaReplacedInPlaceKeepsItsPlace)
{
    const Outcome first = rules_.setFormula(S, "工资", "应发", "基本+奖金");
    EXPECT_TRUE(first.ok);
    // Message and caption carry their trailing blanks as part of the text, so they are compared
    // exactly.
    EXPECT_EQ(first.message, QStringLiteral("设置完成！  "));
    EXPECT_EQ(first.caption, QStringLiteral("设置完成  "));
    ASSERT_TRUE(rules_.setFormula(S, "工资", "实发", "应发-扣款"));
    // Rewriting an existing key keeps its position, so 应发 stays ahead of 实发 even though it was
    // written last.
    ASSERT_TRUE(rules_.setFormula(S, "工资", "应发", "基本+奖金+津贴"));

    EXPECT_EQ(section(S + "工资Formula"),
              (IniEntries{{"应发", "基本+奖金+津贴"}, {"实发", "应发-扣款"}}));
    // formulaLines joins each key and value with "=" in section order.
    EXPECT_EQ(rules_.formulaLines(S, "工资"), (QStringList{"应发=基本+奖金+津贴", "实发=应发-扣款"}));
    EXPECT_EQ(rules_.formula(S, "工资", "实发"), QStringLiteral("应发-扣款"));
    // Formulas are per system.
    EXPECT_TRUE(rules_.formulas("其他", "工资").isEmpty());

    // An empty line matches no formula, so both entries remain; a delete needs the whole
    // "field=expression" line, as the next call shows.
    rules_.deleteFormula(S, "工资", "");
    EXPECT_EQ(rules_.formulas(S, "工资").size(), 2);
    rules_.deleteFormula(S, "工资", "应发=基本+奖金+津贴");
    EXPECT_EQ(rules_.formulas(S, "工资"), (QList<FormulaLine>{{"实发", "应发-扣款"}}));
}

TEST_F(RulesTest, FormulaChecksAndLineParsing)
{
    // An empty field is reported before an empty expression (the second row has both empty and
    // gets the field message), and an expression of only blanks and CR LF counts as empty.
    const struct {
        const char* field;
        const char* expression;
        const char* message;
        const char* caption;
    } refused[] = {
        {"", "a+b", "没有设置结果字段！  ", "没有设置结果字段  "},
        {"", "", "没有设置结果字段！  ", "没有设置结果字段  "},
        {"实发", "", "沒有設置公式！  ", "沒有設置公式  "},
        {"实发", " \r\n ", "沒有設置公式！  ", "沒有設置公式  "},
    };
    for (const auto& c : refused) {
        const Outcome o = rules_.setFormula(S, "工资", QString::fromUtf8(c.field), QString::fromUtf8(c.expression));
        EXPECT_FALSE(o.ok) << c.message;
        EXPECT_EQ(o.message, QString::fromUtf8(c.message));
        EXPECT_EQ(o.caption, QString::fromUtf8(c.caption));
    }
    // None of the refused calls created the INI file.
    EXPECT_FALSE(ConfigFile(iniPath()).exists());

    // A typed line break would end the stored value; it becomes a blank.
    ASSERT_TRUE(rules_.setFormula(S, "工资", "实发", "应发\r\n-扣款"));
    // The CR LF pair becomes a single blank: "应发\r\n-扣款" reads back as "应发 -扣款".
    EXPECT_EQ(rules_.formula(S, "工资", "实发"), QStringLiteral("应发 -扣款"));

    // The expression is everything after the first "=".
    EXPECT_EQ(Rules::parseFormulaLine("标志=IIF(a=b,1,0)"), (FormulaLine{"标志", "IIF(a=b,1,0)"}));
}

TEST(FormulaPieces, MenusListTheirInsertedTexts)
{
    const struct {
        const char* caption;
        const char* text;
    } functions[] = {
        {"绝对值", "ABS(x)"}, {"指数", "EXP(x)"},       {"化整数", "FLOOR(x)"},
        {"自然对数", "LOG(x)"}, {"平方根", "POWER(SQRT)"}, {"n次方", "POWER(x,y)"},
    };
    // Each menu returns its pieces in a fixed order, each with a caption shown to the user and the
    // text inserted into the expression.
    const QList<FormulaPiece> f = Rules::formulaPieces(FormulaMenu::Functions);
    ASSERT_EQ(f.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(f[i].caption, QString::fromUtf8(functions[i].caption));
        EXPECT_EQ(f[i].text, QString::fromUtf8(functions[i].text));
    }
    QStringList texts;
    for (FormulaMenu m : {FormulaMenu::Operators, FormulaMenu::Parentheses, FormulaMenu::Digits})
        for (const FormulaPiece& p : Rules::formulaPieces(m))
            texts.append(p.text);
    // Joining operators, parentheses and digits in menu order gives one string, which checks both
    // the texts and their order.
    EXPECT_EQ(texts.join(QString()), QStringLiteral("+-*/()0123456789"));
    EXPECT_EQ(Rules::formulaMenuCaption(FormulaMenu::Functions), QStringLiteral("插入函数"));
}

TEST_F(RulesTest, AutoNumbersStoreAllKeysAndApplyTheFirst)
{
    // The stored value is prefix + "+" + style; an empty prefix stores the style alone, as the
    // section check below shows.
    EXPECT_TRUE(rules_.setAutoNumber("合同", "合同号", "HT", "年月连续编号"));
    EXPECT_TRUE(rules_.setAutoNumber("合同", "档案号", "", "连续编号"));
    // A prefix with "+" is refused: it would be read back split at its first "+".
    const Outcome plus = rules_.setAutoNumber("合同", "批号", "A+B", "年分类编号");
    EXPECT_FALSE(plus.ok);
    EXPECT_EQ(plus.caption, QStringLiteral("警告  "));
    EXPECT_EQ(section("合同AutoID"), (IniEntries{{"合同号", "HT+年月连续编号"}, {"档案号", "连续编号"}}));
    // Such a value written by other means reads as the runtime splits it.
    ConfigFile(iniPath()).writeString("合同AutoID", "批号", "A+B+年分类编号");

    // The applied entry is the first in section order, here 合同号.
    const auto applied = rules_.appliedAutoNumber("合同");
    ASSERT_TRUE(applied);
    EXPECT_EQ(*applied, (AutoNumber{"合同号", "HT", "年月连续编号"}));
    // styleNumber is the 1-based position in numberingStyles(): 年月连续编号 is third, so 3.
    EXPECT_EQ(applied->styleNumber(), 3);

    const QList<AutoNumber> all = rules_.autoNumbers("合同");
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[1], (AutoNumber{"档案号", "", "连续编号"}));
    // Reading splits at the first "+": "A+B+年分类编号" gives prefix "A" and style "B+年分类编号", which
    // matches no style, so styleNumber is 0.
    EXPECT_EQ(all[2], (AutoNumber{"批号", "A", "B+年分类编号"}));
    EXPECT_EQ(all[2].styleNumber(), 0);

    EXPECT_EQ(rules_.autoNumberLines("合同").first(), QStringLiteral("合同号=HT+年月连续编号"));
    rules_.deleteAutoNumber("合同", "合同号=HT+年月连续编号");
    // With the first line deleted, the next entry becomes the applied one.
    EXPECT_EQ(rules_.appliedAutoNumber("合同")->field, QStringLiteral("档案号"));
    // A table with no AutoID section gives an empty optional.
    EXPECT_FALSE(rules_.appliedAutoNumber("其他表"));
}

TEST_F(RulesTest, AutoNumberStylesAndChecks)
{
    const QStringList styles = Rules::numberingStyles();
    EXPECT_EQ(styles, (QStringList{"连续编号", "年连续编号", "年月连续编号", "年月日连续编号",
                                   "年分类编号", "年月分类编号", "年月日分类编号"}));
    // Checks the numbering runs 1 to 7 over the seven styles, in list order.
    for (int i = 0; i < styles.size(); ++i)
        EXPECT_EQ((AutoNumber{"f", "", styles[i]}.styleNumber()), i + 1);

    const Outcome o = rules_.setAutoNumber("合同", "", "HT", "连续编号");
    EXPECT_EQ(o.message, QStringLiteral("没有设置自动编号字段！  "));
    EXPECT_EQ(o.caption, QStringLiteral("提示信息  "));
    // The style is not checked: an empty one is stored as given.
    EXPECT_TRUE(rules_.setAutoNumber("合同", "合同号", "HT", ""));
    EXPECT_EQ(rules_.autoNumbers("合同").first(), (AutoNumber{"合同号", "HT", ""}));
}

TEST_F(RulesTest, RepeatPromptsStoreTheFieldAsKeyAndValue)
{
    // An empty field is refused with a prompt caption rather than a warning.
    const Outcome none = rules_.setRepeatPrompt("客户", "");
    EXPECT_EQ(none.message, QStringLiteral("没有设置重名提示字段！  "));
    EXPECT_EQ(none.caption, QStringLiteral("提示信息  "));

    const Outcome ok = rules_.setRepeatPrompt("客户", "客户名");
    EXPECT_EQ(ok.message, QStringLiteral("设置完成！  "));
    ASSERT_TRUE(rules_.setRepeatPrompt("客户", "电话"));
    ASSERT_TRUE(rules_.setAutoNumber("客户", "客户名", "", "连续编号"));
    // Each prompt is stored with the field as both key and value; AutoID and RepeatName are
    // separate sections, so one field can sit in both.
    EXPECT_EQ(section("客户RepeatName"), (IniEntries{{"客户名", "客户名"}, {"电话", "电话"}}));
    // A field both numbered and prompted is in both sections.
    EXPECT_EQ(rules_.appliedAutoNumber("客户")->field, QStringLiteral("客户名"));

    // Deletion here takes the field name, not a "key=value" line.
    rules_.deleteRepeatPrompt("客户", "客户名");
    EXPECT_EQ(rules_.repeatPromptFields("客户"), QStringList{"电话"});
}

class RulesDb : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        test::DatabaseTest::SetUp();
        // A skipped backend has no usable connection, so table creation must not run.
        if (IsSkipped())
            return;
        createSystemTables(db());
    }
    QString iniPath() const { return folder() + QStringLiteral("sys.ini"); }
    IniEntries section(const QString& name) const { return ConfigFile(iniPath()).readSectionValues(name); }
};

TEST_P(RulesDb, DictionaryGivesTheFieldChoices)
{
    // Listed in the dictionary's stored order (RuleDialogsListFieldsInStoredOrder shows
    // the order after rows were moved).
    FieldDictionary dict(db());
    ASSERT_TRUE(dict.createDictionary(QStringLiteral("pay")).ok);
    const struct {
        const char* name;
        const char* dtype;
        const char* ctype;
    } rows[] = {
        {"code", "字符型", "普通型"},
        {"base", "实数型", "计算型"},
        {"net", "实数型", "结果型"},
        {"memo", "备注型", "普通型"},
    };
    QList<FieldEntry> entries;
    for (const auto& r : rows) {
        // The index passed to newEntry gives the entries IDs in row order, 0 to 3.
        FieldEntry e = FieldEntry::newEntry(int(entries.size()));
        e.FName = QString::fromUtf8(r.name);
        e.DType = QString::fromUtf8(r.dtype);
        e.CType = QString::fromUtf8(r.ctype);
        entries.append(e);
    }
    dict.writeEntries(QStringLiteral("pay"), entries);
    const QList<DictionaryField> fields = Rules::dictionaryFields(db(), "pay");
    ASSERT_EQ(fields.size(), 4);
    EXPECT_EQ(fields.first(), (DictionaryField{"code", "字符型", "普通型"}));
    // From these rows: 结果型 gives the result choices (net), 计算型 and 结果型 the formula choices (base,
    // net), and only the 字符型 field is numberable; memo is 普通型 but 备注型, so it is left out.
    EXPECT_EQ(Rules::resultFieldChoices(fields), QStringList{"net"});
    EXPECT_EQ(Rules::formulaFieldChoices(fields), (QStringList{"base", "net"}));
    EXPECT_EQ(Rules::numberableFieldChoices(fields), QStringList{"code"});
    EXPECT_EQ(Rules::promptFieldChoices(fields), (QStringList{"code", "base", "net", "memo"}));
    // An unknown table gives an empty list rather than a failure.
    EXPECT_TRUE(Rules::dictionaryFields(db(), "nosuch").isEmpty());
}

TEST_P(RulesDb, SqlDataTableWriteListsItInTheCatalogue)
{
    SqlDataTables tables(db(), iniPath());
    const struct {
        bool enterable;
        const char* value;
        bool hasSource;
    } cases[] = {{true, "True", false}, {false, "False", true}};
    for (const auto& c : cases) {
        const QString name = c.enterable ? QStringLiteral("在职视图") : QStringLiteral("离职视图");
        const SqlDataTable record{S, name, "员工", c.enterable, "SELECT * FROM 员工 WHERE 状态='在职'"};
        ASSERT_TRUE(tables.write(record)) << name.toStdString();
        EXPECT_EQ(ConfigFile(iniPath()).readString("SysName", S), name);
        EXPECT_EQ(ConfigFile(iniPath()).readString(S + "Table", name), QString::fromUtf8(c.value));
        EXPECT_EQ(ConfigFile(iniPath()).keyExists("SourceTable", name), c.hasSource);
    }
    EXPECT_EQ(section("SourceTable"), (IniEntries{{"离职视图", "员工"}}));
    // The quote inside the SQL text survives as data.
    const QList<SqlDataTable> stored = tables.records();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0], (SqlDataTable{S, "在职视图", "员工", true, "SELECT * FROM 员工 WHERE 状态='在职'"}));
    EXPECT_FALSE(stored[1].enterable);

    // Editing replaces the record; becoming enterable drops the old source entry.
    SqlDataTable edited = stored[1];
    edited.enterable = true;
    // Passing the old record makes this a replacement, so the count stays at 2.
    ASSERT_TRUE(tables.write(edited, stored[1]));
    EXPECT_EQ(tables.records().size(), 2);
    EXPECT_TRUE(section("SourceTable").isEmpty());
    EXPECT_EQ(ConfigFile(iniPath()).readString(S + "Table", "离职视图"), QStringLiteral("True"));

    tables.remove(edited);
    EXPECT_EQ(tables.records().size(), 1);

    EXPECT_FALSE(tables.write({S, "", "员工", false, "x"}).ok);
    // An empty name and a name containing "=" are both refused and leave the catalogue unchanged.
    EXPECT_FALSE(tables.write({S, "a=b", "员工", false, "x"}).ok);
    EXPECT_EQ(tables.records().size(), 1);
    // The source-table choice is only offered for tables that cannot be entered into.
    EXPECT_TRUE(SqlDataTables::sourceChoiceEnabled(false));
    EXPECT_FALSE(SqlDataTables::sourceChoiceEnabled(true));
}

TEST_P(RulesDb, SpecialProcessingKeepsRecordAndMenuEntry)
{
    Rules rules(iniPath());
    const SpecialProcessing p{"月结", S, "工资", true, "@月份", "UPDATE 工资 SET 结转=1"};
    // One write stores both a database record and a menu entry mapping the name to its table in
    // the S + "Special" section.
    ASSERT_TRUE(rules.writeSpecial(db(), p));
    EXPECT_EQ(section(S + "Special"), (IniEntries{{"月结", "工资"}}));
    EXPECT_EQ(Rules::specialRecords(db()), QList<SpecialProcessing>{p});

    SpecialProcessing renamed = p;
    renamed.name = "年结";
    // With the old record given, the rename replaces both the menu entry and the database record.
    ASSERT_TRUE(rules.writeSpecial(db(), renamed, p));
    EXPECT_EQ(rules.specialNames(S), QStringList{"年结"});
    EXPECT_EQ(Rules::specialRecords(db()), QList<SpecialProcessing>{renamed});

    // Deleting by system and name removes both parts.
    rules.deleteSpecial(db(), S, "年结");
    EXPECT_TRUE(rules.specialNames(S).isEmpty());
    EXPECT_TRUE(Rules::specialRecords(db()).isEmpty());
}

// Instantiates the parameterised tests once for each backend.
KESTO_ON_EVERY_BACKEND(RulesDb);

} // namespace
} // namespace kesto
