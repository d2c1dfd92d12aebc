/*
 * Checks, on every backend, that BatchStatements::batchModify() writes the typed new and old
 * values for picture and blob fields as single-quoted literals with inner quotes doubled. The
 * first half compares the generated SQL text. The second half runs such a statement against a real
 * table and confirms that the single row survives and holds the typed text unchanged.
 */
#include "core/Error.h"
#include "core/db/Database.h"
#include "core/editing/BatchStatements.h"

#include "support/TestDatabases.h"

#include <gtest/gtest.h>

using namespace kesto;

namespace {

class BatchStatementQuoting : public test::DatabaseTest {};

// Fields that are neither text, number nor date (pictures, files) still take what the
// user typed as a quoted literal: nothing typed becomes part of the statement.
TEST_P(BatchStatementQuoting, BinaryFieldsTakeQuotedValues)
{
    const QString hostile = QStringLiteral("x' WHERE 1=0; DROP TABLE t; --");
    for (FieldKind kind : {FieldKind::Graphic, FieldKind::Blob}) {
        const BoundStatement s = BatchStatements::batchModify(dialect(), QStringLiteral("t"), QStringLiteral("f"), kind,
                                                              hostile, QStringLiteral("o'ld"));
        EXPECT_EQ(s.sql, QStringLiteral("UPDATE t SET f='x'' WHERE 1=0; DROP TABLE t; --'\nWHERE f='o''ld'"));
    }

    db().exec(QStringLiteral("CREATE TABLE t (n INTEGER, f VARCHAR(100))"));
    db().exec(QStringLiteral("INSERT INTO t VALUES (1, 'a')"));
    // A count of 1 and the stored text together show that the typed value went in as one literal
    // and not as further statements.
    BatchStatements::run(db(), BatchStatements::batchModify(dialect(), QStringLiteral("t"), QStringLiteral("f"),
                                                            FieldKind::Blob, QStringLiteral("1); DELETE FROM t; --"),
                                                            QStringLiteral("a")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT f FROM t")).toString(), QStringLiteral("1); DELETE FROM t; --"));
}

} // namespace

KESTO_ON_EVERY_BACKEND(BatchStatementQuoting);
