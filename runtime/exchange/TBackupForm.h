#pragma once

#include "core/exchange/SystemBackup.h"

#include <QDialog>
#include <functional>

class QListWidget;

namespace kesto {

// "备份" (mode 1) and "恢复" (mode 2): the ticked files of the running system copied into
// "Backup" of the program folder or a chosen folder, or back from there. A file that
// could not be copied is reported; "备份完毕！" / "恢复完毕！" only when all were.
class TBackupForm : public QDialog {
    Q_OBJECT
public:
    enum Mode { Backup = 1, Restore = 2 };
    TBackupForm(Mode mode, QWidget* parent = nullptr);

    // Replaceable for tests: the file dialog of "备份为"/"恢复为" (empty: cancelled).
    std::function<QString()> askFile;
    // Around a restore: let go of the database before, open it again after.
    std::function<void()> beforeRestore;
    std::function<void()> afterRestore;

    QListWidget* list() const { return list_; }
    // Copies into or out of `folder`; true when every ticked file was copied. `setName`
    // names the set by its database file ("x.db"; empty: the default names).
    bool run(const QString& folder, const QString& setName = {});

    // The file dialogs' filter: backup databases and configuration files.
    static QString fileFilter();
    // The set a chosen file belongs to: "x.db" for "x.db", "x.sys.ini" and
    // "x.data.sys.ini"; empty for the default set's "sys.ini" and "data.sys.ini".
    static QString setNameOf(const QString& file);

private:
    QList<exchange::BackupItem> ticked() const;

    Mode mode_;
    QList<exchange::BackupItem> items_;
    QListWidget* list_;
};

} // namespace kesto
