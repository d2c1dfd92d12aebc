/*
 * Builds the config entry that lists a designed report under its master table, and saves a
 * template before recording it. The key is taken from the file name and the value is either the
 * bare name or a cleaned absolute path, depending on the folder. saveTemplate registers only after
 * writeTemplateFile returns.
 */
#include "reportdesigner/template/TemplateRegistry.h"

#include "reportdesigner/template/TemplateFile.h"

#include <QDir>
#include <QFileInfo>

namespace kesto::report {

QString reportSection(const QString& masterTable)
{
    return masterTable + QStringLiteral("Report");
}

QString registrationKey(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    // Case-insensitive and applied once, so "A.PRN" gives "A" and "a.prn.prn" gives "a.prn".
    if (name.endsWith(QStringLiteral(".prn"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

QString registrationValue(const QString& path, const QString& folder)
{
    const QFileInfo file(path);
    const QString fileFolder = QDir::cleanPath(file.absolutePath());
    // Both paths are made absolute and cleaned, so "data/" and "./data" name the same folder. The
    // string comparison is exact, so a folder that differs only in case counts as elsewhere.
    const QString given = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (fileFolder == given)
        return file.fileName();
    return QDir::cleanPath(file.absoluteFilePath());
}

void registerTemplate(ConfigFile& ini, const QString& masterTable, const QString& path, const QString& folder)
{
    ini.writeString(reportSection(masterTable), registrationKey(path), registrationValue(path, folder));
}

void saveTemplate(const ReportTemplate& t, const QString& path, ConfigFile& ini, const QString& folder)
{
    writeTemplateFile(t, path);
    registerTemplate(ini, t.tableName, path, folder);
}

} // namespace kesto::report
