/*
 * Keeps one row of facts per element kind and two fixed orderings of the kinds. Every lookup reads
 * a row by its kind code, so the rows must stay in code order, Text first and PMemo last.
 */
#include "reportdesigner/template/ElementKind.h"

namespace kesto::report {
namespace {

// Indexed by kind code - 1.
constexpr std::array<ElementKindInfo, ElementKindCount> Kinds{{
    {ElementKind::Text, "Text", "字段", "字段框", 100, 16, true},
    {ElementKind::HLine, "HLine", "直线", "横线", 65, 0, false},
    {ElementKind::VLine, "VLine", "竖线", "竖线", 0, 65, false},
    {ElementKind::BLine, "BLine", "斜线", "斜线", 30, 30, false},
    {ElementKind::Rect, "Rect", "矩形", "矩形", 85, 45, false},
    {ElementKind::Pic, "Pic", "图片", "图像框", 85, 85, false},
    {ElementKind::Label, "Label", "标签", "标签框", 100, 16, true},
    {ElementKind::Ellipse, "Ellipse", "圆形", "圆形", 65, 65, false},
    {ElementKind::SysData, "SysData", "系统数据", "系统数据框", 100, 16, true},
    {ElementKind::Stat, "Stat", "统计", "统计框", 100, 16, true},
    {ElementKind::PMemo, "PMemo", "备注", "备注框", 160, 80, true},
}};

} // namespace

const ElementKindInfo& kindInfo(ElementKind kind)
{
    // The kind must be one of the eleven enumerators: code 1 reads row 0 and code 11 reads row 10.
    return Kinds[std::size_t(int(kind) - 1)];
}

QString kindPrefix(ElementKind kind)
{
    return QString::fromLatin1(kindInfo(kind).prefix);
}

QString kindStem(ElementKind kind)
{
    return QString::fromUtf8(kindInfo(kind).stem);
}

QString kindHint(ElementKind kind)
{
    return QString::fromUtf8(kindInfo(kind).hint);
}

const std::array<ElementKind, ElementKindCount>& fileKindOrder()
{
    using K = ElementKind;
    // Text kinds come before shapes, and both the readers and the writer of the file walk this
    // order.
    static constexpr std::array<K, ElementKindCount> order{
        K::Text, K::PMemo, K::Label, K::SysData, K::Stat, K::HLine,
        K::VLine, K::BLine, K::Rect, K::Ellipse, K::Pic};
    return order;
}

const std::array<ElementKind, ElementKindCount>& hitTestKindOrder()
{
    using K = ElementKind;
    // Differs from the file order only in checking Label before Text and PMemo.
    static constexpr std::array<K, ElementKindCount> order{
        K::Label, K::Text, K::PMemo, K::SysData, K::Stat, K::HLine,
        K::VLine, K::BLine, K::Rect, K::Ellipse, K::Pic};
    return order;
}

} // namespace kesto::report
