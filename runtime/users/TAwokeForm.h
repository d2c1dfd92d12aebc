#pragma once

#include <QDialog>

class QComboBox;

namespace kesto {

class ConfigFile;
class Database;

// "设置提醒": which table reminds of what, and how many days ahead. "确定" writes the
// setting into the data-folder file; "取消" writes nothing.
class TAwokeForm : public QDialog {
    Q_OBJECT
public:
    TAwokeForm(Database& db, ConfigFile& dataIni, QWidget* parent = nullptr);

    void chooseSystem(const QString& system);
    void chooseTable(const QString& table);
    // "确定": false (message shown) while a box is empty.
    bool confirm();

    // 0 system, 1 table, 2 date column, 3 subject, 4 content, 5 days.
    QComboBox* box(int index) const { return boxes_[index]; }

private:
    void fillTables();
    void fillColumns();

    Database& db_;
    ConfigFile& ini_;
    QComboBox* boxes_[6] = {};
};

// "今日提醒": the reminder lines, one per line, in a box with both scroll bars.
class TAwokeMemoForm : public QDialog {
    Q_OBJECT
public:
    explicit TAwokeMemoForm(const QStringList& lines, QWidget* parent = nullptr);
};

} // namespace kesto
