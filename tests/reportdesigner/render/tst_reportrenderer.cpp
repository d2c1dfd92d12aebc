#include "TextCapture.h"
#include "core/Error.h"
#include "core/config/ConfigFile.h"
#include "core/metadata/RelationSections.h"
#include "reportdesigner/render/PageSink.h"
#include "reportdesigner/render/ReportRenderer.h"
#include "support/TestDatabases.h"

#include <gtest/gtest.h>

#include <QDir>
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
    QList<QStringList> render(const ReportTemplate& t, int* counted = nullptr)
    {
        ReportRenderer r(db(), t, ReportSource{{}, dialect().ident(QStringLiteral("客户")), ini_}, folder());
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
    EXPECT_THROW(ReportRenderer(db(), t, ReportSource{{}, {}, ini_}, folder()), Error);
    t = design();
    t.tableName = QStringLiteral("无此表");
    EXPECT_THROW(ReportRenderer(db(), t, ReportSource{{}, {}, ini_}, folder()), Error);
    EXPECT_TRUE(db().tableExists(Master));
}

// On the server a streamed master result would lose its rows once a detail statement runs.
TEST_P(ReportRendererTest, EveryMasterRowPrintsWhenEachHasDetailRows)
{
    const QStringList cols = {QStringLiteral("编号"), QStringLiteral("客户")};
    const QStringList lineCols = {QStringLiteral("订单号"), QStringLiteral("数量")};
    db().begin();
    for (int i = 0; i < 300; ++i) {
        db().insertRow(Master, cols, {QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("d")});
        db().insertRow(Lines, lineCols, {QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')), 1.0});
    }
    db().commit();
    ReportTemplate t = design();
    t.page.height = 100000;
    const QList<QStringList> pages = render(t);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("M299")));
    EXPECT_EQ(pages[0].count(QStringLiteral("sum 1")), 300);
}

KESTO_ON_EVERY_BACKEND(ReportRendererTest);

} // namespace
