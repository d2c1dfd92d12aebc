#pragma once

#include "formdesigner/template/FormDesign.h"

#include <QWidget>
#include <optional>

namespace kesto::form {

// The design area: the template's area in its background colour with every element
// drawn in file order, the selected one with its eight handles. Pressing selects (or
// grabs a handle); dragging shows the new outline as a rubber band; releasing applies
// it. With a placing tool or a paste armed, releasing creates the element there.
class FormSurface : public QWidget {
    Q_OBJECT
public:
    explicit FormSurface(FormDesign& design, QWidget* parent = nullptr);

    void armTool(std::optional<ElementKind> kind);
    void armPaste();
    std::optional<ElementKind> armedTool() const { return tool_; }
    bool pasteArmed() const { return paste_; }
    void syncSize();
    // One line of an element's font: the height an auto-height edit box takes.
    static int lineHeight(const FormElement& e);

Q_SIGNALS:
    void selectionChanged();
    void changed();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    FormDesign& design_;
    std::optional<ElementKind> tool_;
    bool paste_ = false;
    Handle grabbed_ = Handle::None;
    QPoint pressAt_;
    std::optional<Edges> band_;
};

} // namespace kesto::form
