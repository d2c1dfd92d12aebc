#include "TextCapture.h"
#include "core/Error.h"
#include "core/config/ConfigFile.h"
#include "core/metadata/RelationSections.h"
#include "reportdesigner/render/MasterRows.h"
#include "reportdesigner/render/PageSink.h"
#include "reportdesigner/render/ReadSnapshot.h"
#include "reportdesigner/render/ReportRenderer.h"
#include "support/TestDatabases.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPicture>

using namespace kesto;
using namespace kesto::report;

namespace {

const QString Master = QStringLiteral("订单");
const QString Lines = QStringLiteral("订单明细");

class ReportRendererTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return; // no server of that kind
        db().exec(QStringLiteral("CREATE TABLE %1 (%2 VARCHAR(20), %3 VARCHAR(20))")
                      .arg(dialect().ident(Master), dialect().ident(QStringLiteral("编号")), dialect().ident(QStringLiteral("客户"))));
        db().exec(QStringLiteral("CREATE TABLE %1 (%2 VARCHAR(20), %3 FLOAT)")
                      .arg(dialect().ident(Lines), dialect().ident(QStringLiteral("订单号")), dialect().ident(QStringLiteral("数量"))));
        const QStringList masterCols = {QStringLiteral("编号"), QStringLiteral("客户")};
        db().insertRow(Master, masterCols, {QStringLiteral("O'Brien"), QStringLiteral("a")});
        db().insertRow(Master, masterCols, {QStringLiteral("B2"), QStringLiteral("b")});
        db().insertRow(Master, masterCols, {QVariant(QMetaType(QMetaType::QString)), QStringLiteral("c")});
        const QStringList lineCols = {QStringLiteral("订单号"), QStringLiteral("数量")};
        db().insertRow(Lines, lineCols, {QStringLiteral("O'Brien"), 2.5});
        db().insertRow(Lines, lineCols, {QStringLiteral("O'Brien"), 10.0});
        db().insertRow(Lines, lineCols, {QStringLiteral("B2"), 3.0});
        db().insertRow(Lines, lineCols, {QVariant(QMetaType(QMetaType::QString)), 777.0});
        ini_ = folder() + QStringLiteral("sys.ini");
        ConfigFile(ini_).writeString(RelationSections::assoTable(QStringLiteral("S"), Master), Lines,
                                     QStringLiteral("编号>订单号"));
        ConfigFile(ini_).writeString(QStringLiteral("OrderField"), Lines, QStringLiteral("数量"));
    }

    ReportTemplate design() const
    {
        ReportTemplate t;
        t.sysName = QStringLiteral("S");
        t.tableName = Master;
        const Clock clock = [] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4)); };
        ReportBand& detail = t.fixedBand(BandKind::Detail);
        detail.present = true;
        detail.height = 20;
        ReportElement& key = t.addElement(ElementKind::Text, detail.id, 0, 0, clock);
        key.tableName = Master;
        key.fieldName = QStringLiteral("编号");
        ReportBand& footer = t.fixedBand(BandKind::PageFooter);
        footer.present = true;
        footer.height = 20;
        ReportElement& page = t.addElement(ElementKind::SysData, footer.id, 0, 0, clock);
        page.dataType = QStringLiteral("dtPageNumber");
        page.prefix = QStringLiteral("page ");
        ReportElement& of = t.addElement(ElementKind::SysData, footer.id, 100, 0, clock);
        of.dataType = QStringLiteral("dtPageCount");
        of.prefix = QStringLiteral("of ");
        t.addDetailTable();
        t.detailTables[0].tableName = Lines;
        t.detailTables[0].height = 20;
        ReportElement& qty = t.addElement(ElementKind::Text, t.detailTables[0].id, 0, 0, clock);
        qty.tableName = Lines;
        qty.fieldName = QStringLiteral("数量");
        t.addDetailFooter(0);
        t.detailFooters[0].height = 20;
        ReportElement& sum = t.addElement(ElementKind::Stat, t.detailFooters[0].id, 0, 0, clock);
        sum.fieldName = QStringLiteral("数量");
        sum.statType = QStringLiteral("stSUM");
        sum.prefix = QStringLiteral("sum ");
        t.page.height = 200; // a few rows a page, so the report runs over pages
        t.page.topMargin = t.page.bottomMargin = 10;
        return t;
    }

    // Renders into page files and reads back each page's texts.
    QList<QStringList> render(const ReportTemplate& t, int* counted = nullptr,
                              const ReportRenderer::Progress& progress = {})
    {
        ReportRenderer r(db(), t, ReportSource{{}, dialect().ident(QStringLiteral("客户")), ini_, {}}, folder());
        r.setProgress(progress);
        const QString pages = folder() + QStringLiteral("pages");
        QDir().mkpath(pages);
        PictureFolderSink sink(pages);
        if (counted)
            *counted = r.pageCount();
        const int n = r.render(sink);
        QList<QStringList> texts;
        for (int i = 1; i <= n; ++i) {
            QPicture pic;
            EXPECT_TRUE(pic.load(PictureFolderSink::pageFile(pages, i)));
            texts << test::TextCapture::textsOf(pic);
        }
        return texts;
    }

    QString ini_;
};

