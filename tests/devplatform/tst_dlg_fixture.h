/*
 * Builds a small working system before each test. The DialogSystem constructor makes the system
 * database in its temporary folder, creates each table from its field dictionary, registers the
 * tables in two systems and writes one SQL data table record, in that order. Last, it installs a
 * recording messenger, so messages shown by dialogs are collected in messenger.shown for the tests
 * to inspect. The static helpers and catalogue() go through Folders to the data ini file, where
 * tests check what the dialogs wrote. The helper functions read the entries of a widget, and the
 * macros drive widgets and check the last message, failing the current test function when a check
 * fails.
 */
#pragma once

// A small real system for the definition dialog tests: a SQLite system database in a
// temporary folder with three tables made through their dictionaries, two systems, a
// table shared by both, and an SQL data table listed in the first system.

#include "controls/Messenger.h"
#include "core/config/ConfigFile.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/metadata/Catalogue.h"
#include "core/metadata/FieldDictionary.h"
#include "core/metadata/SqlDataTables.h"
#include "core/setup/SystemSetup.h"

#include <QComboBox>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace kesto::test {

// Shared names used both to build the system and to check list orders in the tests.
inline const QString Sales = QStringLiteral("销售");
inline const QString Store = QStringLiteral("仓库");
inline const QString Orders = QStringLiteral("订单");
inline const QString Items = QStringLiteral("明细");
inline const QString Stock = QStringLiteral("库存");
inline const QString SqlTable = QStringLiteral("查询表");

// One dictionary row; ctype defaults to 普通型, so only the 计算型 and 结果型 columns have to name it.
struct Column {
    QString name;
    QString dtype;
    QString ctype = QStringLiteral("普通型");
};

class DialogSystem {
public:
    // Order matters here: initSystem must supply db before makeTable can use it, and each table's
    // dictionary and data table must exist before the catalogue lists it.
    DialogSystem()
    {
        db = initSystem(dir.path(), QStringLiteral("admin"), QStringLiteral("secret"));
        makeTable(Orders, {{"单号", "字符型"}, {"客户", "字符型"}, {"合计", "实数型"},
                           {"日期", "日期型"}, {"备注", "备注型"}});
        makeTable(Items, {{"单号", "字符型"}, {"商品", "字符型"}, {"数量", "实数型", "计算型"},
                          {"单价", "实数型", "计算型"}, {"金额", "实数型", "结果型"},
                          {"税额", "实数型", "结果型"}, {"照片", "图像型"}});
        makeTable(Stock, {{"商品", "字符型"}, {"库存数量", "整数型"}, {"更新时间", "日期时间型"}});
        Catalogue c = catalogue();
        c.addTableToSystem(Orders, Sales, true);
        c.addTableToSystem(Items, Sales, false);
        c.addTableToSystem(Stock, Sales, false);
        // Stock is listed in both systems, which makes it the shared table the tests rely on.
        c.addTableToSystem(Stock, Store, true);
        // Writes the single record that SqlDataTableDialog opens with, listed under Sales with the
        // name SqlTable.
        SqlDataTables(*db, Folders::dataIniPath())
            .write({Sales, SqlTable, Orders, false, QStringLiteral("SELECT * FROM 订单")});
        Messenger::install(&messenger);
    }
    // The body uninstalls the messenger first. Members are then destroyed in reverse order
    // (messenger, db, dir), so the database is closed before the temporary folder is removed.
    ~DialogSystem() { Messenger::install(nullptr); }

    // Builds a new Catalogue on each call over the data ini, the program ini and the database.
    Catalogue catalogue() { return Catalogue(Folders::dataIni(), Folders::programIni(), *db); }
    static ConfigFile ini() { return Folders::dataIni(); }
    // Static because they reach the ini only through Folders and not through the instance.
    static QString value(const QString& section, const QString& key) { return ini().readString(section, key); }
    static QStringList keys(const QString& section) { return ini().readSection(section); }

    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    RecordingMessenger messenger;

private:
    // Writes one dictionary entry per column, numbered from 0, then creates the data table from
    // that dictionary. A failure ends the whole run through qFatal instead of failing one test.
    void makeTable(const QString& table, const QList<Column>& columns)
    {
        FieldDictionary dict(*db);
        dict.createDictionary(table);
        QList<FieldEntry> rows;
        for (const Column& c : columns) {
            FieldEntry e = FieldEntry::newEntry(int(rows.size()));
            e.FName = c.name;
            e.FAlias = c.name;
            e.DType = c.dtype;
            // Only 字符型 columns get a size, 20; every other type gets 0.
            e.FSize = c.dtype == QStringLiteral("字符型") ? 20 : 0;
            e.CType = c.ctype;
            rows.append(e);
        }
        dict.writeEntries(table, rows);
        if (!dict.createDataTable(table).ok)
            qFatal("cannot create a test table");
    }
};

// Item texts in index order, so tests can compare both the contents and the order.
inline QStringList items(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

inline QStringList lines(const QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

} // namespace kesto::test

// Chooses an entry the way a user does; fails the test when it is not offered.
#define CHOOSE(combo, text)                                                                      \
    do {                                                                                         \
        const int at_ = (combo)->findText(text);                                                 \
        QVERIFY2(at_ >= 0, qPrintable(QStringLiteral("not offered: ") + (text)));                \
        (combo)->setCurrentIndex(at_);                                                           \
    } while (0)

// Like CHOOSE, but for a list widget: the first exact match becomes the current item. QVERIFY2
// returns from the calling test function when the text isn't listed.
#define SELECT(list, text)                                                                       \
    do {                                                                                         \
        const auto found_ = (list)->findItems((text), Qt::MatchExactly);                         \
        QVERIFY2(!found_.isEmpty(), qPrintable(QStringLiteral("not listed: ") + (text)));        \
        (list)->setCurrentItem(found_.first());                                                  \
    } while (0)

// The last message shown: its kind, text and caption.
#define QCOMPARE_SHOWN(messenger, kind_, text_, caption_)                                        \
    do {                                                                                         \
        QVERIFY(!(messenger).shown.isEmpty());                                                   \
        QCOMPARE(int((messenger).shown.last().kind), int(kesto::Messenger::Kind::kind_));        \
        QCOMPARE((messenger).shown.last().text, QString(text_));                                 \
        QCOMPARE((messenger).shown.last().caption, QString(caption_));                           \
    } while (0)
