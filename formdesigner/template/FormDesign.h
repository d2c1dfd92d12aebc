#pragma once

#include "core/design/DesignHandles.h"
#include "formdesigner/template/FormTemplate.h"

#include <QDateTime>
#include <QPoint>
#include <optional>

namespace kesto::form {

struct Selection {
    ElementKind kind = ElementKind::Edit;
    int index = -1;
    bool isValid() const { return index >= 0; }
    bool operator==(const Selection&) const = default;
};

// The form designer's work on a template, without a window: placing the four kinds with
// their defaults, selecting, dragging, copying and pasting, locking, moving everything,
// and the check before saving. Names stay unique within a kind, on placing and on
// pasting alike, so no element is lost to a shared section.
class FormDesign {
public:
    FormTemplate& screen() { return t_; }
    const FormTemplate& screen() const { return t_; }
    void setScreen(FormTemplate t);

    const Selection& selection() const { return sel_; }
    void select(Selection s) { sel_ = s; }
    FormElement* selected();

    // A new element of `kind` with its top-left corner at `at`; it becomes the selection.
    FormElement& place(ElementKind kind, QPoint at, const QDateTime& now);
    // The selected element goes to the clipboard (false with nothing selected).
    bool copy();
    bool cut();
    bool hasClip() const { return clip_.has_value(); }
    // A copy of the clipboard element at `at`: its size, font, fill, auto height and
    // alignment; a fresh name, its text, and no bound field.
    FormElement* paste(QPoint at, const QDateTime& now);
    bool removeSelected();

    // The first element under `p`: edit boxes, multi-line boxes, labels, then pictures.
    Selection hitTest(QPoint p) const;
    // The handle of the selected element under `p`.
    Handle handleAt(QPoint p) const;
    // The selected element after dragging `h` by `delta`, not yet applied; a locked one
    // stays where it is.
    std::optional<Edges> dragged(Handle h, QPoint delta) const;
    // Applies a drag: the new edges, then an auto-height edit box snaps back to one line
    // of `lineHeight` pixels.
    void applyDrag(const Edges& e, int lineHeight);

    void setAllLocked(bool on);
    // Every element, locked or not.
    void moveAll(int dx, int dy);

    // Before saving: the name and kind word of the first edit box, then multi-line box,
    // then picture box without a bound field, as the refusal shows it; empty when all
    // are bound.
    QString unboundProblem() const;

    static Edges edgesOf(const FormElement& e) { return {e.left, e.top, e.right, e.bottom}; }

private:
    FormTemplate t_;
    Selection sel_;
    std::optional<FormElement> clip_;
};

} // namespace kesto::form
