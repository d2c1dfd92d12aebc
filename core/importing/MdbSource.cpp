/*
 * Runs the mdbtools programs as child processes to list an Access file's tables, fetch a table's
 * CREATE TABLE text in SQLite's dialect and stream its rows as CSV for CsvSource to parse. Every
 * run goes through start, so each tool gets the same environment and the ChildLimits limits. Every
 * run also ends in checkFinished or timedOut, so a crash, a stall or a non-zero exit becomes an
 * Error. MdbTableSource feeds mdb-export's output to CsvSource through supply. MdbSource::load
 * runs the CREATE statement in the scratch database and inserts the streamed rows in one
 * transaction.
 */
#include "core/importing/MdbSource.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/importing/ChildLimits.h"
#include "core/importing/CsvSource.h"
#include "core/importing/RowInserter.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVariant>

namespace kesto {
namespace {

// Starts from the program's own environment, so the tools are still found on the path. A
// MDB_JET3_CHARSET that is already set is kept. MDB_ICONV is always UTF-8 because every reader
// here decodes the tools' output with fromUtf8.
QProcessEnvironment toolEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Access 97 files hold text in the machine's code page, which here is GB.
    if (!env.contains(QStringLiteral("MDB_JET3_CHARSET")))
        env.insert(QStringLiteral("MDB_JET3_CHARSET"), QStringLiteral("CP936"));
    env.insert(QStringLiteral("MDB_ICONV"), QStringLiteral("UTF-8"));
    return env;
}

void start(QProcess& p, const QString& program, const QStringList& args)
{
    // The environment has to be in place before startLimited launches the program, since QProcess
    // applies it only at start.
    p.setProcessEnvironment(toolEnvironment());
    startLimited(p, program, args);
}

// Call only once the process has ended. childFailure's reason, a crash or a limit, wins over the
// exit code. A non-zero exit then reports the tool's trimmed standard error, or the program's name
// when that is empty.
void checkFinished(QProcess& p, const QString& program, const QString& file)
{
    if (const QString why = childFailure(p, file); !why.isEmpty())
        throw Error(why);
    if (p.exitCode() != 0) {
        const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
        throw Error(err.isEmpty() ? QStringLiteral("%1 出错").arg(program) : err);
    }
}

[[noreturn]] void timedOut(QProcess& p, const QString& file)
{
    p.kill();
    p.waitForFinished(5000);
    throw Error(QStringLiteral("文件打开出错！  读取%1超过了%2秒的时间限制").arg(QFileInfo(file).fileName()).arg(ChildLimits::current().seconds));
}

// The tools take the file and the table after "--", so a name that starts with "-" is
// never read as an option.
QString runTool(const QString& program, const QStringList& args, const QString& file)
{
    QProcess p;
    start(p, program, args);
    // One limit covers the whole run, and the output is read only after the tool has ended, so it
    // is held whole in memory.
    if (!p.waitForFinished(ChildLimits::current().seconds * 1000))
        timedOut(p, file);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    checkFinished(p, program, file);
    return out;
}

// The column names of a CREATE TABLE statement that hold bytes.
QSet<QString> byteColumns(const QString& create)
{
    // Matches each line that opens with a name in backticks, double quotes or brackets, then takes
    // the type up to the next comma: "  [Photo] OLE," gives Photo and OLE. Types are upper-cased
    // so any letter case matches.
    static const QRegularExpression column(QStringLiteral("^\\s*[`\"\\[](.+?)[`\"\\]]\\s+([^,]+)"),
                                           QRegularExpression::MultilineOption);
    QSet<QString> out;
    for (auto it = column.globalMatch(create); it.hasNext();) {
        const auto m = it.next();
        const QString type = m.captured(2).toUpper();
        if (type.contains(QLatin1String("BLOB")) || type.contains(QLatin1String("OLE"))
            || type.contains(QLatin1String("BINARY")))
            out.insert(m.captured(1));
    }
    return out;
}

} // namespace

bool MdbTools::available()
{
    for (const char* tool : {"mdb-tables", "mdb-schema", "mdb-export"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    return true;
}

QStringList MdbTools::tables(const QString& file)
{
    QStringList out;
    for (const QString& line :
         runTool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), QStringLiteral("--"), file}, file).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString name = line.trimmed();
        if (!name.isEmpty())
            out.append(name);
    }
    return out;
}

QString MdbTools::createStatement(const QString& file, const QString& table)
{
    const QString ddl = runTool(QStringLiteral("mdb-schema"),
                                {QStringLiteral("--table=") + table, QStringLiteral("--no-indexes"),
                                 QStringLiteral("--no-relations"), QStringLiteral("--"), file, QStringLiteral("sqlite")},
                                file);
    for (const QString& statement : ddl.split(QLatin1Char(';'))) {
        QStringList lines;
        for (const QString& l : statement.split(QLatin1Char('\n')))
            if (!l.trimmed().startsWith(QLatin1String("--")))
                lines.append(l);
        const QString s = lines.join(QLatin1Char('\n')).trimmed();
        if (s.startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive))
            return s;
    }
    throw Error(QStringLiteral("不能读取数据库表 %1").arg(table));
}

