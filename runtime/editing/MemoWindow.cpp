/*
 * Shows a memo's text in its own window, which deletes itself when closed. The text box is
 * editable only in the entry system, and each change is passed on through textEdited as the whole
 * text. The "打开" and "另存为" menu actions ask for a path and then call openFile or saveFile. Both
 * can also be called directly, and both report a failed file operation through the current
 * Messenger instead of letting the Error escape.
 */
#include "runtime/editing/MemoWindow.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/editing/FileFields.h"
#include "core/text/TextCodec.h"

#include <QFileDialog>
#include <QMenuBar>
#include <QPlainTextEdit>

namespace kesto {

MemoWindow::MemoWindow(const QString& text, bool entry, QWidget* parent) : QMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    setWindowTitle(QString());
    resize(480, 360);
    edit_ = new QPlainTextEdit(this);
    edit_->setPlainText(text);
    edit_->setReadOnly(!entry);
    setCentralWidget(edit_);
    // This is connected after the first setPlainText, so showing the field's own text emits
    // nothing. The setPlainText in openFile does emit, so a loaded file is handed back just like
    // typed text.
    connect(edit_, &QPlainTextEdit::textChanged, this, [this] { Q_EMIT textEdited(edit_->toPlainText()); });

    QMenu* file = menuBar()->addMenu(QStringLiteral("文件"));
    open_ = file->addAction(QStringLiteral("打开"), this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("文本文件(*.txt)"));
        if (!path.isEmpty())
            openFile(path);
    });
    open_->setVisible(entry);
    saveAs_ = file->addAction(QStringLiteral("另存为"), this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("文本文件(*.txt)"));
        if (!path.isEmpty())
            saveFile(path);
    });
    file->addAction(QStringLiteral("关闭"), this, &QWidget::close);
}

void MemoWindow::openFile(const QString& path)
{
    try {
        edit_->setPlainText(decodeText(FileFields::fileBytes(path)).text);
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
    }
}

void MemoWindow::saveFile(const QString& path)
{
    try {
        // The file is always written as UTF-8, however an opened file was decoded.
        FileFields::saveBytes(edit_->toPlainText().toUtf8(), path);
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
    }
}

} // namespace kesto
