#pragma once

#include <QDialog>

class QProgressBar;

namespace kesto {

// The window a long generation shows: always on top, one bar, the caption telling what
// goes on. Each step repaints it and lets the program's windows repaint, without taking
// the user's input, so nothing looks frozen while the work runs in its command.
class TProgressForm : public QDialog {
    Q_OBJECT
public:
    explicit TProgressForm(const QString& caption, QWidget* parent = nullptr);

    void setMaximum(int maximum);
    void step(int value, const QString& caption);
    int value() const;
    int maximum() const;

private:
    QProgressBar* bar_;
};

} // namespace kesto