TEST_P(ReportRendererTest, MasterValuesWithQuotesLinkTheirRowsAndNullLinksNone)
{
    const QList<QStringList> pages = render(design());
    QStringList all;
    for (const QStringList& p : pages)
        all << p;
    // Master rows in the window's order, each followed by its own lines in their order.
    QStringList body = all;
    body.removeIf([](const QString& s) { return s.isEmpty() || s.startsWith(QStringLiteral("page ")) || s.startsWith(QStringLiteral("of ")); });
    EXPECT_EQ(body, (QStringList{QStringLiteral("O'Brien"), QStringLiteral("2.5"), QStringLiteral("10"),
                                 QStringLiteral("sum 12.5"), QStringLiteral("B2"), QStringLiteral("3"),
                                 QStringLiteral("sum 3")}));
}

// A detail footer's counts, and sums, maxima and minima of whole numbers, are added up
// over the rows read for printing; a band that also asks for what only the database
// adds up the same way (an average, a sum of fractions) is queried whole. Either way
// the texts are the database's.
TEST_P(ReportRendererTest, DetailStatisticsAreTheSameAddedUpOrQueried)
{
    const QString pieces = QStringLiteral("件数");
    db().exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER").arg(dialect().ident(Lines), dialect().ident(pieces)));
    db().exec(QStringLiteral("UPDATE %1 SET %2 = CASE WHEN %3 = 2.5 THEN 4 WHEN %3 = 10 THEN -9 ELSE 7 END")
                  .arg(dialect().ident(Lines), dialect().ident(pieces), dialect().ident(QStringLiteral("数量"))));
    db().insertRow(Lines, {QStringLiteral("订单号"), QStringLiteral("数量")}, {QStringLiteral("O'Brien"), 1.0});
    struct Case {
        const char* type;
        const char* field;
        const char* oBrien; // over 件数 4, -9, NULL and 数量 2.5, 10, 1
        const char* b2;     // over 件数 7 and 数量 3
    } cases[] = {
        {"stCOUNT", "件数", "2", "1"}, {"stSUM", "件数", "-5", "7"}, {"stMAX", "件数", "4", "7"},
        {"stMIN", "件数", "-9", "7"},  {"stCOUNT", "数量", "3", "1"}, {"stSUM", "客户", "", ""},
    };
    for (const bool queried : {false, true}) {
        SCOPED_TRACE(queried);
        ReportTemplate t = design();
        t.page.height = 100000;
        const int footer = t.detailFooters[0].id;
        t.elements.removeIf([&](const ReportElement& e) { return e.bandId == footer; });
        QStringList expected[2];
        auto stat = [&](const char* type, const char* field, const QString& prefix) {
            ReportElement& e = t.addElement(ElementKind::Stat, footer, 0, 0, {});
            e.statType = QString::fromUtf8(type);
            e.fieldName = QString::fromUtf8(field);
            e.prefix = prefix;
        };
        for (int i = 0; i < int(std::size(cases)); ++i) {
            stat(cases[i].type, cases[i].field, QStringLiteral("%1=").arg(i));
            expected[0] << QStringLiteral("%1=%2").arg(i).arg(QString::fromUtf8(cases[i].oBrien));
            expected[1] << QStringLiteral("%1=%2").arg(i).arg(QString::fromUtf8(cases[i].b2));
        }
        if (queried) {
            stat("stAVG", "数量", QStringLiteral("avg="));
            expected[0] << QStringLiteral("avg=4.5");
            expected[1] << QStringLiteral("avg=3");
        }
        QStringList printed;
        for (const QStringList& page : render(t))
            for (const QString& text : page)
                if (text.contains(QLatin1Char('=')))
                    printed << text;
        EXPECT_EQ(printed, expected[0] + expected[1]);
    }
}

