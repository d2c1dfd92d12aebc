/*
 * Builds the enlarged windows a page opens for memo and picture fields. A memo window's edits come
 * back as values typed into the page and at once ask for the record to be written; the page keeps
 * track of memo windows so it can close them later.
 */
#include "runtime/editing/RecordPage.h"

#include "runtime/editing/MemoWindow.h"
#include "runtime/editing/PictureWindow.h"

namespace kesto {

QWidget* RecordPage::enlarge(int field, const QString& typeName, const QVariant& value, bool entry)
{
    if (typeName == QLatin1String("ftMemo")) {
        auto* w = new MemoWindow(value.toString(), entry, this);
        // The order matters: setValue stores the text and marks the field changed, edited puts the
        // record into edit mode, and writeRequested then writes a record that already holds the
        // text.
        connect(w, &MemoWindow::textEdited, this, [this, field](const QString& text) {
            setValue(field, text);
            Q_EMIT edited(field);
            Q_EMIT writeRequested(field);
        });
        w->setAttribute(Qt::WA_DeleteOnClose);
        // Only memo windows go into enlarged_, so closeEnlarged() never closes a picture window.
        // The QPointers become null once a window deletes itself on close.
        enlarged_.append(w);
        w->show();
        return w;
    }
    if (typeName == QLatin1String("ftGraphic")) {
        auto* w = new PictureWindow(value.toByteArray(), this);
        w->show();
        return w;
    }
    return nullptr;
}

void RecordPage::closeEnlarged()
{
    for (const QPointer<QWidget>& w : std::as_const(enlarged_))
        if (w)
            w->close();
    enlarged_.clear();
}

} // namespace kesto
