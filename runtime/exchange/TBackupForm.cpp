/*
 * Backup and restore dialog that lists every backup item, each ticked by default. "备份"/"恢复" copies
 * the ticked items into or out of the default backup folder, and "备份为"/"恢复为" uses a folder taken
 * from a file chosen in a dialog. run gathers the failures of all copies and reports them
 * together, or shows a done message when there are none. In restore mode the optional
 * beforeRestore and afterRestore hooks wrap the copying.
 */
#include "runtime/exchange/TBackupForm.h"

#include "controls/Messenger.h"
#include "core/config/Folders.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {

TBackupForm::TBackupForm(Mode mode, QWidget* parent)
    : QDialog(parent), mode_(mode), items_(exchange::backupItems()), list_(new QListWidget(this))
{
    // The mode sets the title, the button captions and whether askFile shows a save or an open
    // dialog.
    const bool backup = mode == Backup;
    setWindowTitle(backup ? QStringLiteral("备份") : QStringLiteral("恢复"));
    for (const exchange::BackupItem& item : items_) {
        auto* row = new QListWidgetItem(item.title, list_);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Checked);
    }
    // The default askFile starts in the program folder at the ini file's name; the filter is
    // computed once, when the lambda is built.
    askFile = [this, backup, filter = fileFilter()] {
        const QString start = Folders::programFolder() + QLatin1String(Folders::IniName);
        return backup ? QFileDialog::getSaveFileName(this, windowTitle(), start, filter)
                      : QFileDialog::getOpenFileName(this, windowTitle(), start, filter);
    };
    auto* here = new QPushButton(backup ? QStringLiteral("备份") : QStringLiteral("恢复"), this);
    auto* as = new QPushButton(backup ? QStringLiteral("备份为") : QStringLiteral("恢复为"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    connect(here, &QPushButton::clicked, this, [this] { run(exchange::defaultBackupFolder()); });
    connect(as, &QPushButton::clicked, this, [this] {
        const QString file = askFile();
        if (!file.isEmpty())
            run(QFileInfo(file).absolutePath(), setNameOf(file));
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {here, as, close})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);
}

// Row i of the list is mapped to items_.at(i), so the list rows must keep the order of items_.
QList<exchange::BackupItem> TBackupForm::ticked() const
{
    QList<exchange::BackupItem> chosen;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->checkState() == Qt::Checked)
            chosen << items_.at(i);
    return chosen;
}

QString TBackupForm::fileFilter()
{
    // The file dialog separates patterns by blanks.
    return QStringLiteral("(*.db *.ini)");
}

// Examples: "x.db" gives "x.db"; "x.data.sys.ini" and "x.sys.ini" give "x.db"; "sys.ini" gives
// empty because it does not end with ".sys.ini"; any other name gives empty. The longer suffix is
// tried first so "x.data.sys.ini" does not become "x.data.db".
QString TBackupForm::setNameOf(const QString& file)
{
    const QString name = QFileInfo(file).fileName();
    if (name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        return name;
    // Checked by name because "data.sys.ini" ends with ".sys.ini" and would otherwise give
    // "data.db".
    if (name.compare(QLatin1String("data.sys.ini"), Qt::CaseInsensitive) == 0)
        return {};
    for (const QLatin1String suffix : {QLatin1String(".data.sys.ini"), QLatin1String(".sys.ini")})
        if (name.endsWith(suffix, Qt::CaseInsensitive) && name.size() > suffix.size())
            return name.left(name.size() - suffix.size()) + QStringLiteral(".db");
    return {};
}

bool TBackupForm::run(const QString& folder, const QString& setName)
{
    const QList<exchange::BackupItem> chosen = ticked();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QStringList failures;
    if (mode_ == Backup) {
        failures = exchange::backupTo(chosen, folder, setName);
    } else {
        // beforeRestore runs before any file is copied, and afterRestore runs even when some
        // copies failed.
        if (beforeRestore)
            beforeRestore();
        // An empty set name passes an empty path; otherwise the set's database file is given as a
        // path inside the folder.
        failures = exchange::restoreFrom(chosen, folder,
                                         setName.isEmpty() ? QString() : QDir(folder).filePath(setName));
        if (afterRestore)
            afterRestore();
    }
    // The wait cursor is dropped before any message box is shown.
    QApplication::restoreOverrideCursor();
    // Failures are listed one per line; false tells the caller that at least one ticked file was
    // not copied.
    if (!failures.isEmpty()) {
        Messenger::current().error(failures.join(QLatin1Char('\n')), QStringLiteral("错误   "));
        return false;
    }
    Messenger::current().warning(mode_ == Backup ? QStringLiteral("备份完毕！  ") : QStringLiteral("恢复完毕！  "),
                                 QStringLiteral("警告   "));
    return true;
}

} // namespace kesto
