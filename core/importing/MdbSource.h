#pragma once

#include "core/importing/ImportSource.h"

#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace kesto {

class CsvSource;
class Database;

// Access ".mdb" files read through the mdbtools programs (mdb-tables, mdb-schema,
// mdb-export), each started with the file as an argument, never through a shell, under
// ChildLimits: a tool that crashes, runs out of memory or stalls is an Error. Text
// of Access 97 files is read as GB (mdbtools would take it for Western); files with
// Access encryption cannot be read. No password is asked of the file.
namespace MdbTools {

// Whether the mdbtools programs are installed.
bool available();
// The file's tables; raises Error when the file cannot be read.
QStringList tables(const QString& file);
// The table's CREATE TABLE statement for SQLite; raises Error when there is none.
QString createStatement(const QString& file, const QString& table);

} // namespace MdbTools

// One table of an Access file, streamed from mdb-export as it writes: dates and times
// in ISO form, byte columns (OLE objects) as bytes.
class MdbTableSource : public ImportSource {
public:
    // Raises Error when the table cannot be read.
    MdbTableSource(const QString& file, const QString& table);
    ~MdbTableSource() override;
    QList<SourceColumn> columns() const override { return columns_; }
    bool next(QVariantList& row) override;
    bool isDatabaseFile() const override { return true; }

private:
    bool supply(QString& text);

    QString file_;
    QString table_;
    QProcess process_;
    QByteArray carry_;
    std::unique_ptr<CsvSource> csv_;
    QList<SourceColumn> columns_;
};

// An Access file for the development platform to look at: each table is copied, when it
// is first shown, into a scratch SQLite database that lives as long as this object, so
// the grid and the dictionary derivation read it like any other table. The file itself
// is never written.
class MdbSource {
public:
    static bool available() { return MdbTools::available(); }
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

    QString file_;
    QStringList tables_;
    QSet<QString> loaded_;
    QTemporaryDir dir_;
    std::unique_ptr<Database> db_;
};

} // namespace kesto
