#pragma once

#include "runtime/statistics/TPrintForm.h"

#include "core/workspace/Commands.h"

#include <QObject>
#include <optional>

namespace kesto {

class TMainForm;

// Attaches the "统计报表" menu to the main window: "一般统计", "普通报表" (also "文件/打印"),
// "主从报表", "汇总报表" and "图表分析". The window has already refused the commands that need the
// query system outside it.
//
// Owned by the window: new MainFormStatistics(form);
class MainFormStatistics : public QObject {
    Q_OBJECT
public:
    explicit MainFormStatistics(TMainForm& form);

    void generalStatistics();
    void plainReport();
    // Only for a master-detail view: the active detail tab's table under each master.
    void masterDetailReport();
    void summaryReport();
    void chart();

    // What the printed lists get from the window: its rows in its order, and for a
    // master-detail view the active detail tab's table and the link (nullopt when the
    // view is not one or has no link).
    static TPrintForm::Source listSource(TMainForm& form);
    static std::optional<TPrintForm::Source> masterDetailSource(TMainForm& form);

private:
    void command(Cmd command);
    TMainForm& form_;
};

} // namespace kesto
