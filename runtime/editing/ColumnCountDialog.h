#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kesto {

// "设置整体列数": group "整体列数" with "列数" (default "2") and "间距" (default "10"),
// buttons "确定" and "取消".
class ColumnCountDialog : public QDialog {
    Q_OBJECT
public:
    explicit ColumnCountDialog(QWidget* parent = nullptr);

    QLineEdit* columnsEdit() const { return columns_; }
    QLineEdit* intervalEdit() const { return interval_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The two numbers; nullopt after "取消" or when either is not a whole number.
    std::optional<std::pair<int, int>> values() const;

private:
    QLineEdit* columns_;
    QLineEdit* interval_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace kesto
