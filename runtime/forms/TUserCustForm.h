#pragma once

#include <QDialog>

class QComboBox;
class QListWidget;
class QPushButton;

namespace kesto {

// "使用自定义界面与否": switches the designed screen of each table of a system on or
// off. The check marks start unticked every time; "确定" writes every listed table's
// single-table key and keeps the dialog open.
class TUserCustForm : public QDialog {
    Q_OBJECT
public:
    explicit TUserCustForm(QWidget* parent = nullptr);

    QComboBox* systemBox() const { return systems_; }
    QListWidget* tableList() const { return tables_; }
    QPushButton* okButton() const { return ok_; }
    // Fills the systems afresh (done each time the dialog is shown).
    void refill();
    void chooseSystem(const QString& system);
    void accept() override;

protected:
    bool event(QEvent* e) override;

private:
    QComboBox* systems_;
    QListWidget* tables_;
    QPushButton* ok_;
};

} // namespace kesto
