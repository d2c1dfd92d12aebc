/*
 * Chooses and opens a reader for an import file by its extension, and supplies shared error texts.
 * Text and most database files are read in this process. The old workbook format and one database
 * kind go to a child program through IsolatedSource. Failures surface as Error carrying a message
 * meant for the user, raised before any row is read.
 */
#include "core/importing/ImportSource.h"

#include "core/Error.h"
#include "core/importing/CsvSource.h"
#include "core/importing/DbfSource.h"
#include "core/importing/IsolatedSource.h"
#include "core/importing/MdbSource.h"
#include "core/importing/XlsxSource.h"

#include <QFileInfo>

namespace kesto {

bool ImportSource::nextUtf8(Utf8Row&)
{
    // This is the default for sources without UTF-8 rows; callers ask offersUtf8Rows first, and
    // reaching this raises an Error.
    throw Error(QStringLiteral("此数据来源不能按文本逐行读取"));
}

std::unique_ptr<ImportSource> openImportSource(const SourceRequest& request)
{
    const QFileInfo info(request.path);
    if (!info.isFile())
        throw Error(QStringLiteral("文件打开出错！  没有文件%1").arg(request.path));
    // The extension is compared in lower case, so "DATA.CSV" opens as text.
    const QString ext = info.suffix().toLower();
    if (ext == QLatin1String("csv"))
        return std::make_unique<CsvSource>(request.path, request.encoding);
    if (ext == QLatin1String("dbf"))
        return std::make_unique<DbfSource>(request.path, request.encoding);
    // Only the two kinds above honour an encoding; any other kind given one is refused rather than
    // read with the encoding ignored.
    if (!request.encoding.isEmpty())
        throw Error(QStringLiteral("只有.csv和.dbf文件可以指定编码：%1").arg(info.fileName()));
    if (ext == QLatin1String("mdb") || ext == QLatin1String("accdb")) {
        if (!MdbTools::available())
            throw Error(QStringLiteral("本机没有安装mdbtools，不能打开ACCESS数据库文件！  "));
        const QStringList tables = MdbTools::tables(request.path);
        QString table;
        // Table names match ignoring case; if several match, the last one wins.
        for (const QString& t : tables)
            if (t.compare(request.table, Qt::CaseInsensitive) == 0)
                table = t;
        // With no match, a file holding a single table uses it whatever name was asked for, an
        // empty one included.
        if (table.isEmpty() && tables.size() == 1)
            table = tables.first();
        // An empty list also leaves `table` empty, so this test must come before the not-found one
        // to give its own message.
        if (tables.isEmpty())
            throw Error(QStringLiteral("这是一个空的无数据表的数据库！  "));
        if (table.isEmpty())
            throw Error(QStringLiteral("数据库文件中没有表%1，它的表有：%2").arg(request.table, tables.join(QStringLiteral("、"))));
        return std::make_unique<MdbTableSource>(request.path, table);
    }
    if (ext == QLatin1String("db"))
        return std::make_unique<IsolatedSource>(IsolatedSource::Kind::Paradox, request.path);
    if (ext == QLatin1String("xls") || ext == QLatin1String("xlsx"))
        return openWorkbook(request.path, request.workbook);
    throw Error(QStringLiteral("不能导入这种文件：%1（可导入 .csv、.xlsx、.xls、.dbf、.db、.mdb）").arg(info.fileName()));
}

QString outOfMemoryMessage(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // An empty path gives the shorter message, which names no file.
    return name.isEmpty() ? QStringLiteral("内存不足，导入已停止，没有导入任何记录！  ")
                          : QStringLiteral("文件打开出错！  读取%1时内存不足（文件太大或已损坏），没有导入任何记录").arg(name);
}

std::unique_ptr<ImportSource> openWorkbook(const QString& path, const WorkbookOptions& options)
{
    // Any suffix other than xls, in any letter case, goes to the xlsx reader.
    if (QFileInfo(path).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        return std::make_unique<IsolatedSource>(IsolatedSource::Kind::Workbook, path, options);
    return std::make_unique<XlsxSource>(path, options);
}

} // namespace kesto
