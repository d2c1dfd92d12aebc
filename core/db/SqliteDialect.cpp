#include "core/db/SqliteDialect.h"

#include "core/Error.h"
#include "core/db/ChangeWatch.h"
#include "core/db/Database.h"
#include "core/db/LongWrite.h"
#include "core/db/SqliteFunctions.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace kesto {

// Each type maps to a declared name that classify() reads back: String with size 30 gives
// "Varchar(30)", whose base contains CHAR, and BCD gives "Decimal(19,4)", whose base is DECIMAL. A
// value outside the listed cases falls to the Varchar return after the switch.
QString SqliteDialect::createColumnType(DType type, int size) const
{
    switch (type) {
    case DType::AutoInc: return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case DType::String: return QStringLiteral("Varchar(%1)").arg(size);
    case DType::Integer: return QStringLiteral("Integer");
    case DType::Float: return QStringLiteral("Float");
    case DType::Currency: return QStringLiteral("Money");
    case DType::Date: return QStringLiteral("Date");
    case DType::DateTime: return QStringLiteral("DateTime");
    case DType::Time: return QStringLiteral("Varchar(20)"); // times kept as text when created
    case DType::Memo: return QStringLiteral("Text");
    case DType::Graphic: return QStringLiteral("Image");
    case DType::Blob: return QStringLiteral("Blob");
    case DType::BCD: return QStringLiteral("Decimal(19,4)");
    }
    return QStringLiteral("Varchar(%1)").arg(size);
}

// Only five types have a form for a column added to an existing table; for the rest the caller
// gets nullopt.
std::optional<QString> SqliteDialect::addedColumnType(DType type, int size) const
{
    switch (type) {
    case DType::String: return QStringLiteral("VARCHAR(%1)").arg(size);
    case DType::Integer: return QStringLiteral("INT");
    case DType::Float: return QStringLiteral("FLOAT");
    case DType::Date: return QStringLiteral("DATE");
    case DType::Time: return QStringLiteral("TIME");
    default: return std::nullopt;
    }
}

FieldKind SqliteDialect::classify(const QString& declaredType, bool autoIncrement)
{
    const QString t = declaredType.trimmed().toUpper();
    // The base is the upper-cased name before any "(": " varchar(20) " becomes "VARCHAR", so
    // widths and precisions never affect the kind.
    const QString base = t.section(QLatin1Char('('), 0, 0).trimmed();
    if (autoIncrement)
        return FieldKind::AutoInc;
    // Tests run in this order, so any name containing CHAR (VARCHAR, NCHAR, CHARACTER) is String
    // even where a later test would match too, and BOOLEAN is kept as String.
    if (base.contains(QLatin1String("CHAR")) || base == QLatin1String("STRING")
        || base.startsWith(QLatin1String("BOOL")))
        return FieldKind::String;
    if (base == QLatin1String("INTEGER") || base == QLatin1String("INT")
        || base == QLatin1String("SMALLINT") || base == QLatin1String("TINYINT")
        || base == QLatin1String("BIGINT") || base == QLatin1String("LONG"))
        return FieldKind::Integer;
    if (base == QLatin1String("FLOAT") || base == QLatin1String("REAL")
        || base.startsWith(QLatin1String("DOUBLE")))
        return FieldKind::Float;
    if (base == QLatin1String("MONEY") || base == QLatin1String("CURRENCY"))
        return FieldKind::Currency;
    if (base == QLatin1String("DECIMAL") || base == QLatin1String("NUMERIC"))
        return FieldKind::BCD;
    if (base == QLatin1String("DATE"))
        return FieldKind::Date;
    if (base == QLatin1String("TIME"))
        return FieldKind::Time;
    if (base == QLatin1String("DATETIME") || base == QLatin1String("TIMESTAMP"))
        return FieldKind::DateTime;
    if (base == QLatin1String("TEXT") || base == QLatin1String("MEMO")
        || base == QLatin1String("CLOB") || base == QLatin1String("LONGTEXT"))
        return FieldKind::Memo;
    if (base == QLatin1String("IMAGE") || base == QLatin1String("PICTURE")
        || base == QLatin1String("GRAPHIC"))
        return FieldKind::Graphic;
    // A column declared with no type has an empty base and is read as Blob; any other name not
    // listed above falls through to String.
    if (base == QLatin1String("BLOB") || base.contains(QLatin1String("BINARY")) || base.isEmpty())
        return FieldKind::Blob;
    return FieldKind::String;
}

