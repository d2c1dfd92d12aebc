#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace kesto {

// "输入SQL语句": a multi-line text box with "确定" and "取消"; "取消" empties the text.
class SqlEditDialog : public QDialog {
    Q_OBJECT
public:
    explicit SqlEditDialog(QWidget* parent = nullptr);
    QString text() const;
    QPlainTextEdit* editor() const { return edit_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    QPlainTextEdit* edit_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace kesto
