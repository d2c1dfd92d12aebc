#pragma once

#include "core/config/WinColor.h"

#include <QList>
#include <QRect>
#include <QString>
#include <array>

namespace kesto::form {

// The four kinds of element a custom screen is made of, in the order the readers load
// them. Each kind has its own name list and section prefix in the file.
enum class ElementKind { Edit, Label, Memo, Image };
inline constexpr std::array<ElementKind, 4> ReadOrder{ElementKind::Edit, ElementKind::Label, ElementKind::Memo,
                                                      ElementKind::Image};
// The order the writer puts the lists in, and the designer hit-tests and draws in.
inline constexpr std::array<ElementKind, 4> FileOrder{ElementKind::Edit, ElementKind::Memo, ElementKind::Label,
                                                      ElementKind::Image};

struct FormElement {
    ElementKind kind = ElementKind::Edit;
    QString name;
    // Edges from the area's top-left corner; right and bottom may lie left of or above
    // left and top (a rectangle resized inside out is kept as it is).
    int left = 15;
    int top = 15;
    int right = 100;
    int bottom = 60;
    QString fontName = QStringLiteral("宋体");
    int fontSize = 9;
    WinColor fontColor{WinColor::Black};
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString text;
    bool autoSize = false;                // edit boxes
    WinColor color{WinColor::White};      // edit and multi-line boxes
    int alignment = 0;                    // labels: 0 left, 1 centre, 2 right
    QString tableName;                    // boxes
    QString fieldName;                    // boxes
    bool locked = false;                  // the designer's own, never stored

    // The rectangle as drawn: normalised, so an inside-out element still has a size.
    QRect rect() const { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).normalized(); }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    void moveBy(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    bool operator==(const FormElement&) const = default;
};

bool hasFont(ElementKind kind);     // all but picture boxes
bool isBound(ElementKind kind);     // all but labels
QString listSection(ElementKind kind);   // "IEditName", ...
QString sectionPrefix(ElementKind kind); // "IEdit", ...
// The word a missing `Name` is made of when read: "编辑框", "多行编辑框", "文本".
QString readNameWord(ElementKind kind);
// The word names of newly placed elements are made of: "编辑框", "备注框", "标签", "图象".
QString placeNameWord(ElementKind kind);

struct FormTemplate {
    QString tableName; // T: the template's own section is T + "Form"
    int width = 620;
    int height = 430;
    WinColor color{WinColor::ButtonFace};
    std::array<QList<FormElement>, 4> lists; // indexed by ElementKind

    QList<FormElement>& list(ElementKind k) { return lists[std::size_t(k)]; }
    const QList<FormElement>& list(ElementKind k) const { return lists[std::size_t(k)]; }
    int elementCount() const;
    bool operator==(const FormTemplate&) const = default;
};

} // namespace kesto::form
