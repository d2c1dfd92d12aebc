#pragma once

#include <QString>
#include <array>

namespace kesto::report {

// The eleven kinds of template element. The numbers are the designer's kind codes (tool
// buttons, property subjects), so they are kept as they are.
enum class ElementKind {
    Text = 1,
    HLine = 2,
    VLine = 3,
    BLine = 4,
    Rect = 5,
    Pic = 6,
    Label = 7,
    Ellipse = 8,
    SysData = 9,
    Stat = 10,
    PMemo = 11,
};

inline constexpr int ElementKindCount = 11;

struct ElementKindInfo {
    ElementKind kind;
    const char* prefix; // section prefix in the file: "Text" gives "Text4Name", "Text4字段1"
    const char* stem;   // UTF-8; names of new elements are stem + number
    const char* hint;   // UTF-8; tool button hint
    int newWidth;       // box of a new element, from the drop point
    int newHeight;
    bool textual;       // carries a font, an alignment and a display text
};

const ElementKindInfo& kindInfo(ElementKind kind);
QString kindPrefix(ElementKind kind);
QString kindStem(ElementKind kind);
QString kindHint(ElementKind kind);

// Kinds in the order the file holds them (and the readers load them).
const std::array<ElementKind, ElementKindCount>& fileKindOrder();
// Kinds in the order the design surface looks for the element under the mouse.
const std::array<ElementKind, ElementKindCount>& hitTestKindOrder();

} // namespace kesto::report
