#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace kesto {

// "数据库表另存为": the system the copy is listed under and its name, preset to the
// table's name + "副本". "确定" closes only with both given.
class TSaveTableForm : public QDialog {
    Q_OBJECT
public:
    TSaveTableForm(const QStringList& systems, const QString& table, QWidget* parent = nullptr);
    QString system() const;
    QString tableName() const;
    QComboBox* systemBox() const { return system_; }
    QLineEdit* nameBox() const { return name_; }
    void confirm();

private:
    QComboBox* system_;
    QLineEdit* name_;
};

} // namespace kesto
