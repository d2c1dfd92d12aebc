/*
 * Shows picture bytes in a window that deletes itself when closed. The bytes are loaded into a
 * pixmap that a label displays. Bytes that fail to load leave a null pixmap and a 200×160 window.
 * "另存为" asks for a path, adds a suffix from the chosen filter only when the name has none, and
 * calls saveAs. saveAs then picks the format from the file name alone.
 */
#include "runtime/editing/PictureWindow.h"

#include "controls/Messenger.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>

namespace kesto {

PictureWindow::PictureWindow(const QByteArray& bytes, QWidget* parent) : QMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("图像"));
    pixmap_.loadFromData(bytes);
    view_ = new QLabel(this);
    view_->setPixmap(pixmap_);
    setCentralWidget(view_);
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件"));
    file->addAction(QStringLiteral("另存为"), this, [this] {
        QString filter;
        const QString path = QFileDialog::getSaveFileName(this, QString(), QString(),
                                                          QStringLiteral("Bitmaps (*.bmp);;JPEG (*.jpg)"), &filter);
        if (path.isEmpty())
            return;
        QString target = path;
        const bool jpeg = filter.startsWith(QLatin1String("JPEG"));
        // Only a name without a suffix takes one from the filter. A typed suffix decides the
        // format in saveAs: "a.jpeg" becomes a JPEG even under the Bitmaps filter.
        if (QFileInfo(target).suffix().isEmpty())
            target += jpeg ? QStringLiteral(".jpg") : QStringLiteral(".bmp");
        saveAs(target);
    });
    file->addAction(QStringLiteral("关闭"), this, &QWidget::close);
    if (!pixmap_.isNull())
        resize(pixmap_.size() + QSize(0, menuBar()->sizeHint().height()));
    else
        resize(200, 160);
}

bool PictureWindow::saveAs(const QString& path)
{
    const bool jpeg = path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive)
                      || path.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive);
    // A null pixmap is never saved and counts as a failure. JPEG is written at quality 75, BMP
    // with the default quality (-1).
    const bool ok = !pixmap_.isNull() && pixmap_.save(path, jpeg ? "JPG" : "BMP", jpeg ? 75 : -1);
    if (!ok)
        Messenger::current().error(QStringLiteral("不能写入文件%1").arg(QFileInfo(path).fileName()),
                                   QStringLiteral("错误   "));
    return ok;
}

} // namespace kesto
