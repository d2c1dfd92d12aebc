/*
 * Validates field-dictionary rows. checkInput tests one row's own values. check adds the ID and
 * key-position rules, using two counters that persist across calls. checkAll resets those counters
 * and then runs check over a whole list in order.
 */
#include "core/metadata/EntryRules.h"

#include "core/db/DataType.h"

namespace kesto {
namespace {


// Memo, graphic and blob fields need no input style, so the style check skips them.
bool needsNoStyle(const QString& type)
{
    return type == dtypeName(DType::Memo) || type == dtypeName(DType::Graphic)
        || type == dtypeName(DType::Blob);
}

} // namespace

Outcome EntryRules::checkInput(const FieldEntry& row)
{
    if (row.FName.isEmpty())
        return Outcome::refusal(QStringLiteral("字段名称不能为空！  "));
    if (row.DType.isEmpty())
        return Outcome::refusal(QStringLiteral("数据类型不能为空！  "));
    // Only a string field needs a positive size; other types may leave FSize at zero.
    if (row.DType == dtypeName(DType::String) && row.FSize <= 0)
        return Outcome::refusal(QStringLiteral("字符型字段大小不能为空！  "));
    if (row.CType.isEmpty())
        return Outcome::refusal(QStringLiteral("计算类型不能为空！  "));
    if (!needsNoStyle(row.DType) && row.FStyle.isEmpty())
        return Outcome::refusal(QStringLiteral("输入框样式不能为空！  "));
    // Drop-down styles need choice text; the style check runs first, so a row with an empty style
    // is refused before it gets here.
    if (FStyles::isDropDown(row.FStyle) && row.FSelect.isEmpty())
        return Outcome::refusal(QStringLiteral("输入框样式为下拉框时下拉框内容不能为空！  "));
    return Outcome::success();
}

Outcome EntryRules::check(FieldEntry& row)
{
    if (!row.ID)
        return Outcome::refusal(QStringLiteral("序号不能为空！  "));
    if (Outcome o = checkInput(row); !o)
        return o;

    // A row is counted once it reaches the key check; rows refused earlier are not.
    ++rowsChecked_;
    if (row.isKey()) {
        ++keysMet_;
        // Example: rows key, key, plain pass (counts 1/1, then 2/2). Rows plain, key fail here,
        // with rowsChecked 2 and keysMet 1.
        if (keysMet_ == 1 && rowsChecked_ != 1) {
            reset();
            return Outcome::refusal(QStringLiteral("关键字段必须放在第一个字段位置！  "));
        }
        // Each later key row must come while every checked row so far is a key: key, plain, key
        // gives keysMet 2 against rowsChecked 3 and is refused.
        if (keysMet_ > 1 && rowsChecked_ != keysMet_) {
            reset();
            return Outcome::refusal(QStringLiteral("关键字段位置必须连续放在一起！  "));
        }
    }
    row.FAlias = row.FName;
    return Outcome::success();
}

void EntryRules::reset()
{
    rowsChecked_ = 0;
    keysMet_ = 0;
}

Outcome EntryRules::checkAll(QList<FieldEntry>& rows, int* failedRow)
{
    // Counters left over from earlier calls would misplace key rows, so they restart here.
    reset();
    if (failedRow)
        *failedRow = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (Outcome o = check(rows[i]); !o) {
            if (failedRow)
                *failedRow = i;
            return o;
        }
    }
    return Outcome::success();
}

} // namespace kesto
