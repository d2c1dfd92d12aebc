#include "runtime/importing/ImportRun.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/config/ConfigFile.h"
#include "core/relations/LevelRules.h"

#include <QApplication>
#include <QProgressDialog>

namespace kesto {

qint64 runImport(QWidget* parent, const ImportTarget& target, ImportSource& source, const ImportMapping& mapping,
                 const ImportRange& range)
{
    QProgressDialog progress(QStringLiteral("正在导入……"), QStringLiteral("取消"), 0, 0, parent);
    progress.setWindowTitle(QStringLiteral("导入  "));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(800);
    try {
        LevelRules rules = loadWriteRules(*target.db, ConfigFile(target.dataIniPath), target.system, target.fields,
                                          target.table);
        ImportWriter writer(*target.db, target.table, target.fields);
        writer.setRules(&rules);
        writer.setProgress(
            [&](qint64 read) {
                progress.setLabelText(QStringLiteral("正在导入……已读%1行").arg(read));
                progress.setValue(0);
                QApplication::processEvents();
                return !progress.wasCanceled();
            },
            500);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ImportResult result;
        try {
            result = writer.run(source, mapping, range);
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
