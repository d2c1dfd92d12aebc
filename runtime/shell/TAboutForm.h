#pragma once

#include "core/db/Dialect.h"

#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;

namespace kesto {

// "关于...": the system title on a gradient header, the version line of the database
// kind, the maker's web site and support address (clicked: opened by the desktop), and
// "关闭".
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    using Opener = std::function<void(const QUrl&)>;

    TAboutForm(const QString& title, DbKind kind, Opener opener, QWidget* parent = nullptr);

    static QString versionLine(DbKind kind);
    static QUrl webSite();
    static QUrl supportMail();

    QLabel* titleLabel() const { return title_; }
    QLabel* line(int index) const { return lines_[index]; } // 0 version .. 4 second maker line

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Opener opener_;
    QLabel* title_ = nullptr;
    QLabel* lines_[5] = {};
};

} // namespace kesto