TEST_P(ReportRendererTest, PageOfCountMatchesThePagesWritten)
{
    int counted = 0;
    const QList<QStringList> pages = render(design(), &counted);
    ASSERT_GE(pages.size(), 2);
    EXPECT_EQ(counted, pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("page %1").arg(i + 1))) << pages[i].join(u'|').toStdString();
        EXPECT_TRUE(pages[i].contains(QStringLiteral("of %1").arg(pages.size())));
    }
}

TEST_P(ReportRendererTest, MissingTablesAreRefusedBeforeAnySql)
{
    ReportTemplate t = design();
    t.detailTables[0].tableName = QStringLiteral("x; DROP TABLE 订单");
    EXPECT_THROW(ReportRenderer(db(), t, ReportSource{{}, {}, ini_, {}}, folder()), Error);
    t = design();
    t.tableName = QStringLiteral("无此表");
    EXPECT_THROW(ReportRenderer(db(), t, ReportSource{{}, {}, ini_, {}}, folder()), Error);
    EXPECT_TRUE(db().tableExists(Master));
}

// A user limited to some tables: a report naming another one (master or detail) is
// refused with that table's name; one within the list renders.
TEST_P(ReportRendererTest, TablesTheUserMayNotQueryAreRefusedByName)
{
    const ReportTemplate t = design();
    const auto refusal = [&](const QStringList& queryable) {
        try {
            ReportRenderer(db(), t, ReportSource{{}, {}, ini_, queryable}, folder());
        } catch (const Error& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_TRUE(refusal({Master}).contains(Lines)) << refusal({Master}).toStdString();
    EXPECT_TRUE(refusal({Lines}).contains(Master));
    EXPECT_TRUE(refusal({}).contains(Master));
    EXPECT_EQ(refusal({Master, Lines}), QString());
}

// On the server a streamed master result would lose its rows once a detail statement runs.
// The master rows are read a chunk at a time and only the last ones kept: more rows than
// that on one page make the drawing read again from the start; on short pages the two
// passes go forward only.
TEST_P(ReportRendererTest, EveryMasterRowPrintsWhenEachHasDetailRows)
{
    const int masters = 2 * MasterRows::keptRows() + 5;
    const QStringList cols = {QStringLiteral("编号"), QStringLiteral("客户")};
    const QStringList lineCols = {QStringLiteral("订单号"), QStringLiteral("数量")};
    db().begin();
    for (int i = 0; i < masters; ++i) {
        db().insertRow(Master, cols, {QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("d")});
        db().insertRow(Lines, lineCols, {QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0')), 1.0});
    }
    db().commit();
    QStringList expected = {QStringLiteral("O'Brien"), QStringLiteral("B2")}; // 客户 a, b, then d
    for (int i = 0; i < masters; ++i)
        expected << QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0'));
    for (const int pageHeight : {100000, 200}) {
        SCOPED_TRACE(pageHeight);
        ReportTemplate t = design();
        t.page.height = pageHeight;
        const QList<QStringList> pages = render(t);
        EXPECT_EQ(pages.size() == 1, pageHeight == 100000);
        QStringList keys;
        int sums = 0;
        for (const QStringList& page : pages) {
            for (const QString& text : page) {
                if (text.startsWith(QLatin1Char('M')) || text == QStringLiteral("B2") || text == QStringLiteral("O'Brien"))
                    keys << text;
                sums += text == QStringLiteral("sum 1");
            }
        }
        EXPECT_EQ(keys, expected);
        EXPECT_EQ(sums, masters);
    }
}

// The summary comes after the last master row: a master field on it prints empty.
TEST_P(ReportRendererTest, AMasterFieldOnTheSummaryPrintsEmpty)
{
    ReportTemplate t = design();
    ReportBand& summary = t.fixedBand(BandKind::Summary);
    summary.present = true;
    summary.height = 20;
    ReportElement& key = t.addElement(ElementKind::Text, summary.id, 0, 0, {});
    key.tableName = Master;
    key.fieldName = QStringLiteral("编号");
    ReportElement& label = t.addElement(ElementKind::Label, summary.id, 100, 0, {});
    label.text = QStringLiteral("end");
    const QList<QStringList> pages = render(t);
    ASSERT_FALSE(pages.isEmpty());
    const QStringList& last = pages.last();
    const qsizetype end = last.indexOf(QStringLiteral("end"));
    ASSERT_GT(end, 0);
    // The field is drawn just before the label: no master key there.
    EXPECT_FALSE(QStringList({QStringLiteral("O'Brien"), QStringLiteral("B2")}).contains(last.at(end - 1)));
}

// Lines marked to span their band print over the band's height or width, whatever
// length is stored; other lines keep their own.
TEST_P(ReportRendererTest, FixedLinesSpanTheirBandAsDesigned)
{
    ReportTemplate t = design();
    t.page.height = 100000;
    const int band = t.fixedBand(BandKind::Detail).id;
    ReportElement& spanning = t.addElement(ElementKind::VLine, band, 0, 0, {});
    spanning.setEdges(50, 2, 50, 8);
    spanning.vAlignment = true;
    ReportElement& own = t.addElement(ElementKind::VLine, band, 0, 0, {});
    own.setEdges(70, 2, 70, 8);
    ReportElement& across = t.addElement(ElementKind::HLine, band, 0, 0, {});
    across.setEdges(10, 5, 30, 5);
    across.spansWidth = true;
    ReportRenderer r(db(), t, ReportSource{{}, {}, ini_, {}}, folder());
    PictureFolderSink sink(folder());
    ASSERT_EQ(r.render(sink), 1);
    QPicture page;
    ASSERT_TRUE(page.load(PictureFolderSink::pageFile(folder(), 1)));
    const int l = t.page.leftMargin;
    int spans = 0, owns = 0, acrosses = 0;
    for (const QLineF& line : test::TextCapture::linesOf(page)) {
        if (line.x1() == l + 50 && line.x2() == l + 50) {
            ++spans;
            EXPECT_EQ(line.dy(), t.fixedBand(BandKind::Detail).height + 1);
        } else if (line.x1() == l + 70) {
            ++owns;
            EXPECT_EQ(line.dy(), 7);
        } else if (line.dy() == 0 && line.x2() == l + t.detailWidth()) {
            ++acrosses;
            EXPECT_EQ(line.x1(), l);
        }
    }
    // One of each per master row.
    EXPECT_EQ(spans, 3);
    EXPECT_EQ(owns, 3);
    EXPECT_EQ(acrosses, 3);
}

// System values in the page header, with a fixed clock: dates and times as the grids
// show them, whatever the machine's locale. (Texts stay in one script: the capture
// splits a text where its font changes.)
TEST_P(ReportRendererTest, SystemValuesAndTheirFormats)
{
    struct Case {
        const char* dataType;
        const char* prefix;
        const char* postfix;
        const char* printed;
    } cases[] = {
        {"dtDate", "", "", "2026-01-02"},
        {"dtDateTime", "", "", "2026-01-02 03:04:05"},
        {"dtTime", "at ", "", "at 03:04:05"},
        {"dtPageNumber", "No.", " p", "No.1 p"},
        {"", "No.", " p", "No. p"},
        {"dtMTableName", "", "", "订单"},
        {"dtDetailCount", "", " rows", "3 rows"},
    };
    ReportTemplate t = design();
    ReportBand& header = t.fixedBand(BandKind::PageHeader);
    header.present = true;
    header.height = 20;
    t.firstPageHeader = true;
    t.page.height = 100000;
    for (const Case& c : cases) {
        ReportElement& e = t.addElement(ElementKind::SysData, header.id, 0, 0, {});
        e.dataType = QString::fromUtf8(c.dataType);
        e.prefix = QString::fromUtf8(c.prefix);
        e.postfix = QString::fromUtf8(c.postfix);
    }
    ReportRenderer r(db(), t, ReportSource{{}, {}, ini_, {}}, folder(),
                     [] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); });
    PictureFolderSink sink(folder());
    ASSERT_EQ(r.render(sink), 1);
    QPicture page;
    ASSERT_TRUE(page.load(PictureFolderSink::pageFile(folder(), 1)));
    const QStringList texts = test::TextCapture::textsOf(page);
    for (const Case& c : cases)
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.printed))) << c.printed << " in " << texts.join(u'|').toStdString();
}

