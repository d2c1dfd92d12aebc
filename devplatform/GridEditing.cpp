#include "devplatform/GridEditing.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QMetaObject>

namespace kesto::GridEditing {

void commit(QAbstractItemView* view)
{
    // The open cell editor is a child of the viewport. Focus finds it when the window is
    // active; otherwise (another window has the focus) it is the viewport's visible child,
    // so what was typed is never lost to where the focus happens to be.
    QWidget* editor = QApplication::focusWidget();
    while (editor && editor->parentWidget() != view->viewport())
        editor = editor->parentWidget();
    if (!editor) {
        for (QWidget* w : view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible()) {
                editor = w;
                break;
            }
    }
    if (!editor)
        return;
    // Both are slots of the view, so they can be called from outside.
    QMetaObject::invokeMethod(view, "commitData", Q_ARG(QWidget*, editor));
    QMetaObject::invokeMethod(view, "closeEditor", Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

} // namespace kesto::GridEditing