// createStatement runs first, as its own mdb-schema call, to learn the byte columns; only then
// does mdb-export start. CsvSource is built on supply, so its columns come from the export's own
// output. -b hex turns byte columns into hex text, which next decodes.
MdbTableSource::MdbTableSource(const QString& file, const QString& table) : file_(file), table_(table)
{
    const QSet<QString> bytes = byteColumns(MdbTools::createStatement(file, table));
    start(process_, QStringLiteral("mdb-export"),
          {QStringLiteral("-D"), QStringLiteral("%Y-%m-%d"), QStringLiteral("-T"), QStringLiteral("%Y-%m-%d %H:%M:%S"),
           QStringLiteral("-b"), QStringLiteral("hex"), QStringLiteral("--"), file, table});
    csv_ = std::make_unique<CsvSource>([this](QString& text) { return supply(text); });
    for (SourceColumn c : csv_->columns()) {
        c.binary = bytes.contains(c.name);
        columns_ << c;
    }
}

MdbTableSource::~MdbTableSource()
{
    // The CSV reader goes first because its callback captures this and reads process_.
    csv_.reset();
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

// With "a,b\nc," buffered, the cut falls on the newline: "a,b\n" goes out and "c," waits for more.
// Once the tool has ended with nothing unread, all that is left goes out, and an empty buffer ends
// the stream after checkFinished.
bool MdbTableSource::supply(QString& text)
{
    // Whole lines only: a character is never cut.
    while (true) {
        // It waits only when nothing is buffered. A false wait counts as a stall only if the tool
        // is still running, since waitForReadyRead also fails when the process ends.
        if (process_.bytesAvailable() == 0 && process_.state() != QProcess::NotRunning
            && !process_.waitForReadyRead(ChildLimits::current().seconds * 1000) && process_.state() != QProcess::NotRunning)
            timedOut(process_, file_);
        carry_ += process_.readAllStandardOutput();
        // Output that arrived before the end is still unread while bytesAvailable is non-zero, so
        // finished waits for that too.
        const bool finished = process_.state() == QProcess::NotRunning && process_.bytesAvailable() == 0;
        const qsizetype cut = finished ? carry_.size() - 1 : carry_.lastIndexOf('\n');
        if (cut >= 0) {
            text = QString::fromUtf8(carry_.constData(), cut + 1);
            carry_.remove(0, cut + 1);
            return true;
        }
        if (finished) {
            checkFinished(process_, QStringLiteral("mdb-export"), file_);
            return false;
        }
    }
}

bool MdbTableSource::next(QVariantList& row)
{
    if (!csv_->next(row))
        return false;
    // Only non-null values of byte columns are decoded, so "4142" becomes the bytes AB. Both
    // bounds guard a row whose length differs from the header.
    for (int i = 0; i < columns_.size() && i < row.size(); ++i)
        if (columns_.at(i).binary && !row.at(i).isNull())
            row[i] = QByteArray::fromHex(row.at(i).toString().toLatin1());
    return true;
}

std::unique_ptr<MdbSource> MdbSource::open(const QString& file)
{
    std::unique_ptr<MdbSource> s(new MdbSource);
    s->file_ = file;
    if (!s->dir_.isValid())
        throw Error(QStringLiteral("不能创建临时文件夹"));
    s->tables_ = MdbTools::tables(file);
    ConnectionSettings cs;
    cs.kind = DbKind::SQLite;
    cs.sqliteFile = s->dir_.filePath(QStringLiteral("mdb.db"));
    cs.createIfMissing = true;
    s->db_ = Database::open(cs);
    return s;
}

MdbSource::~MdbSource()
{
    db_.reset(); // before the scratch folder goes
}

QList<QVariantList> MdbSource::parseCsv(const QString& text)
{
    return CsvSource::records(text);
}

// loaded_ is marked only after the commit, so an Error in any step leaves the table unmarked.
void MdbSource::load(const QString& table)
{
    if (loaded_.contains(table))
        return;
    const QString create = MdbTools::createStatement(file_, table);
    MdbTableSource source(file_, table);
    QStringList names;
    for (const SourceColumn& c : source.columns())
        names << c.name;
    Transaction t(*db_);
    db_->exec(create);
    {
        // The inserter is scoped so it is finished and destroyed before the transaction commits.
        RowInserter insert(*db_, table, names);
        QVariantList row;
        while (source.next(row))
            insert.insert(row);
        insert.finish();
    }
    t.commit();
    loaded_.insert(table);
}

} // namespace kesto
