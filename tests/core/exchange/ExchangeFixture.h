/*
 * Shared fixture for exchange tests. GoodsTable's SetUp builds a field dictionary for 货物, writes
 * five entries, creates the data table from them and inserts three rows. column then reads one
 * column back as strings. fieldOf builds the entries from a one-based id, a name, a type and a
 * size.
 */
#pragma once

#include "core/db/Database.h"
#include "core/metadata/FieldDictionary.h"
#include "support/TestDatabases.h"

namespace kesto::test {

inline FieldEntry fieldOf(int id, const QString& name, const QString& type, int size = 20)
{
    // fieldOf ids start at 1 and newEntry is passed id - 1, so the first field comes from
    // newEntry(0).
    FieldEntry e = FieldEntry::newEntry(id - 1);
    e.FName = name;
    e.DType = type;
    e.FSize = size;
    return e;
}

// A goods table with an automatic number, text, a whole number, a date and a picture,
// and three rows (one with control characters in its name).
class GoodsTable : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // With no connection the base SetUp has nothing to work on, so returning here keeps the
        // rest of SetUp from touching db().
        if (!db_)
            return;
        FieldDictionary dict(db());
        ASSERT_TRUE(dict.createDictionary(QStringLiteral("货物")).ok);
        QList<FieldEntry> rows{fieldOf(1, QStringLiteral("编号"), QStringLiteral("自动型"), 0),
                               fieldOf(2, QStringLiteral("名称"), QStringLiteral("字符型"), 20),
                               fieldOf(3, QStringLiteral("数量"), QStringLiteral("整数型"), 0),
                               fieldOf(4, QStringLiteral("日期"), QStringLiteral("日期型"), 0),
                               fieldOf(5, QStringLiteral("照片"), QStringLiteral("图像型"), 0)};
        // Only 名称 gets a style, 下拉框, and its two choices are separated by \r\n.
        rows[1].FStyle = QStringLiteral("下拉框");
        rows[1].FSelect = QStringLiteral("螺丝\r\n螺母");
        dict.writeEntries(QStringLiteral("货物"), rows);
        const Outcome o = dict.createDataTable(QStringLiteral("货物"));
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        const QStringList cols{QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("日期"), QStringLiteral("照片")};
        // 编号 is left out of the columns because it is the automatic number; each row passes values
        // for the other four in the order of cols.
        db().insertRow(QStringLiteral("货物"), cols, {QStringLiteral("螺丝"), 30, QDate(2000, 10, 12), QByteArray("\x89PNG")});
        db().insertRow(QStringLiteral("货物"), cols, {QStringLiteral("螺\x01母"), 10, QDate(2001, 1, 2), QVariant()});
        // The third row has no date and no picture, so both arrive as nulls.
        db().insertRow(QStringLiteral("货物"), cols, {QStringLiteral("垫圈"), 20, QVariant(), QVariant()});
    }

    QStringList column(const QString& table, const QString& name, const QString& order = {})
    {
        QStringList values;
        // Table and column names are quoted through the dialect, but order is appended as written;
        // with an empty order there is no ORDER BY, and the row order is left to the database.
        QSqlQuery q = db().query(QStringLiteral("SELECT %1 FROM %2%3")
                                     .arg(dialect().ident(name), dialect().ident(table),
                                          order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order));
        while (q.next())
            values << q.value(0).toString();
        return values;
    }
};

} // namespace kesto::test