// A template made on another machine names its picture by that machine's path; the
// file of that name in the data folder is drawn.
TEST_P(ReportRendererTest, AFilePictureNamedByAnotherMachinesPathIsFoundInTheDataFolder)
{
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(folder() + QStringLiteral("logo.bmp")));
    ReportTemplate t = design();
    t.page.height = 100000;
    ReportElement& pic = t.addElement(ElementKind::Pic, t.fixedBand(BandKind::Detail).id, 0, 0, {});
    pic.source = QStringLiteral("文件");
    pic.fileName = QStringLiteral("C:\\pics\\logo.bmp");
    pic.setEdges(200, 0, 240, 15);
    ReportRenderer r(db(), t, ReportSource{{}, {}, ini_, {}}, folder());
    PictureFolderSink sink(folder());
    ASSERT_EQ(r.render(sink), 1);
    QPicture page;
    ASSERT_TRUE(page.load(PictureFolderSink::pageFile(folder(), 1)));
    QImage drawn(t.page.width, 200, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter(&drawn).drawPicture(0, 0, page);
    // The first detail band starts at the top margin; the box lies right of the left one.
    EXPECT_EQ(drawn.pixelColor(t.page.leftMargin + 220, t.page.topMargin + 7), QColor(Qt::red));
}

TEST_P(ReportRendererTest, ProgressFollowsBothPassesToTheLastMasterRow)
{
    struct Step {
        int pass, pages, rows;
    };
    QList<Step> steps;
    int counted = 0;
    const QList<QStringList> pages =
        render(design(), &counted, [&](int pass, int n, int rows) { steps.append({pass, n, rows}); });
    ASSERT_EQ(steps.size(), 2 * counted);
    for (int i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const Step& s = steps[i];
        EXPECT_EQ(s.pass, i < counted ? 1 : 2);
        EXPECT_EQ(s.pages, i % counted + 1);
        if (i % counted > 0) {
            EXPECT_GE(s.rows, steps[i - 1].rows);
        }
    }
    EXPECT_EQ(steps[counted - 1].rows, 3);
    EXPECT_EQ(steps.last().rows, 3);
}

