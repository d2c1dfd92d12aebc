/*
 * Reads an Access file through the mdbtools programs and copies tables on demand into a SQLite
 * file inside a temporary folder. open lists the tables and opens that database. load gets the
 * table's SQLite CREATE statement from mdb-schema and its rows as CSV from mdb-export. It parses
 * the rows with parseCsv, inserts them in one transaction and records the table in loaded_, so
 * each table is copied once.
 */
#include "devplatform/MdbSource.h"

#include "core/Error.h"
#include "core/db/Database.h"

#include <QProcess>
#include <QStandardPaths>
#include <QVariant>

namespace kesto {

bool MdbSource::available()
{
    // All three programs must be on the search path; if any one is missing, the source is
    // unavailable.
    for (const char* tool : {"mdb-tables", "mdb-schema", "mdb-export"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    return true;
}

QString MdbSource::runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // Starting is given ten seconds; once started, the tool may run as long as it needs.
    if (!p.waitForStarted(10000))
        throw Error(QStringLiteral("不能运行 %1").arg(program));
    // Closing standard input gives a tool that reads it an end of input instead of a wait.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // A crash or a non-zero exit raises the tool's error output, or a message naming the program
    // when that output is empty.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
        throw Error(err.isEmpty() ? QStringLiteral("%1 出错").arg(program) : err);
    }
    return out;
}

std::unique_ptr<MdbSource> MdbSource::open(const QString& file)
{
    std::unique_ptr<MdbSource> s(new MdbSource);
    s->file_ = file;
    // The temporary folder is checked before any tool runs.
    if (!s->dir_.isValid())
        throw Error(QStringLiteral("不能创建临时文件夹"));
    for (const QString& line : runTool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), file})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString name = line.trimmed();
        if (!name.isEmpty())
            s->tables_.append(name);
    }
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
    QList<QVariantList> rows;
    QVariantList row;
    QString field;
    bool quoted = false;   // the field began with a quote
    bool inQuotes = false; // inside the quotes now
    bool any = false;      // something of the current row was read
    // Ends one field. A quoted field is text even when empty, so "" gives an empty string, while
    // an empty unquoted field gives NULL.
    auto endField = [&] {
        row.append(quoted || !field.isEmpty() ? QVariant(field) : QVariant());
        field.clear();
        quoted = false;
        any = true;
    };
    // Example: the line a,"b""c", gives the row a, b"c and NULL. A quote inside an unquoted field
    // is kept as text, and a CR is dropped except inside quotes.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field.append(c);
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field.append(c);
            }
        } else if (c == QLatin1Char('"') && field.isEmpty() && !quoted) {
            quoted = inQuotes = true;
        } else if (c == QLatin1Char(',')) {
            endField();
        } else if (c == QLatin1Char('\n')) {
            endField();
            rows.append(row);
            row.clear();
            any = false;
        } else if (c != QLatin1Char('\r')) {
            field.append(c);
        }
    }
    // A last line without LF still yields a row. Empty text yields no rows, and a trailing LF adds
    // no empty row.
    if (any || quoted || !field.isEmpty()) {
        endField();
        rows.append(row);
    }
    return rows;
}

void MdbSource::load(const QString& table)
{
    if (loaded_.contains(table))
        return;
    const QString ddl = runTool(QStringLiteral("mdb-schema"),
                                {QStringLiteral("-T"), table, QStringLiteral("--no-indexes"),
                                 QStringLiteral("--no-relations"), file_, QStringLiteral("sqlite")});
    QString create;
    // Each statement is stripped of its "--" comment lines. The last one starting with CREATE
    // TABLE is kept, and anything else the tool prints is ignored.
    for (const QString& statement : ddl.split(QLatin1Char(';'))) {
        QStringList lines;
        for (const QString& l : statement.split(QLatin1Char('\n')))
            if (!l.trimmed().startsWith(QLatin1String("--")))
                lines.append(l);
        const QString s = lines.join(QLatin1Char('\n')).trimmed();
        if (s.startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive))
            create = s;
    }
    if (create.isEmpty())
        throw Error(QStringLiteral("不能读取数据库表 %1").arg(table));

    const QList<QVariantList> rows = parseCsv(runTool(
        QStringLiteral("mdb-export"),
        {QStringLiteral("-D"), QStringLiteral("%Y-%m-%d %H:%M:%S"), QStringLiteral("-b"), QStringLiteral("strip"),
         file_, table}));
    Transaction t(*db_);
    db_->exec(create);
    // The first CSV row is the header, so a header alone means an empty table. Each data row binds
    // one value per header column: short rows are padded with NULL and extra fields are dropped.
    if (rows.size() > 1) {
        const int columns = int(rows.first().size()); // the first line names the columns
        QStringList marks;
        for (int i = 0; i < columns; ++i)
            marks.append(QStringLiteral("?"));
        QSqlQuery insert = db_->prepare(QStringLiteral("INSERT INTO ") + db_->dialect().ident(table)
                                        + QStringLiteral(" VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
        for (int r = 1; r < rows.size(); ++r) {
            for (int c = 0; c < columns; ++c)
                insert.bindValue(c, c < rows[r].size() ? rows[r][c] : QVariant());
            Database::run(insert);
        }
    }
    t.commit();
    // A call that throws never reaches this line, so the table stays unmarked and the next load
    // tries it again.
    loaded_.insert(table);
}

} // namespace kesto