QList<ColumnInfo> SqliteDialect::columns(Database& db, const QString& table) const
{
    const QString createSql = db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=")
                                        + stringLiteral(table)).toString();
    const bool hasAutoInc = createSql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    QList<ColumnInfo> out;
    QSqlQuery q = db.query(QStringLiteral("PRAGMA table_info(") + stringLiteral(table) + QLatin1Char(')'));
    while (q.next()) {
        ColumnInfo c;
        c.name = q.value(1).toString();
        c.declaredType = q.value(2).toString();
        const bool pk = q.value(5).toInt() > 0;
        // A column is AutoInc only when it is in the key, the table text has AUTOINCREMENT and its
        // declared type is exactly INTEGER, the one form SQLite accepts AUTOINCREMENT on; an INT
        // key column is therefore Integer.
        c.kind = classify(c.declaredType, pk && hasAutoInc
                                              && c.declaredType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0);
        // The width is the first number after "(": "Varchar(40)" gives 40. It is kept only for
        // String columns, so "Decimal(19,4)" leaves size at its default.
        static const QRegularExpression width(QStringLiteral("\\(\\s*(\\d+)"));
        const auto m = width.match(c.declaredType);
        if (c.kind == FieldKind::String && m.hasMatch())
            c.size = m.captured(1).toInt();
        out.append(c);
    }
    return out;
}

void SqliteDialect::selectInto(Database& db, const QString& target, const QString& source,
                               const QString& condition) const
{
    // CREATE TABLE ... AS SELECT would lose the declared types the dictionary relies on.
    const QString createSql = db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=")
                                        + stringLiteral(source)).toString();
    // No CREATE text means no table of that name; the error comes before anything is created.
    if (createSql.isEmpty())
        throw DbError(QStringLiteral("no such table: %1").arg(source), {});
    const bool hasAutoInc = createSql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    QStringList defs;
    QSqlQuery q = db.query(QStringLiteral("PRAGMA table_info(") + stringLiteral(source) + QLatin1Char(')'));
    while (q.next()) {
        // Each column is redeclared with its name and declared type only; defaults, other
        // constraints and indexes of the source are not carried over.
        QString def = ident(q.value(1).toString());
        const QString type = q.value(2).toString();
        if (!type.isEmpty())
            def += QLatin1Char(' ') + type;
        // Key columns of a table with AUTOINCREMENT keep their counting role in the copy.
        if (q.value(5).toInt() > 0 && hasAutoInc)
            def += QLatin1String(" PRIMARY KEY AUTOINCREMENT");
        defs.append(def);
    }
    // The create and the copy share one transaction, committed only after both statements have
    // run.
    Transaction t(db);
    db.exec(QStringLiteral("CREATE TABLE ") + ident(target) + QLatin1Char('(') + defs.join(QLatin1Char(',')) + QLatin1Char(')'));
    // SELECT * lines up because the new columns were declared in the source's table_info order.
    QString insert = QStringLiteral("INSERT INTO ") + ident(target) + QStringLiteral(" SELECT * FROM ") + ident(source);
    // The condition is added as raw SQL text; a blank one copies every row.
    if (!condition.trimmed().isEmpty())
        insert += QStringLiteral(" WHERE ") + condition;
    db.exec(insert);
    t.commit();
}

