#include "runtime/editing/GridCellEditing.h"

#include "runtime/editing/GridCellDelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTableView>

namespace kesto {

GridCellEditing::GridCellEditing(QTableView* grid, QObject* parent)
    : QObject(parent), grid_(grid), delegate_(new GridCellDelegate(this))
{
    // The writes wait until the editor is gone: a message box shown by a refusal would
    // otherwise take the focus from the editor and commit it a second time.
    delegate_->setWriter([this](int row, int field, const QVariant& value) {
        QMetaObject::invokeMethod(
            this, [this, row, field, value] { Q_EMIT cellEdited(row, field, value); }, Qt::QueuedConnection);
    });
    grid_->setItemDelegate(delegate_);
    // After the grid's own handling (it gives the focus back, which may commit the editor
    // a second time: the delegate lets a value go once): the grid keeps an editor it
    // opened as persistent, so it is closed here.
    connect(delegate_, &QAbstractItemDelegate::closeEditor, this, [this] { editorClosed(); });
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    clickTimer_.setSingleShot(true);
    clickTimer_.setInterval(QApplication::styleHints()->mouseDoubleClickInterval());
    connect(&clickTimer_, &QTimer::timeout, this, [this] {
        if (pressed_.isValid() && pressed_ == grid_->currentIndex())
            editCell(pressed_);
        pressed_ = QPersistentModelIndex();
    });
}

void GridCellEditing::setFields(const TableFields& fields)
{
    cancelEdit();
    delegate_->setFields(fields);
}

void GridCellEditing::setChoicesProvider(std::function<QStringList(int field)> provider)
{
    delegate_->setChoicesProvider(std::move(provider));
}

void GridCellEditing::setEntryMode(bool on)
{
    entry_ = on;
    if (!on)
        cancelEdit();
}

QWidget* GridCellEditing::openEditor() const
{
    return editing_.isValid() ? grid_->indexWidget(editing_) : nullptr;
}

bool GridCellEditing::editCell(const QModelIndex& index)
{
    if (!entry_ || !index.isValid() || index.model() != grid_->model())
        return false;
    using Editor = GridCellDelegate::Editor;
    const Editor kind = GridCellDelegate::editorFor(delegate_->fields(), index.column());
    if (kind == Editor::Memo || kind == Editor::Picture) {
        Q_EMIT enlargeRequested(index.row(), index.column());
        return true;
    }
    if (kind == Editor::None || kind == Editor::Blob)
        return false;
    cancelEdit();
    grid_->setCurrentIndex(index);
    grid_->scrollTo(index);
    // A persistent editor: the grid's model is read-only and would refuse an ordinary one.
    grid_->openPersistentEditor(index);
    QWidget* editor = grid_->indexWidget(index);
    if (!editor)
        return false;
    editing_ = index;
    editor->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(editor))
        e->selectAll();
    else if (auto* c = qobject_cast<QComboBox*>(editor); c && c->lineEdit())
        c->lineEdit()->selectAll();
    return true;
}

void GridCellEditing::cancelEdit()
{
    if (!editing_.isValid()) {
        editing_ = QPersistentModelIndex();
        return;
    }
    const QPersistentModelIndex index = editing_;
    editing_ = QPersistentModelIndex();
    grid_->closePersistentEditor(index);
}

void GridCellEditing::editorClosed()
{
    // The window's focus widget, not the application's: an inactive window keeps its own.
    QWidget* editor = openEditor();
    QWidget* focused = grid_->window()->focusWidget();
    const bool hadFocus = editor && (focused == editor || editor->isAncestorOf(focused));
    cancelEdit();
    if (hadFocus)
        grid_->setFocus(Qt::OtherFocusReason);
}

bool GridCellEditing::eventFilter(QObject* watched, QEvent* event)
{
    if (!entry_ || !grid_->model())
        return QObject::eventFilter(watched, event);
    if (watched == grid_ && event->type() == QEvent::KeyPress && !editing_.isValid()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = grid_->currentIndex();
        if (!current.isValid())
            return false;
        if (key->key() == Qt::Key_F2)
            return editCell(current);
        const QString text = key->text();
        const bool typed = !text.isEmpty() && text.at(0).isPrint() &&
                           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (typed && editCell(current)) {
            // What is typed replaces the value.
            QWidget* editor = openEditor();
            if (auto* e = qobject_cast<QLineEdit*>(editor))
                e->setText(text);
            else if (auto* c = qobject_cast<QComboBox*>(editor); c && c->lineEdit())
                c->lineEdit()->setText(text);
            return true;
        }
        return false;
    }
    if (watched == grid_->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(event);
            const QModelIndex at = grid_->indexAt(m->position().toPoint());
            pressed_ = m->button() == Qt::LeftButton && at.isValid() && at == grid_->currentIndex()
                           ? QPersistentModelIndex(at)
                           : QPersistentModelIndex();
            break;
        }
        case QEvent::MouseButtonRelease:
            if (pressed_.isValid())
                clickTimer_.start();
            break;
        case QEvent::MouseButtonDblClick:
            clickTimer_.stop();
            pressed_ = QPersistentModelIndex();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kesto
