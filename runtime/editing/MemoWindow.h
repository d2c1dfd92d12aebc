#pragma once

#include <QMainWindow>

class QAction;
class QPlainTextEdit;

namespace kesto {

// A memo field enlarged: caption empty, menu "文件" with "打开", "另存为", "关闭". In the
// entry system every change of the text is handed back at once (textEdited) and "打开"
// loads a text file; in the query system the text is read only and "打开" is hidden.
class MemoWindow : public QMainWindow {
    Q_OBJECT
public:
    MemoWindow(const QString& text, bool entry, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return edit_; }
    QAction* openAction() const { return open_; }
    QAction* saveAsAction() const { return saveAs_; }
    // The two file commands with their file already chosen.
    void openFile(const QString& path);
    void saveFile(const QString& path);

Q_SIGNALS:
    void textEdited(const QString& text);

private:
    QPlainTextEdit* edit_;
    QAction* open_;
    QAction* saveAs_;
};

} // namespace kesto
