#pragma once

#include <QProgressDialog>

namespace kesto {

// The progress window of long work (imports, bulk commands): it shows after a moment,
// keeps the window below from taking input, and "取消" asks the work to stop, which then
// writes nothing.
class WorkProgress {
public:
    WorkProgress(QWidget* parent, const QString& title, const QString& label);
    // Shows `label` (when given), lets the windows repaint and answers whether to go on.
    bool step(const QString& label = {});
    void close() { dialog_.close(); }

private:
    QProgressDialog dialog_;
};

} // namespace kesto
