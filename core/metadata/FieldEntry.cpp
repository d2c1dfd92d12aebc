/*
 * Implements the FieldEntry helpers and the fixed texts its columns take: calculation types, input
 * styles and key marks. A new entry starts as a 20-wide string field with a plain calculation type
 * and a text box. Drop-down choices live in FSelect as one string joined by CRLF and are split
 * back into a list on read.
 */
#include "core/metadata/FieldEntry.h"

#include "core/db/DataType.h"

namespace kesto {
namespace {

// Stored choices are joined with CRLF; choices() also accepts a bare LF.
const QString choiceSeparator = QStringLiteral("\r\n");

} // namespace

// The ID is one past the stored row count; for example, 4 stored rows give ID 5.
FieldEntry FieldEntry::newEntry(int storedRows)
{
    FieldEntry e;
    e.ID = storedRows + 1;
    e.DType = dtypeName(kesto::DType::String);
    e.FSize = 20;
    e.CType = CTypes::plain();
    e.FStyle = FStyles::textBox();
    return e;
}

QStringList FieldEntry::choices() const
{
    // An empty FSelect gives no choices rather than one empty choice.
    if (FSelect.isEmpty())
        return {};
    QString text = FSelect;
    // CRLF is turned into LF before the split, so text stored with either separator splits the
    // same way.
    text.replace(choiceSeparator, QStringLiteral("\n"));
    return text.split(QLatin1Char('\n'));
}

void FieldEntry::setChoices(const QStringList& lines)
{
    FSelect = lines.join(choiceSeparator);
}

bool FieldEntry::isKey() const
{
    // Only an FKey equal to FKeys::yes() counts as a key; empty or any other text does not.
    return FKey == FKeys::yes();
}

namespace CTypes {
QString plain() { return QStringLiteral("普通型"); }
QString calculated() { return QStringLiteral("计算型"); }
QString result() { return QStringLiteral("结果型"); }
QStringList all() { return {plain(), calculated(), result()}; }
} // namespace CTypes

namespace FStyles {
QString textBox() { return QStringLiteral("文本框"); }
QString singleDropDown() { return QStringLiteral("单选下拉框"); }
QString multiDropDown() { return QStringLiteral("多选下拉框"); }
QString memoBox() { return QStringLiteral("备注框"); }
QString imageBox() { return QStringLiteral("图像框"); }
QStringList all() { return {textBox(), singleDropDown(), multiDropDown(), memoBox(), imageBox()}; }
// Only the two drop-down styles require choices; EntryRules and addColumn both rely on this test.
bool isDropDown(const QString& style) { return style == singleDropDown() || style == multiDropDown(); }
} // namespace FStyles

namespace FKeys {
QString yes() { return QStringLiteral("是"); }
QString no() { return QStringLiteral("否"); }
QStringList all() { return {yes(), no()}; }
} // namespace FKeys

} // namespace kesto
