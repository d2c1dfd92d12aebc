#pragma once

#include "formdesigner/template/FormAssignment.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;

namespace kesto::form {

// "选择数据库表": one of `systems` (the user's permitted systems), one of its tables,
// and the views the screen is for ("用于单表模式" preset, "用于主从表模式").
class TSelFormTable : public QDialog {
    Q_OBJECT
public:
    explicit TSelFormTable(const QStringList& systems, QWidget* parent = nullptr);
    QComboBox* systemBox() const { return systems_; }
    QListWidget* tableList() const { return tables_; }
    QCheckBox* singleBox() const { return single_; }
    QCheckBox* detailBox() const { return detail_; }
    void chooseSystem(const QString& system);
    QString table() const;
    FormModes modes() const;

private:
    QComboBox* systems_;
    QStringList systemNames_;
    QListWidget* tables_;
    QCheckBox* single_;
    QCheckBox* detail_;
};

// "设置界面模式": the two view check boxes alone.
class TModeForm : public QDialog {
    Q_OBJECT
public:
    explicit TModeForm(QWidget* parent = nullptr);
    QCheckBox* singleBox() const { return single_; }
    QCheckBox* detailBox() const { return detail_; }
    FormModes modes() const;

private:
    QCheckBox* single_;
    QCheckBox* detail_;
};

// "版面大小": width, height and name of the area; a box typed into with anything but
// digits is emptied. "确定" wants all three filled.
class TPageSizeForm : public QDialog {
    Q_OBJECT
public:
    TPageSizeForm(const QString& name, int width, int height, QWidget* parent = nullptr);
    QLineEdit* widthBox() const { return width_; }
    QLineEdit* heightBox() const { return height_; }
    QLineEdit* nameBox() const { return name_; }
    // The size on "确定"; zero for both when cancelled.
    QSize result() const { return result_; }
    void confirm();

private:
    QLineEdit* width_;
    QLineEdit* height_;
    QLineEdit* name_;
    QSize result_;
};

} // namespace kesto::form
