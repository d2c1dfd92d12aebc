/*
 * Finds a report template either by path or by its name in the data folder's sys.ini. It also
 * writes a template's whole report to a PDF. The PDF is first drawn into a ".part" file beside the
 * target and moved over the target only after it was finished, so a failure leaves the target as
 * it was.
 */
#include "reportdesigner/render/PdfReport.h"

#include "core/Error.h"
#include "core/config/ConfigFile.h"
#include "core/db/OrderClause.h"
#include "reportdesigner/render/PageSink.h"
#include "reportdesigner/render/ReadSnapshot.h"
#include "reportdesigner/render/ReportRenderer.h"
#include "reportdesigner/template/TemplateFile.h"
#include "reportdesigner/template/TemplateLimits.h"
#include "reportdesigner/template/TemplateRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kesto::report {
namespace {

const QString IniName = QStringLiteral("sys.ini");

} // namespace

QString findTemplate(const QString& nameOrPath, const QString& dataFolder)
{
    // A name ending in ".prn" or containing '/' is taken as a path and never looked up in sys.ini.
    // The result is its absolute path, or empty when no such file exists.
    if (nameOrPath.endsWith(QStringLiteral(".prn"), Qt::CaseInsensitive) || nameOrPath.contains(QLatin1Char('/')))
        return QFileInfo::exists(nameOrPath) ? QFileInfo(nameOrPath).absoluteFilePath() : QString();
    const ConfigFile ini(QDir(dataFolder).filePath(IniName));
    const QString suffix = reportSection(QString());
    // Sections are tried in the order ini.sections() gives, and only those ending with the report
    // suffix count. The first value that names an existing file wins; relative values are resolved
    // inside dataFolder.
    for (const QString& section : ini.sections()) {
        if (!section.endsWith(suffix))
            continue;
        const QString value = ini.readString(section, nameOrPath);
        if (value.isEmpty())
            continue;
        const QString path = QFileInfo(value).isAbsolute() ? value : QDir(dataFolder).filePath(value);
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

int writePdfReport(Database& db, const QString& templatePath, const QString& dataFolder, const QString& pdfPath)
{
    const ReportTemplate t = readPrintTemplate(templatePath);
    const QString iniPath = QDir(dataFolder).filePath(IniName);
    // The master table's key in the "OrderField" section gives the sort order of the master rows.
    const QString order = orderClause(db.dialect(), ConfigFile(iniPath).readString(QStringLiteral("OrderField"), t.tableName));
    // The snapshot lives until the function returns, so pageCount and render read the same rows.
    const ReadSnapshot snapshot(db); // both passes see the same rows
    ReportRenderer renderer(db, t, ReportSource{{}, order, iniPath, {}}, dataFolder);
    if (renderer.pageCount() == 0)
        throw Error(QStringLiteral("the report has no pages: table %1 has no rows").arg(t.tableName));
    // Written beside the target and renamed over it only when whole: a reader sees the
    // old file or the new one, never neither. Messages name the user's file.
    const QString part = pdfPath + QStringLiteral(".part");
    const QString cannotWrite = QStringLiteral("cannot write %1").arg(pdfPath);
    int pages = 0;
    try {
        PdfSink sink(part);
        pages = renderer.render(sink);
        // finish runs inside the try, so a failure to end the document also removes the partial
        // file.
        sink.finish();
    } catch (const Error& e) {
        QFile::remove(part);
        // Errors raised while writing name the ".part" path; that path is replaced so the message
        // names the user's file.
        throw Error(QString(e.message()).replace(part, pdfPath));
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    // std::rename reports failure by a nonzero result and errno, which is read straight after the
    // failed call.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(pdfPath).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(part);
        throw Error(cannotWrite + QStringLiteral(": ") + reason);
    }
    return pages;
}

} // namespace kesto::report
