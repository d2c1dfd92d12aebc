#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kesto {

// The one-line input dialog: a caption, a prompt and an edit box with a default text.
// "确定" hands back the text, "取消" or closing hands back an empty string.
class TInputDlg : public QDialog {
    Q_OBJECT
public:
    TInputDlg(const QString& caption, const QString& prompt, const QString& defaultText,
              QWidget* parent = nullptr);

    // Runs the dialog modally and returns what it handed back.
    static QString ask(const QString& caption, const QString& prompt, const QString& defaultText,
                       QWidget* parent = nullptr);

    // The text handed back by the last "确定"; empty after "取消", closing, or activation.
    QString resultText() const { return result_; }

    QLabel* promptLabel() const { return label_; }
    QLineEdit* edit() const { return edit_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    bool event(QEvent* e) override;

private:
    void confirm();
    void cancel();

    QLabel* label_;
    QLineEdit* edit_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QString result_;
};

} // namespace kesto
