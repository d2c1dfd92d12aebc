#pragma once

#include "core/query/JoinSelection.h"
#include "runtime/query/QueryDialogs.h"

#include "core/workspace/Commands.h"

#include <QObject>

namespace kesto {

class TMainForm;

// Attaches the query system's commands to the main window: "单项查询", "范围查询",
// "一般查询", "高级查询", "排序", "定位查找" (menu "查询" and the 查询 button),
// "查询方式设置" and "设置排序字段" (menu "系统设置"), and the first-letter search. The
// dialogs gather the request; the window runs it (runQuery/showAllRecords).
//
// Owned by the window: new MainFormQueries(form);
class MainFormQueries : public QObject {
    Q_OBJECT
public:
    explicit MainFormQueries(TMainForm& form);

    QueryContext context() const;
    // Runs what a dialog asked for: the first-letter search when it was ticked, else the
    // query; "数据库中没有您要查找的记录  " when nothing matches.
    void run(const QueryRequest& request, const QString& order);
    // All records, then the first row whose field has the typed initials; each "是" goes
    // on from there, "否" stays on the row found.
    void firstLetterSearch(int field, const QString& typed);
    // "定位查找" with up to four (field, value) pairs.
    void locate(const QList<QPair<int, QString>>& pairs);

    void singleItemQuery();
    void rangeQuery();
    void generalQuery();
    void advancedQuery();
    void sortDialog();
    void findDialog();
    void setQueryWay();
    void setDefaultOrder();
    void multiTableQuery();
    // The advanced query as the condition of "高级批量修改": its condition text, empty
    // after "取消".
    QString batchModifyCondition(QWidget* parent);

private:
    void command(Cmd command);
    void landOn(int row);
    bool hasSource() const;

    TMainForm& form_;
    JoinSelection join_; // the multi-table query's tables and fields
};

} // namespace kesto
