/*
 * Maps between the dictionary's data types, their stored Chinese names and the field kinds through
 * one table of rows, each lookup a linear scan. Field-kind names come from a second array indexed
 * by the kind's enumerator value. Name lookups compare exactly and case-sensitively, and a name
 * not found gives no value.
 */
#include "core/db/DataType.h"

#include <array>

namespace kesto {
namespace {

struct Row {
    DType type;
    const char* name;
    FieldKind kind;
};

// fieldKindOf and dtypeOf both scan this table; a kind with no row here, such as WideString, falls
// back to DType::String.
const std::array<Row, DTypeCount> rows = {{
    {DType::AutoInc, "自动型", FieldKind::AutoInc},
    {DType::String, "字符型", FieldKind::String},
    {DType::Integer, "整数型", FieldKind::Integer},
    {DType::Float, "实数型", FieldKind::Float},
    {DType::Currency, "货币型", FieldKind::Currency},
    {DType::Date, "日期型", FieldKind::Date},
    {DType::DateTime, "日期时间型", FieldKind::DateTime},
    {DType::Time, "时间型", FieldKind::Time},
    {DType::Memo, "备注型", FieldKind::Memo},
    {DType::Graphic, "图像型", FieldKind::Graphic},
    {DType::Blob, "文件型", FieldKind::Blob},
    {DType::BCD, "BCD数型", FieldKind::BCD},
}};

// Must list the FieldKind enumerators in declaration order: fieldKindName indexes it by the
// enumerator's value and fieldKindFromName turns the index back into a FieldKind.
const std::array<const char*, 13> kindNames = {
    "ftString", "ftInteger", "ftAutoInc", "ftFloat", "ftCurrency", "ftBCD", "ftDate",
    "ftTime", "ftDateTime", "ftWideString", "ftMemo", "ftGraphic", "ftBlob",
};

} // namespace

QString dtypeName(DType t)
{
    for (const Row& r : rows)
        if (r.type == t)
            return QString::fromUtf8(r.name);
    return {};
}

std::optional<DType> dtypeFromName(const QString& name)
{
    for (const Row& r : rows)
        if (name == QString::fromUtf8(r.name))
            return r.type;
    return std::nullopt;
}

// BCD is left out: the designer offers only these eleven, in this order.
QStringList offeredDTypeNames()
{
    return {QStringLiteral("自动型"), QStringLiteral("字符型"), QStringLiteral("整数型"),
            QStringLiteral("实数型"), QStringLiteral("货币型"), QStringLiteral("日期型"),
            QStringLiteral("日期时间型"), QStringLiteral("时间型"), QStringLiteral("备注型"),
            QStringLiteral("图像型"), QStringLiteral("文件型")};
}

QString fieldKindName(FieldKind k)
{
    return QString::fromLatin1(kindNames[size_t(k)]);
}

std::optional<FieldKind> fieldKindFromName(const QString& name)
{
    for (size_t i = 0; i < kindNames.size(); ++i)
        if (name == QLatin1String(kindNames[i]))
            return FieldKind(i);
    return std::nullopt;
}

FieldKind fieldKindOf(DType t)
{
    for (const Row& r : rows)
        if (r.type == t)
            return r.kind;
    return FieldKind::String;
}

DType dtypeOf(FieldKind k)
{
    for (const Row& r : rows)
        if (r.kind == k)
            return r.type;
    return DType::String;
}

} // namespace kesto
