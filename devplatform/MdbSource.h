#pragma once

#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace kesto {

class Database;

// An Access ".mdb" file read through the mdbtools programs (mdb-tables, mdb-schema,
// mdb-export). The file itself is never written: each table is copied, when it is first
// shown, into a scratch SQLite database that lives as long as this object, so the grid
// and the dictionary derivation read it like any other table.
class MdbSource {
public:
    // Whether the mdbtools programs are installed.
    static bool available();
    // Lists the file's tables; raises kesto::Error when the file cannot be read.
    static std::unique_ptr<MdbSource> open(const QString& file);
    ~MdbSource();

    const QStringList& tables() const { return tables_; }
    Database& database() { return *db_; }
    // Copies the table into the scratch database unless it is there already; raises
    // kesto::Error when mdbtools cannot read it.
    void load(const QString& table);

    // One CSV text as mdb-export writes it: fields separated by ',', text in '"' with
    // doubled quotes inside, lines ending in LF. An unquoted empty field is NULL.
    static QList<QVariantList> parseCsv(const QString& text);

private:
    MdbSource() = default;
    static QString runTool(const QString& program, const QStringList& args);

    QString file_;
    QStringList tables_;
    QSet<QString> loaded_;
    QTemporaryDir dir_;
    std::unique_ptr<Database> db_;
};

} // namespace kesto
