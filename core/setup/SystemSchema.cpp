/*
 * Creates the system tables of a system database. createSystemTables names each table with its
 * columns and their portable kinds, and createTable turns each list into a Create Table statement
 * through the database's dialect. Tables that already exist are skipped. All the tables and the
 * users' order key are made inside one Transaction, and the commit comes only after every step has
 * returned.
 */
#include "core/setup/SystemSchema.h"

#include "core/auth/UserStore.h"
#include "core/db/Database.h"

namespace kesto {
namespace {

// The dialect picks the SQL type for Bool, Memo and Binary, while Text is always Varchar(255) and
// Int is always Integer.
struct Column {
    const char* name;
    enum Kind { Text, Bool, Int, Memo, Binary } kind;
};

void createTable(Database& db, const QString& table, std::initializer_list<Column> columns)
{
    // An existing table is kept as it stands: its columns are neither compared nor added, so a
    // table made with fewer columns stays that way.
    if (db.tableExists(table))
        return;
    const Dialect& d = db.dialect();
    QStringList defs;
    for (const Column& c : columns) {
        QString type;
        switch (c.kind) {
        case Column::Text: type = QStringLiteral("Varchar(255)"); break;
        case Column::Bool: type = d.booleanType(); break;
        case Column::Int: type = QStringLiteral("Integer"); break;
        case Column::Memo: type = d.textType(); break;
        case Column::Binary: type = d.binaryType(); break;
        }
        // Each definition is the dialect-quoted name, a space and the type, for example a quoted
        // FUser followed by Varchar(255).
        defs.append(d.ident(QLatin1String(c.name)) + QLatin1Char(' ') + type);
    }
    db.exec(QStringLiteral("Create Table ") + d.ident(table) + QLatin1Char('(') + defs.join(QLatin1Char(','))
            + QLatin1Char(')'));
}

} // namespace

void createSystemTables(Database& db)
{
    Transaction t(db);
    createTable(db, QStringLiteral("UserPopedom"),
                {{"FUser", Column::Text}, {"FPass", Column::Text}, {"FInput", Column::Bool},
                 {"FQuery", Column::Bool}, {"FLoad", Column::Bool}, {"FDerive", Column::Bool},
                 {"FStat", Column::Bool}, {"FPrint", Column::Bool}, {"FCopy", Column::Bool},
                 {"FReturn", Column::Bool}, {"FForm", Column::Bool}, {"FType", Column::Bool},
                 {"Sys", Column::Bool}, {"FOrder", Column::Int}});
    createTable(db, QStringLiteral("SysQx"),
                {{"FUser", Column::Text}, {"SysName", Column::Text}, {"Popedom", Column::Bool}});
    createTable(db, QStringLiteral("SysIni"),
                {{"ID", Column::Int}, {"FName", Column::Text}, {"FFile", Column::Binary}});
    createTable(db, QStringLiteral("SQLMemo"),
                {{"FSysName", Column::Text}, {"FTableName", Column::Text}, {"FSouTableName", Column::Text},
                 {"FQuerySys", Column::Bool}, {"FSQLMemo", Column::Memo}});
    createTable(db, QStringLiteral("Special"),
                {{"FName", Column::Text}, {"FSysName", Column::Text}, {"FTableName", Column::Text},
                 {"FInput", Column::Bool}, {"FParam", Column::Text}, {"FSQLMemo", Column::Memo}});
    // This runs after the tables are created, so the users table it works on already exists.
    UserStore::ensureOrderKey(db);
    t.commit();
}

} // namespace kesto
