#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kesto {

// The dictionary's data types (`DType`), stored by their Chinese names.
enum class DType {
    AutoInc,  // "自动型"
    String,   // "字符型"
    Integer,  // "整数型"
    Float,    // "实数型"
    Currency, // "货币型"
    Date,     // "日期型"
    DateTime, // "日期时间型"
    Time,     // "时间型"
    Memo,     // "备注型"
    Graphic,  // "图像型"
    Blob,     // "文件型"
    BCD,      // "BCD数型", only ever derived from an existing table
};
inline constexpr int DTypeCount = 12;

// The field kinds (`TypeName`) by which views, queries and statistics classify fields.
enum class FieldKind {
    String, Integer, AutoInc, Float, Currency, BCD, Date, Time, DateTime,
    WideString, Memo, Graphic, Blob,
};

QString dtypeName(DType t);
std::optional<DType> dtypeFromName(const QString& name);
// The eleven types the designer offers, in its order.
QStringList offeredDTypeNames();

QString fieldKindName(FieldKind k);                   // "ftString", ...
std::optional<FieldKind> fieldKindFromName(const QString& name);
FieldKind fieldKindOf(DType t);
// Read right to left: "ftWideString" and unknown kinds become "字符型".
DType dtypeOf(FieldKind k);

} // namespace kesto
