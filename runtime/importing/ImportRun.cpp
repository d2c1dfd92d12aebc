/*
 * Drives a dialog's import: it loads the table's write rules, runs an ImportWriter inside a
 * LongWrite that is committed only when the run was not cancelled, and reports the outcome in
 * message boxes. Each path closes the progress window before its message appears, and the wait
 * cursor is restored even when the writer throws.
 */
#include "runtime/importing/ImportRun.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/auth/UserRights.h"
#include "core/config/ConfigFile.h"
#include "core/db/LongWrite.h"
#include "core/relations/LevelRules.h"
#include "runtime/shell/WorkProgress.h"

#include <QApplication>

namespace kesto {

qint64 runImport(QWidget* parent, const ImportTarget& target, ImportSource& source, const ImportMapping& mapping,
                 const ImportRange& range)
{
    WorkProgress progress(parent, QStringLiteral("导入  "), QStringLiteral("正在导入……"));
    try {
        LevelRules rules = loadWriteRules(*target.db, ConfigFile(target.dataIniPath), target.system, target.fields,
                                          target.table);
        ImportWriter writer(*target.db, target.table, target.fields);
        writer.setRules(&rules);
        // The writer calls back every 500 rows with the count read so far, and the callback
        // returns what progress.step returns.
        writer.setProgress(
            [&](qint64 read) { return progress.step(QStringLiteral("正在导入……已读%1行").arg(read)); },
            500);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ImportResult result;
        // The inner catch restores the override cursor before rethrowing, so the outer handlers
        // never leave the wait cursor set.
        try {
            // The other users' writes wait for the import, told who holds the system.
            LongWrite write(*target.db, {CurrentUser::instance().name, QStringLiteral("导入"), target.table, {}});
            result = writer.run(source, mapping, range);
            // A cancelled run leaves the LongWrite uncommitted when it goes out of scope.
            if (!result.cancelled)
                write.commit();
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        progress.close();
        if (result.cancelled) {
            Messenger::current().info(QStringLiteral("导入已取消，没有导入任何记录。"), QStringLiteral("提示   "));
            return 0;
        }
        if (!result.repeatedFields.isEmpty()) {
            QStringList names;
            for (const QString& f : result.repeatedFields)
                names << target.fields.aliases.value(target.fields.indexOf(f), f);
            Messenger::current().warning(QStringLiteral("导入的记录中，以下字段的值与已有记录重复：%1").arg(names.join(QStringLiteral("、"))),
                                         QStringLiteral("警告  "));
        }
        QString done = QStringLiteral("导入完毕！  \n共导入%1条记录。").arg(result.rows);
        if (!result.madeIndexes.isEmpty())
            done += QStringLiteral("\n为保持关联和规则，已建立缺少的索引：%1").arg(result.madeIndexes.join(QStringLiteral("、")));
        Messenger::current().info(done, QStringLiteral("导入完毕  "));
        return result.rows;
    } catch (const Error& e) {
        progress.close();
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
        return 0;
    } catch (const std::bad_alloc&) {
        // The writer's transaction is rolled back on the way out: nothing is written.
        progress.close();
        Messenger::current().error(outOfMemoryMessage(QString()), QStringLiteral("错误   "));
        return 0;
    }
}

} // namespace kesto