// Rows another connection adds between the passes must not reach the second pass:
// its pages would no longer be the ones counted for "page x of y".
TEST_P(ReportRendererTest, BothPassesReadOneSnapshotWhileOthersWrite)
{
    auto other = reconnect();
    const QStringList lineCols = {QStringLiteral("订单号"), QStringLiteral("数量")};
    bool written = false;
    auto writeBetweenPasses = [&](int pass, int, int) {
        if (pass != 1 || written)
            return;
        written = true;
        other->begin();
        for (int i = 0; i < 20; ++i)
            other->insertRow(Lines, lineCols, {QStringLiteral("B2"), 1000.0 + i});
        other->commit();
    };
    int counted = 0;
    QList<QStringList> pages;
    {
        const ReadSnapshot snapshot(db());
        pages = render(design(), &counted, writeBetweenPasses);
    }
    ASSERT_TRUE(written);
    EXPECT_EQ(counted, pages.size());
    for (const QStringList& p : pages) {
        EXPECT_FALSE(p.contains(QStringLiteral("1000"))) << p.join(u'|').toStdString();
        EXPECT_TRUE(p.contains(QStringLiteral("of %1").arg(pages.size())));
    }
    // The snapshot wrote nothing and is gone: the new rows are there now.
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + dialect().ident(Lines)).toInt(), 24);
}

KESTO_ON_EVERY_BACKEND(ReportRendererTest);

} // namespace
