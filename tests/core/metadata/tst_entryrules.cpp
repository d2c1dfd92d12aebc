/*
 * Tests EntryRules, the validator for field-dictionary rows, and the defaults that
 * FieldEntry::newEntry produces. The single-row suite starts each case from a valid row, breaks
 * one or two properties, and checks that check() reports the message of the first rule that fails.
 * The key suite passes whole lists to checkAll() and checks the failing row index and message. The
 * standalone tests cover four things: how the key counters of one EntryRules object carry across
 * separate check() calls and reset, how checkAll renames display names, the static checkInput, and
 * how choices are joined.
 */
#include "core/metadata/EntryRules.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace kesto;

namespace {

const QString firstKey = QStringLiteral("关键字段必须放在第一个字段位置！  ");
const QString contiguousKeys = QStringLiteral("关键字段位置必须连续放在一起！  ");

// Builds a valid text row whose ID equals id, since newEntry(n) yields ID n + 1. It is named
// "f<id>" and marked as a key or not.
FieldEntry row(int id, bool key = false)
{
    FieldEntry e = FieldEntry::newEntry(id - 1);
    e.FName = QStringLiteral("f%1").arg(id);
    e.FKey = key ? FKeys::yes() : FKeys::no();
    return e;
}

// A single-row case: change breaks a default row, and message is the expected first failure.
struct RowCase {
    const char* name;
    std::function<void(FieldEntry&)> change;
    const char* message; // empty: accepted
};

class SingleRow : public ::testing::TestWithParam<RowCase> {};

// A fresh EntryRules per case keeps the key counters at zero, so only the field rules decide the
// outcome. The caption is only set when the row is refused.
TEST_P(SingleRow, IsCheckedInRuleOrder)
{
    FieldEntry e = row(1);
    GetParam().change(e);
    EntryRules rules;
    const Outcome o = rules.check(e);
    const QString expected = QString::fromUtf8(GetParam().message);
    EXPECT_EQ(o.ok, expected.isEmpty());
    EXPECT_EQ(o.message, expected);
    if (!o.ok) {
        EXPECT_EQ(o.caption, QStringLiteral("警告  "));
    }
}

// Order matters here: a row missing both name and type reports the name. The size rule applies to
// text rows only, so an integer of size 0 passes. A style is required for text and date rows but
// not for memo, picture or file rows. Drop-down styles need choices, while a memo box does not.
const RowCase rowCases[] = {
    {"Defaults", [](FieldEntry&) {}, ""},
    {"NoId", [](FieldEntry& e) { e.ID.reset(); }, "序号不能为空！  "},
    {"NoName", [](FieldEntry& e) { e.FName.clear(); }, "字段名称不能为空！  "},
    {"NoNameNoTypeStopsAtName", [](FieldEntry& e) { e.FName.clear(); e.DType.clear(); }, "字段名称不能为空！  "},
    {"NoType", [](FieldEntry& e) { e.DType.clear(); }, "数据类型不能为空！  "},
    {"TextSizeZero", [](FieldEntry& e) { e.FSize = 0; }, "字符型字段大小不能为空！  "},
    {"TextSizeNegative", [](FieldEntry& e) { e.FSize = -5; }, "字符型字段大小不能为空！  "},
    {"IntegerSizeZero", [](FieldEntry& e) { e.DType = QStringLiteral("整数型"); e.FSize = 0; }, ""},
    {"NoCalculationType", [](FieldEntry& e) { e.CType.clear(); }, "计算类型不能为空！  "},
    {"TextWithoutStyle", [](FieldEntry& e) { e.FStyle.clear(); }, "输入框样式不能为空！  "},
    {"DateWithoutStyle", [](FieldEntry& e) { e.DType = QStringLiteral("日期型"); e.FStyle.clear(); }, "输入框样式不能为空！  "},
    {"MemoWithoutStyle", [](FieldEntry& e) { e.DType = QStringLiteral("备注型"); e.FStyle.clear(); }, ""},
    {"PictureWithoutStyle", [](FieldEntry& e) { e.DType = QStringLiteral("图像型"); e.FStyle.clear(); }, ""},
    {"FileWithoutStyle", [](FieldEntry& e) { e.DType = QStringLiteral("文件型"); e.FStyle.clear(); }, ""},
    {"SingleDropDownWithoutChoices", [](FieldEntry& e) { e.FStyle = FStyles::singleDropDown(); }, "输入框样式为下拉框时下拉框内容不能为空！  "},
    {"MultiDropDownWithoutChoices", [](FieldEntry& e) { e.FStyle = FStyles::multiDropDown(); }, "输入框样式为下拉框时下拉框内容不能为空！  "},
    {"DropDownWithChoices", [](FieldEntry& e) { e.FStyle = FStyles::singleDropDown(); e.setChoices({QStringLiteral("甲"), QStringLiteral("乙")}); }, ""},
    {"MemoBoxWithoutChoices", [](FieldEntry& e) { e.FStyle = FStyles::memoBox(); }, ""},
};

INSTANTIATE_TEST_SUITE_P(Rules, SingleRow, ::testing::ValuesIn(rowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One boolean per row marks the key rows. failedRow is the index of the first refused row, or -1
// when every row passes.
struct KeyCase {
    const char* name;
    std::vector<bool> keys; // per row, in order
    int failedRow;          // -1: all accepted
    const char* message;
};

class KeyPositions : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyPositions, KeyRowsMustOpenTheDictionaryAndFollowEachOther)
{
    QList<FieldEntry> rows;
    for (size_t i = 0; i < GetParam().keys.size(); ++i)
        rows.append(row(int(i) + 1, GetParam().keys[i]));
    EntryRules rules;
    // Starts at -2 so the test also proves that checkAll writes -1 on success rather than leaving
    // the value untouched.
    int failed = -2;
    const Outcome o = rules.checkAll(rows, &failed);
    EXPECT_EQ(failed, GetParam().failedRow);
    EXPECT_EQ(o.message, QString::fromUtf8(GetParam().message));
}

const KeyCase keyCases[] = {
    {"NoKeys", {false, false, false}, -1, ""},
    {"FirstRow", {true, false, false}, -1, ""},
    {"FirstTwoRows", {true, true, false}, -1, ""},
    {"AllRows", {true, true, true}, -1, ""},
    {"SingleKeyAtTwo", {false, true, false}, 1, "关键字段必须放在第一个字段位置！  "},
    {"KeysAtOneAndThree", {true, false, true}, 2, "关键字段位置必须连续放在一起！  "},
    {"KeysAtOneTwoAndFour", {true, true, false, true}, 3, "关键字段位置必须连续放在一起！  "},
};

INSTANTIATE_TEST_SUITE_P(Rules, KeyPositions, ::testing::ValuesIn(keyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// checkAll overwrites FAlias with FName on every passing row, replacing any earlier alias.
TEST(EntryRules, PassingRowTakesItsNameAsDisplayName)
{
    QList<FieldEntry> rows = {row(1), row(2)};
    rows[0].FAlias = QStringLiteral("旧名");
    EntryRules rules;
    ASSERT_TRUE(rules.checkAll(rows).ok);
    EXPECT_EQ(rows[0].FAlias, QStringLiteral("f1"));
    EXPECT_EQ(rows[1].FAlias, QStringLiteral("f2"));
}

// Rows checked one by one (as the designer posts them) share the counters until a key
// message resets them.
TEST(EntryRules, CountersRunAcrossChecksAndResetAfterAKeyMessage)
{
    // Trace: plain counts as row 1, so a key as row 2 gets the first-key message and both counters
    // drop to 0. Two keys then open a new run and pass. After a plain row, a key breaks
    // contiguity, which resets the counters again, so the next key passes as a first row.
    EntryRules rules;
    FieldEntry plain = row(1);
    FieldEntry key = row(2, true);
    ASSERT_TRUE(rules.check(plain).ok);
    EXPECT_EQ(rules.check(key).message, firstKey);
    EXPECT_EQ(rules.rowsChecked(), 0);
    EXPECT_EQ(rules.keysMet(), 0);
    // After the reset the same key row counts as the first row again.
    EXPECT_TRUE(rules.check(key).ok);
    EXPECT_TRUE(rules.check(key).ok);
    ASSERT_TRUE(rules.check(plain).ok);
    EXPECT_EQ(rules.check(key).message, contiguousKeys);
    EXPECT_TRUE(rules.check(key).ok);
}

// The nameless row fails before the key rule is reached, so it is not counted and the key row is
// still treated as the first row.
TEST(EntryRules, RowRefusedBeforeTheKeyCheckIsNotCounted)
{
    EntryRules rules;
    FieldEntry noName = row(1);
    noName.FName.clear();
    FieldEntry key = row(1, true);
    EXPECT_FALSE(rules.check(noName).ok);
    EXPECT_TRUE(rules.check(key).ok);
}

// Being static, checkInput has no counters; a key row at position 5 with no ID passes, but the
// text-size rule still applies.
TEST(EntryRules, InputCheckIgnoresPositionAndKeys)
{
    FieldEntry e = row(5, true);
    e.ID.reset();
    EXPECT_TRUE(EntryRules::checkInput(e).ok);
    e.FSize = 0;
    EXPECT_EQ(EntryRules::checkInput(e).message, QStringLiteral("字符型字段大小不能为空！  "));
}

// newEntry(3) gives ID 4. setChoices joins the items with CRLF and choices() splits them back; an
// empty FSelect gives no choices.
TEST(FieldEntry, NewEntryDefaultsAndChoices)
{
    const FieldEntry e = FieldEntry::newEntry(3);
    EXPECT_EQ(e.ID, 4);
    EXPECT_EQ(e.DType, QStringLiteral("字符型"));
    EXPECT_EQ(e.FSize, 20);
    EXPECT_EQ(e.CType, QStringLiteral("普通型"));
    EXPECT_EQ(e.FStyle, QStringLiteral("文本框"));
    EXPECT_TRUE(e.FName.isEmpty() && e.FAlias.isEmpty() && e.FSelect.isEmpty() && e.FKey.isEmpty());

    FieldEntry c;
    c.setChoices({QStringLiteral("男"), QStringLiteral("女")});
    EXPECT_EQ(c.FSelect, QStringLiteral("男\r\n女"));
    EXPECT_EQ(c.choices(), QStringList({QStringLiteral("男"), QStringLiteral("女")}));
    EXPECT_TRUE(FieldEntry().choices().isEmpty());
}

} // namespace
