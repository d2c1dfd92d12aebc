#pragma once

#include "core/db/Database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace kesto {
// Readable backend names in test listings.
inline void PrintTo(DbKind kind, std::ostream* os)
{
    *os << (kind == DbKind::SQLite ? "SQLite" : "PostgreSQL");
}
} // namespace kesto

namespace kesto::test {

// Every database case runs once on SQLite (a file in a temporary folder) and once on
// PostgreSQL when KESTO_TEST_PG_HOST names a server (each case gets a schema of its own,
// dropped afterwards); without a server the PostgreSQL run is skipped.
class DatabaseTest : public ::testing::TestWithParam<DbKind> {
protected:
    void SetUp() override;
    void TearDown() override;
    Database& db() { return *db_; }
    const Dialect& dialect() { return db_->dialect(); }
    // A second connection to the same database (same schema).
    std::unique_ptr<Database> reconnect();
    QString folder() const { return dir_.path() + QLatin1Char('/'); }

    QTemporaryDir dir_;
    std::unique_ptr<Database> db_;
    QString schema_;
};

std::string backendName(const ::testing::TestParamInfo<DbKind>& info);
// Connection settings of the test server, or nullopt when none is configured.
std::optional<ConnectionSettings> postgresSettings();

} // namespace kesto::test

#define KESTO_ON_EVERY_BACKEND(Suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite,                                                           \
                             ::testing::Values(::kesto::DbKind::SQLite, ::kesto::DbKind::PostgreSQL), \
                             ::kesto::test::backendName)
