#pragma once

#include <QDialog>

class QPushButton;
class QRadioButton;

namespace kesto {

class ConfigFile;

// "系统启动设置": the subsystem entered at start-up. "确定" writes `Star` into [Form] of
// the given file (the program-folder sys.ini): 1 the entry system, 2 the query system,
// 0 neither, also when no choice is checked. Closing the window writes nothing.
class TStarForm : public QDialog {
    Q_OBJECT
public:
    explicit TStarForm(const ConfigFile& programIni, QWidget* parent = nullptr);

    QRadioButton* option(int star) const; // 1 entry, 2 query, 0 neither
    QPushButton* okButton() const { return ok_; }

private:
    QString iniPath_;
    QRadioButton* entry_;
    QRadioButton* query_;
    QRadioButton* none_;
    QPushButton* ok_;
};

} // namespace kesto
