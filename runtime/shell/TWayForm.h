#pragma once

#include <QDialog>

class QPushButton;
class QRadioButton;

namespace kesto {

// "选择查询方式": which query the "查询" button runs this time. result() after exec():
// 1 单项, 2 范围, 3 一般, 4 高级 query, 5 all records; 0 after "取消".
class TWayForm : public QDialog {
    Q_OBJECT
public:
    explicit TWayForm(QWidget* parent = nullptr);

    int way() const { return way_; }
    QRadioButton* option(int way) const; // 1..5
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    QList<QRadioButton*> options_;
    QPushButton* ok_;
    QPushButton* cancel_;
    int way_ = 0;
};

} // namespace kesto
