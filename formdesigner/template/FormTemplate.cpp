/*
 * Per-kind facts shared by the reader, the writer and the designer: which kinds carry font keys
 * and a bound field, their section names, and the two name words. It also counts a template's
 * elements.
 */
#include "formdesigner/template/FormTemplate.h"

namespace kesto::form {

bool hasFont(ElementKind kind)
{
    // Picture boxes are the only kind without font keys.
    return kind != ElementKind::Image;
}

bool isBound(ElementKind kind)
{
    // Labels are the only kind with no table or field.
    return kind != ElementKind::Label;
}

QString sectionPrefix(ElementKind kind)
{
    switch (kind) {
    case ElementKind::Edit: return QStringLiteral("IEdit");
    case ElementKind::Memo: return QStringLiteral("IMemo");
    case ElementKind::Label: return QStringLiteral("ILabel");
    case ElementKind::Image: return QStringLiteral("IImage");
    }
    return {};
}

QString listSection(ElementKind kind)
{
    // For example, multi-line boxes list their names in "IMemoName".
    return sectionPrefix(kind) + QStringLiteral("Name");
}

QString readNameWord(ElementKind kind)
{
    switch (kind) {
    case ElementKind::Edit: return QStringLiteral("编辑框");
    case ElementKind::Memo: return QStringLiteral("多行编辑框");
    case ElementKind::Label:
    // Labels and picture boxes fall back to the same word when read.
    case ElementKind::Image: return QStringLiteral("文本");
    }
    return {};
}

QString placeNameWord(ElementKind kind)
{
    switch (kind) {
    case ElementKind::Edit: return QStringLiteral("编辑框");
    case ElementKind::Memo: return QStringLiteral("备注框");
    case ElementKind::Label: return QStringLiteral("标签");
    case ElementKind::Image: return QStringLiteral("图象");
    }
    return {};
}

int FormTemplate::elementCount() const
{
    int n = 0;
    // Sums all four lists, whatever the kind.
    for (const auto& l : lists)
        n += int(l.size());
    return n;
}

} // namespace kesto::form
