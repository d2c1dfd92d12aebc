#pragma once

#include <QObject>

namespace kesto {

class TMainForm;

// "从它表中导入数据" and "转移记录到它表" of the main window's "多表操作" menu. Owned by
// the window: new MainFormMultiTable(form);
class MainFormMultiTable : public QObject {
    Q_OBJECT
public:
    explicit MainFormMultiTable(TMainForm& form);

    void importFromOtherTable();
    void moveRecordToOtherTable();

private:
    TMainForm& form_;
};

} // namespace kesto
