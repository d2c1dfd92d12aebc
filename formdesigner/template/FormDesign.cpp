/*
 * Holds one template, the selected element as a kind and an index, and an optional clipboard
 * element. place gives each kind its default size and a name unique within that kind, and makes
 * the new element the selection. paste builds on place and then copies the clipboard element's
 * size and look. Because the selection is an index, removeSelected and setScreen reset it, and
 * selected and the drag methods check it against the list before using it.
 */
#include "formdesigner/template/FormDesign.h"

#include "formdesigner/template/FormNames.h"

namespace kesto::form {
namespace {

struct PlaceDefaults {
    int width;
    int height;
};

PlaceDefaults defaultsOf(ElementKind kind)
{
    switch (kind) {
    case ElementKind::Edit: return {121, 21};
    case ElementKind::Memo: return {185, 89};
    case ElementKind::Label: return {121, 21};
    case ElementKind::Image: return {105, 105};
    }
    // Only reached for a value outside the four enumerators.
    return {121, 21};
}

} // namespace

void FormDesign::setScreen(FormTemplate t)
{
    t_ = std::move(t);
    sel_ = {};
}

FormElement* FormDesign::selected()
{
    // The index can outrun the list when the list was changed through screen(), so it is checked
    // here rather than trusted.
    if (!sel_.isValid() || sel_.index >= t_.list(sel_.kind).size())
        return nullptr;
    return &t_.list(sel_.kind)[sel_.index];
}

FormElement& FormDesign::place(ElementKind kind, QPoint at, const QDateTime& now)
{
    QList<FormElement>& list = t_.list(kind);
    const PlaceDefaults d = defaultsOf(kind);
    FormElement e;
    e.kind = kind;
    // The position is one past the current count: with two edit boxes already placed, the new one
    // is tried as the kind word plus 3.
    e.name = newElementName(t_, kind, int(list.size()) + 1, now);
    e.left = at.x();
    e.top = at.y();
    // The default size is added to the corner: a multi-line box placed at (10, 20) gets right 195
    // and bottom 109.
    e.right = at.x() + d.width;
    e.bottom = at.y() + d.height;
    if (hasFont(kind))
        e.text = e.name;
    e.autoSize = kind == ElementKind::Edit;
    if (isBound(kind))
        e.tableName = t_.tableName;
    list.append(e);
    // The new element is last in its list, so its index is size - 1.
    sel_ = {kind, int(list.size()) - 1};
    return list.last();
}

bool FormDesign::copy()
{
    const FormElement* e = selected();
    if (!e)
        return false;
    clip_ = *e;
    return true;
}

bool FormDesign::cut()
{
    // removeSelected runs only when copy succeeded, so with nothing selected nothing is removed.
    return copy() && removeSelected();
}

FormElement* FormDesign::paste(QPoint at, const QDateTime& now)
{
    if (!clip_)
        return nullptr;
    const FormElement& c = *clip_;
    FormElement& e = place(c.kind, at, now);
    // The size is taken from the clipboard's signed width and height, so an inside-out element
    // stays inside out. The name, text and table come from place, and the field is left unbound.
    e.right = e.left + c.width();
    e.bottom = e.top + c.height();
    e.fontName = c.fontName;
    e.fontSize = c.fontSize;
    e.fontColor = c.fontColor;
    e.bold = c.bold;
    e.italic = c.italic;
    e.underline = c.underline;
    e.color = c.color;
    // Auto height is kept only when the copied element is an edit box.
    e.autoSize = c.kind == ElementKind::Edit && c.autoSize;
    e.alignment = c.alignment;
    return &e;
}

bool FormDesign::removeSelected()
{
    if (!selected())
        return false;
    t_.list(sel_.kind).removeAt(sel_.index);
    sel_ = {};
    return true;
}

Selection FormDesign::hitTest(QPoint p) const
{
    // A press on a handle of the selected element keeps it.
    if (handleAt(p) != Handle::None && handleAt(p) != Handle::Inside)
        return sel_;
    // The first hit wins in FileOrder, so an edit box lying over a label is the one chosen.
    for (ElementKind k : FileOrder) {
        const QList<FormElement>& list = t_.list(k);
        for (int i = 0; i < list.size(); ++i)
            if (list[i].rect().adjusted(0, 0, 1, 1).contains(p))
                return {k, i};
    }
    return {};
}

Handle FormDesign::handleAt(QPoint p) const
{
    if (!sel_.isValid() || sel_.index >= t_.list(sel_.kind).size())
        return Handle::None;
    const FormElement& e = t_.list(sel_.kind).at(sel_.index);
    const QRect r = e.rect();
    // The rectangle is passed with exclusive right and bottom edges, one past the normalised rect.
    return kesto::handleAt({r.left(), r.top(), r.right() + 1, r.bottom() + 1}, p);
}

std::optional<Edges> FormDesign::dragged(Handle h, QPoint delta) const
{
    if (!sel_.isValid() || sel_.index >= t_.list(sel_.kind).size() || h == Handle::None)
        return std::nullopt;
    const FormElement& e = t_.list(sel_.kind).at(sel_.index);
    if (e.locked)
        return std::nullopt;
    // Only computes the new edges; nothing changes until applyDrag.
    return movedBy(edgesOf(e), h, delta);
}

void FormDesign::applyDrag(const Edges& d, int lineHeight)
{
    FormElement* e = selected();
    if (!e || e->locked)
        return;
    e->left = d.left;
    e->top = d.top;
    e->right = d.right;
    e->bottom = d.bottom;
    if (e->kind == ElementKind::Edit && e->autoSize)
        e->bottom = e->top + lineHeight;
}

void FormDesign::setAllLocked(bool on)
{
    for (auto& list : t_.lists)
        for (FormElement& e : list)
            e.locked = on;
}

void FormDesign::moveAll(int dx, int dy)
{
    for (auto& list : t_.lists)
        for (FormElement& e : list)
            e.moveBy(dx, dy);
}

QString FormDesign::unboundProblem() const
{
    const struct {
        ElementKind kind;
        const char* word;
    } order[] = {{ElementKind::Edit, "编辑框没有绑定字段"},
                 {ElementKind::Memo, "多行编辑框没有绑定字段"},
                 {ElementKind::Image, "图象框没有绑定字段"}};
    // Labels are never checked because they have no field. Whitespace-only field names count as
    // unbound.
    for (const auto& o : order)
        for (const FormElement& e : t_.list(o.kind))
            if (e.fieldName.trimmed().isEmpty())
                return e.name + QString::fromUtf8(o.word);
    return {};
}

} // namespace kesto::form
