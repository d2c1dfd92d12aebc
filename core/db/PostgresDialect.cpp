/*
 * Maps the application's column types to PostgreSQL's and reads them back from information_schema
 * into the same kinds. It also prepares each connection: it checks string escaping and creates the
 * image domain and helper functions that other statements call. It supplies row keys, advisory
 * locks, serial continuation and a second reader connection. createColumnType and columns are
 * meant to round-trip: precision and scale separate currency from BCD, and the image domain
 * separates pictures from plain bytea.
 */
#include "core/db/PostgresDialect.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/query/PinyinInitials.h"

namespace kesto {

// Currency's Numeric(19,4) and BCD's Numeric(18,4) differ only in precision, which is what
// columns() uses to tell them apart again; "image" is the domain prepare() creates.
QString PostgresDialect::createColumnType(DType type, int size) const
{
    switch (type) {
    case DType::AutoInc: return QStringLiteral("SERIAL PRIMARY KEY"); // a stable key for the grid
    case DType::String: return QStringLiteral("Varchar(%1)").arg(size);
    case DType::Integer: return QStringLiteral("Integer");
    case DType::Float: return QStringLiteral("Double Precision");
    case DType::Currency: return QStringLiteral("Numeric(19,4)");
    case DType::Date: return QStringLiteral("Date");
    case DType::DateTime: return QStringLiteral("Timestamp");
    case DType::Time: return QStringLiteral("Varchar(20)");
    case DType::Memo: return QStringLiteral("Text");
    case DType::Graphic: return QStringLiteral("image");
    case DType::Blob: return QStringLiteral("Bytea");
    case DType::BCD: return QStringLiteral("Numeric(18,4)");
    }
    return QStringLiteral("Varchar(%1)").arg(size);
}

// Only these five kinds get a type when a column is added to an existing table; every other kind
// gives nullopt and leaves the choice to the caller.
std::optional<QString> PostgresDialect::addedColumnType(DType type, int size) const
{
    switch (type) {
    case DType::String: return QStringLiteral("VARCHAR(%1)").arg(size);
    case DType::Integer: return QStringLiteral("INT");
    case DType::Float: return QStringLiteral("DOUBLE PRECISION");
    case DType::Date: return QStringLiteral("DATE");
    case DType::Time: return QStringLiteral("TIME");
    default: return std::nullopt;
    }
}

// The server folds unquoted names to lower case, so any ASCII capital forces quoting; other
// characters are left to the base rule.
bool PostgresDialect::needsQuoting(const QString& name) const
{
    for (QChar c : name)
        if (c.unicode() < 0x80 && c.isUpper())
            return true;
    return Dialect::needsQuoting(name);
}

// The condition is pasted in as SQL text, not bound; a blank one copies every row into the new
// table.
void PostgresDialect::selectInto(Database& db, const QString& target, const QString& source,
                                 const QString& condition) const
{
    QString sql = QStringLiteral("SELECT * INTO ") + ident(target) + QStringLiteral(" FROM ") + ident(source);
    if (!condition.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    db.exec(sql);
}

QStringList PostgresDialect::tableNames(Database& db) const
{
    QStringList out;
    // Only base tables of the current schema, so views are left out, and kesto_holders is never
    // listed.
    QSqlQuery q = db.query(QStringLiteral(
        "SELECT table_name FROM information_schema.tables "
        "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE' AND table_name <> 'kesto_holders'"));
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}

QList<ColumnInfo> PostgresDialect::columns(Database& db, const QString& table) const
{
    QList<ColumnInfo> out;
    // The table name is compared as a value with table_name, so it goes in as a string literal and
    // not as a quoted identifier.
    QSqlQuery q = db.query(QStringLiteral(
        "SELECT column_name, data_type, character_maximum_length, numeric_precision, numeric_scale, "
        "coalesce(domain_name, ''), coalesce(column_default, '') "
        "FROM information_schema.columns WHERE table_schema = current_schema() AND table_name = ")
        + stringLiteral(table) + QStringLiteral(" ORDER BY ordinal_position"));
    while (q.next()) {
        ColumnInfo c;
        c.name = q.value(0).toString();
        const QString type = q.value(1).toString();
        const QString domain = q.value(5).toString();
        // A domain's name wins over its base type, so a picture column reports "image" rather than
        // "bytea".
        c.declaredType = domain.isEmpty() ? type : domain;
        // A nextval( default marks a serial column and is tested first, so an integer SERIAL is
        // read as AutoInc, not Integer.
        if (q.value(6).toString().startsWith(QLatin1String("nextval(")))
            c.kind = FieldKind::AutoInc;
        else if (type == QLatin1String("character varying") || type == QLatin1String("character")
                 || type == QLatin1String("boolean"))
            c.kind = FieldKind::String;
        else if (type == QLatin1String("integer") || type == QLatin1String("smallint")
                 || type == QLatin1String("bigint"))
            c.kind = FieldKind::Integer;
        else if (type == QLatin1String("double precision") || type == QLatin1String("real"))
            c.kind = FieldKind::Float;
        else if (type == QLatin1String("numeric"))
            c.kind = (q.value(3).toInt() == 19 && q.value(4).toInt() == 4) ? FieldKind::Currency : FieldKind::BCD;
        else if (type == QLatin1String("money"))
            c.kind = FieldKind::Currency;
        else if (type == QLatin1String("date"))
            c.kind = FieldKind::Date;
        else if (type.startsWith(QLatin1String("time ")) || type == QLatin1String("time"))
            c.kind = FieldKind::Time;
        else if (type.startsWith(QLatin1String("timestamp")))
            c.kind = FieldKind::DateTime;
        else if (type == QLatin1String("text"))
            c.kind = FieldKind::Memo;
        else if (type == QLatin1String("bytea"))
            c.kind = domain == QLatin1String("image") ? FieldKind::Graphic : FieldKind::Blob;
        else
            c.kind = FieldKind::String;
        // Only strings with a declared length get a size: varchar(40) gives 40, while boolean and
        // unrecognised types have a null length and keep the default.
        if (c.kind == FieldKind::String && !q.value(2).isNull())
            c.size = q.value(2).toInt();
        out.append(c);
    }
    return out;
}

void PostgresDialect::prepare(Database& db) const
{
    // The connection asked for standard strings when it opened; a pooler or server that
    // drops that request would let a backslash end an escaped literal.
    const QString standard = db.scalar(QStringLiteral("SHOW standard_conforming_strings")).toString();
    // The check runs before anything is created, so a connection that fails it changes nothing in
    // the database.
    if (standard != QLatin1String("on"))
        throw DbError(QStringLiteral("数据库服务器不接受standard_conforming_strings=on，不能安全地连接"),
                      QStringLiteral("SHOW standard_conforming_strings"));
    // Picture columns and the date functions our statements use; created once where
    // the search path finds none (those of another schema are not seen).
    db.exec(QStringLiteral("SET client_min_messages TO warning"));
    // Only year is tested, and all four functions are made together. If another connection creates
    // them at the same moment, the duplicate error is swallowed. str puts a blank before
    // non-negative numbers: str(5) gives " 5", while str(-5) gives "-5".
    db.exec(QStringLiteral(
        "DO $$ BEGIN "
        "IF NOT EXISTS (SELECT 1 FROM pg_type WHERE typname = 'image' AND pg_type_is_visible(oid)) THEN "
        "CREATE DOMAIN image AS bytea; END IF; "
        "IF NOT EXISTS (SELECT 1 FROM pg_proc WHERE proname = 'year' AND pg_function_is_visible(oid)) THEN "
        "CREATE FUNCTION year(timestamp) RETURNS integer AS 'SELECT extract(year FROM $1)::integer' LANGUAGE sql IMMUTABLE; "
        "CREATE FUNCTION month(timestamp) RETURNS integer AS 'SELECT extract(month FROM $1)::integer' LANGUAGE sql IMMUTABLE; "
        "CREATE FUNCTION day(timestamp) RETURNS integer AS 'SELECT extract(day FROM $1)::integer' LANGUAGE sql IMMUTABLE; "
        "CREATE FUNCTION str(double precision) RETURNS text AS "
        "'SELECT CASE WHEN $1 >= 0 THEN '' '' ELSE '''' END || $1::text' LANGUAGE sql IMMUTABLE; "
        "END IF; "
        "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; "
        "END $$"));
    // A logarithm of 0, the root of a negative number and a remainder by 0 are empty, as
    // on SQLite, instead of an error that refuses the whole record.
    db.exec(QStringLiteral(
        "DO $$ BEGIN "
        "IF NOT EXISTS (SELECT 1 FROM pg_proc WHERE proname = 'kesto_ln' AND pg_function_is_visible(oid)) THEN "
        "CREATE FUNCTION kesto_ln(double precision) RETURNS double precision AS "
        "'SELECT CASE WHEN $1 > 0 THEN ln($1) END' LANGUAGE sql IMMUTABLE; "
        "CREATE FUNCTION kesto_sqrt(double precision) RETURNS double precision AS "
        "'SELECT CASE WHEN $1 >= 0 THEN sqrt($1) END' LANGUAGE sql IMMUTABLE; "
        "CREATE FUNCTION kesto_mod(double precision, double precision) RETURNS double precision AS "
        "'SELECT CASE WHEN $2 <> 0 THEN $1 - trunc($1 / $2) * $2 END' LANGUAGE sql IMMUTABLE; "
        "END IF; "
        "EXCEPTION WHEN duplicate_object OR unique_violation OR insufficient_privilege THEN NULL; "
        "END $$"));
}

// Names are upper-cased, and the server folds them to lower case, so "sqrt" becomes KESTO_SQRT and
// resolves to the kesto_sqrt that prepare() made.
QString PostgresDialect::functionName(const QString& name) const
{
    const QString upper = name.toUpper();
    if (upper == QLatin1String("LOG"))
        return QStringLiteral("KESTO_LN");
    if (upper == QLatin1String("SQRT"))
        return QStringLiteral("KESTO_SQRT");
    if (upper == QLatin1String("MOD"))
        return QStringLiteral("KESTO_MOD");
    return upper;
}

void PostgresDialect::lockName(Database& db, const QString& name) const
{
    // The lock lasts until the transaction ends. The same name hashes to the same key in every
    // connection, so a second holder waits.
    QSqlQuery q = db.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"));
    q.bindValue(0, name);
    Database::run(q);
}

} // namespace kesto

namespace kesto {

QString PostgresDialect::pinyinInitials(const QString& expression) const
{
    // translate() keeps characters it is not given, which have no initial and cannot
    // equal a capital letter; Latin letters become "." so they never pass for one.
    const PinyinInitials::Translation& t = PinyinInitials::translation();
    return QStringLiteral("translate(") + expression + QStringLiteral(", ") + stringLiteral(t.from)
           + QStringLiteral(", ") + stringLiteral(t.to) + QLatin1Char(')');
}

// Collects the primary-key columns of the table in the current schema. Exactly one gives that
// column with a plain parameter. None or several give the ctid, with the bound text cast to tid
// and the key marked as an address.
KeyColumn PostgresDialect::keyColumn(Database& db, const QString& table) const
{
    KeyColumn k;
    QSqlQuery pk = db.prepare(QStringLiteral(
        "SELECT k.column_name FROM information_schema.table_constraints c "
        "JOIN information_schema.key_column_usage k ON k.constraint_name = c.constraint_name "
        "AND k.table_schema = c.table_schema AND k.table_name = c.table_name "
        "WHERE c.table_schema = current_schema() AND c.table_name = ? AND c.constraint_type = 'PRIMARY KEY'"));
    pk.bindValue(0, table);
    Database::run(pk);
    QStringList keyColumns;
    while (pk.next())
        keyColumns.append(pk.value(0).toString());
    if (keyColumns.size() == 1) {
        k.column = ident(keyColumns.first());
        k.parameter = QStringLiteral("?");
    } else {
        k.column = QStringLiteral("ctid");
        k.parameter = QStringLiteral("CAST(? AS tid)");
        k.isAddress = true;
    }
    return k;
}

void PostgresDialect::continueSerial(Database& db, const QString& table, const QString& column) const
{
    // Passing false for is_called makes the given value the next one nextval returns: a maximum of
    // 41 makes the next 42, and an empty table starts at 1. pg_get_serial_sequence parses its
    // first argument as a name, so it gets the quoted identifier as text.
    db.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence(%1, %2), COALESCE(MAX(%3), 0) + 1, false) FROM %4")
                .arg(stringLiteral(ident(table)), stringLiteral(column), ident(column), ident(table)));
}

std::unique_ptr<Database> PostgresDialect::separateReader(Database& db) const
{
    // The reader opens with the same settings but starts with its own search path, so the current
    // one is copied to make it see the same tables.
    const QString path = db.scalar(QStringLiteral("SHOW search_path")).toString();
    std::unique_ptr<Database> reader = Database::open(db.settings());
    reader->exec(QStringLiteral("SET search_path TO ") + path);
    return reader;
}

} // namespace kesto