QStringList SqliteDialect::tableNames(Database& db) const
{
    QStringList out;
    // SQLite's own tables start with "sqlite_"; the escape makes "_" a plain character instead of
    // a LIKE wildcard.
    QSqlQuery q = db.query(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}

void SqliteDialect::prepare(Database& db) const
{
    const ConnectionSettings& s = db.settings();
    if (!s.readOnly) {
        // WAL lets the grid read while a record is written, but its index lives in memory
        // shared by the processes of one machine: a file other machines open through a
        // shared folder keeps the rollback journal. The mode is stored in the file, so a
        // file once in WAL is switched back; it cannot be while another connection still
        // uses WAL, and then it is not opened at all.
        const QString mode = s.sharedFolder ? QStringLiteral("delete") : QStringLiteral("wal");
        const QString statement = QStringLiteral("PRAGMA journal_mode=") + mode;
        const QString now = db.scalar(statement).toString();
        if (s.sharedFolder && now.compare(mode, Qt::CaseInsensitive) != 0)
            throw DbError(QStringLiteral("数据库文件正以WAL方式被其他程序使用，不能在共享文件夹中打开：%1").arg(s.sqliteFile),
                          statement);
    }
    registerSqliteFunctions(db.connection());
    LongWrites::installBusyHandler(db);
}

void SqliteDialect::lockName(Database& db, const QString&) const
{
    // Writing the header's user version (unchanged) makes this transaction the writer,
    // waiting for the busy timeout while another one is.
    const QVariant version = db.scalar(QStringLiteral("PRAGMA user_version"));
    // The value read is written back unchanged, so the header keeps its number; the name is not
    // used, so one lock covers the whole file.
    db.exec(QStringLiteral("PRAGMA user_version = ") + QString::number(version.toLongLong()));
}

} // namespace kesto

namespace kesto {

QString SqliteDialect::pinyinInitials(const QString& expression) const
{
    // The expression is inserted as SQL text inside PINYIN_INITIALS, which registerSqliteFunctions
    // adds to each connection.
    return QStringLiteral("PINYIN_INITIALS(") + expression + QLatin1Char(')');
}

KeyColumn SqliteDialect::keyColumn(Database& db, const QString& table) const
{
    KeyColumn k;
    QSqlQuery info = db.query(QStringLiteral("PRAGMA table_info(") + stringLiteral(table) + QLatin1Char(')'));
    QStringList names, integerKeys;
    int keyParts = 0;
    while (info.next()) {
        names.append(info.value(1).toString());
        if (info.value(5).toInt() == 0)
            continue;
        ++keyParts;
        if (info.value(2).toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
            integerKeys.append(info.value(1).toString());
    }
    k.parameter = QStringLiteral("?");
    // A single key column declared INTEGER is SQLite's alias of the rowid: "id INTEGER PRIMARY
    // KEY" gives the quoted id column, while a key of two columns or an INT key goes on to the
    // rowid names.
    if (keyParts == 1 && integerKeys.size() == 1) {
        k.column = ident(integerKeys.first());
        return k;
    }
    // The rowid, unless a column of that name hides it; a table WITHOUT ROWID has none.
    for (const char* alias : {"rowid", "_rowid_", "oid"}) {
        const QString name = QString::fromLatin1(alias);
        if (names.contains(name, Qt::CaseInsensitive))
            continue;
        QSqlQuery probe(db.connection());
        // Preparing with LIMIT 0 only compiles the query; it fails for a table without a rowid,
        // leaving column at KeyColumn's default.
        if (probe.prepare(QStringLiteral("SELECT %1 FROM %2 LIMIT 0").arg(name, ident(table)))) {
            k.column = name;
            k.isAddress = true;
        }
        break;
    }
    return k;
}

QString SqliteDialect::insertionOrder(const QString& idColumn) const
{
    Q_UNUSED(idColumn);
    return QStringLiteral("rowid");
}

std::unique_ptr<ChangeWatch> SqliteDialect::changeWatch(Database& db) const
{
    return ChangeWatch::polling(db);
}

} // namespace kesto
