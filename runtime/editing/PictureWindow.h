#pragma once

#include <QMainWindow>

class QLabel;

namespace kesto {

// A picture enlarged: the window "图像", sized to the picture, with menu "文件":
// "另存为" (a bitmap or a JPEG by the chosen filter) and "关闭". Bytes that are no
// picture show an empty window.
class PictureWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit PictureWindow(const QByteArray& bytes, QWidget* parent = nullptr);

    QLabel* view() const { return view_; }
    // Saves as BMP, or as JPEG when the name ends in .jpg; reports a failure.
    bool saveAs(const QString& path);

private:
    QLabel* view_;
    QPixmap pixmap_;
};

} // namespace kesto
