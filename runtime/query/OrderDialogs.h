#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kesto {

class ConfigFile;
class Database;
class SortRows;

// "排序" (TOrderForm): up to four sort keys; the first min(fields − 1, 4) rows usable.
// "确定" without a first row: "未设置排序字段！  ", the dialog stays.
class TOrderForm : public QDialog {
    Q_OBJECT
public:
    TOrderForm(const QStringList& displayNames, const QStringList& columns, QWidget* parent = nullptr);
    SortRows* rows() const { return rows_; }
    QPushButton* okButton() const { return ok_; }
    // The order text; empty after "取消".
    const QString& order() const { return order_; }

private:
    SortRows* rows_;
    QPushButton* ok_;
    QString order_;
};

// "设置排序字段" (TSetOrderForm): a table's default order, written to section
// "OrderField" of the data folder's file ("设置完毕！  "); stays open for more tables.
class TSetOrderForm : public QDialog {
    Q_OBJECT
public:
    TSetOrderForm(Database& db, const QString& dataIniPath, QWidget* parent = nullptr);
    QComboBox* systemBox() const { return systems_; }
    QComboBox* tableBox() const { return tables_; }
    QListWidget* fieldList() const { return fields_; }
    QListWidget* directionList() const { return directions_; }
    QPushButton* okButton() const { return ok_; }

    void chooseSystem(const QString& system);
    void chooseTable(const QString& table);
    // "c1 ASC,c2 DESC" from the check states, in list order.
    QString orderText() const;
    void save();

private:
    Database& db_;
    QString iniPath_;
    QComboBox* systems_;
    QComboBox* tables_;
    QListWidget* fields_;
    QListWidget* directions_;
    QPushButton* ok_;
};

// "设置查询方式" (TSetWayForm): the 查询 button's default way. "确定" writes it and gives
// it (1 单项, 2 范围, 0 综合, 3 一般, 4 高级); "取消" gives nothing.
class TSetWayForm : public QDialog {
    Q_OBJECT
public:
    explicit TSetWayForm(int current, QWidget* parent = nullptr);
    QList<QRadioButton*> options() const { return options_; }
    QPushButton* okButton() const { return ok_; }
    int way() const;

private:
    QList<QRadioButton*> options_;
    QPushButton* ok_;
};

} // namespace kesto
