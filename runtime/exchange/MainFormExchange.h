#pragma once

#include "core/exchange/TableExport.h"

#include <QObject>

namespace kesto {

class TMainForm;

// Attaches the exchange commands to the main window: "导出到Word中"/"导出到Excel中",
// "数据表另存为", "备份", "恢复", "压缩数据库" and "利用旧表创建新表". Owned by the window:
// new MainFormExchange(form);
class MainFormExchange : public QObject {
    Q_OBJECT
public:
    explicit MainFormExchange(TMainForm& form);

    // The export list of the open table: its display names over its columns, with the
    // query's condition and order; in a multi-table query, the join's rows.
    exchange::ExportSource mainRows() const;
    exchange::ExportSource joinRows() const;
    // The related rows of the level-2 grid, under their column names; no fields when
    // there is no such grid.
    exchange::ExportSource relatedRows() const;

    void exportCommand();
    void saveTableAs();
    void backup(int mode);
    void compact();

private:
    TMainForm& form_;
};

} // namespace kesto
