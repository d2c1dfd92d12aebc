#include "TextCapture.h"
#include "reportdesigner/render/ListReportData.h"
#include "reportdesigner/render/PageSink.h"
#include "reportdesigner/render/ReportRenderer.h"

#include <gtest/gtest.h>

#include <QPicture>
#include <QTemporaryDir>

using namespace kesto;
using namespace kesto::report;

namespace {

// A master-detail report drawn from rows in memory: pagination, drawing and statistics
// without a database. Bands are 20 px high; the page footer carries "page x" and "of y".
// Page height 130 leaves a body of 90 px (top margin 10, footer 20 above a bottom
// margin of 10): four bands, or three where the master band needs its 5 px reserve.
ReportTemplate design(int pageHeight)
{
    ReportTemplate t;
    t.sysName = QStringLiteral("S");
    t.tableName = QStringLiteral("订单");
    t.page.height = pageHeight;
    t.page.topMargin = t.page.bottomMargin = 10;
    auto band = [&](BandKind kind) -> ReportBand& {
        ReportBand& b = t.fixedBand(kind);
        b.present = true;
        b.height = 20;
        return b;
    };
    auto element = [&](ElementKind kind, int bandId, int left) -> ReportElement& {
        ReportElement& e = t.addElement(kind, bandId, 0, 0, {});
        e.setEdges(left, 0, left + 90, 18);
        return e;
    };
    element(ElementKind::Label, band(BandKind::ColumnHeader).id, 0).text = QStringLiteral("#");
    ReportElement& key = element(ElementKind::Text, band(BandKind::Detail).id, 0);
    key.tableName = t.tableName;
    key.fieldName = QStringLiteral("编号");
    const int footer = band(BandKind::PageFooter).id;
    ReportElement& page = element(ElementKind::SysData, footer, 0);
    page.dataType = QStringLiteral("dtPageNumber");
    page.prefix = QStringLiteral("page ");
    ReportElement& of = element(ElementKind::SysData, footer, 100);
    of.dataType = QStringLiteral("dtPageCount");
    of.prefix = QStringLiteral("of ");
    ReportElement& total = element(ElementKind::Stat, band(BandKind::Summary).id, 0);
    total.fieldName = QStringLiteral("金额");
    total.prefix = QStringLiteral("total ");

    t.addDetailTable();
    ReportBand& lines = t.detailTables[0];
    lines.tableName = QStringLiteral("明细");
    lines.height = 20;
    ReportElement& qty = element(ElementKind::Text, lines.id, 100);
    qty.tableName = lines.tableName;
    qty.fieldName = QStringLiteral("数量");
    t.addDetailFooter(0);
    t.detailFooters[0].height = 20;
    ReportElement& sum = element(ElementKind::Stat, t.detailFooters[0].id, 100);
    sum.fieldName = QStringLiteral("数量");
    sum.prefix = QStringLiteral("sum ");
    ReportElement& count = element(ElementKind::Stat, t.detailFooters[0].id, 200);
    count.fieldName = QStringLiteral("数量");
    count.statType = QStringLiteral("stCOUNT");
    count.prefix = QStringLiteral("n ");
    return t;
}

// Master rows A, B, ... with amounts 12.5, 3, 3, ...; `quantities[m]` are the detail
// rows of master m. Returns each page's texts; the pages counted first must be the
// pages drawn.
QList<QStringList> render(const ReportTemplate& t, const QList<QList<int>>& quantities)
{
    QList<RowValues> masters;
    QList<QList<RowValues>> lines;
    for (int m = 0; m < quantities.size(); ++m) {
        masters.append(RowValues{QString(QChar(u'A' + m)), m == 0 ? 12.5 : 3.0});
        QList<RowValues> rows;
        for (int q : quantities[m])
            rows.append(RowValues{q});
        lines.append(rows);
    }
    const QTemporaryDir dir;
    ReportRenderer r(
        t,
        [&](const ReportTemplate& own) {
            auto data = std::make_unique<ListReportData>(
                own, ListReportData::Table{own.tableName, {QStringLiteral("编号"), QStringLiteral("金额")},
                                           {FieldKind::String, FieldKind::Float}},
                masters);
            data->addDetail({QStringLiteral("明细"), {QStringLiteral("数量")}, {FieldKind::Integer}}, lines);
            return data;
        },
        dir.path());
    const int counted = r.pageCount();
    PictureFolderSink sink(dir.path());
    const int drawn = r.render(sink);
    EXPECT_EQ(counted, drawn);
    QList<QStringList> pages;
    for (int i = 1; i <= drawn; ++i) {
        QPicture picture;
        EXPECT_TRUE(picture.load(PictureFolderSink::pageFile(dir.path(), i)));
        pages.append(test::TextCapture::textsOf(picture));
    }
    return pages;
}

struct Case {
    const char* name;
    int pageHeight;
    QList<QList<int>> quantities;
    QList<QStringList> pages; // the body of each page, without "page x" and "of y"
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ReportFromMemory : public testing::TestWithParam<Case> {};

TEST_P(ReportFromMemory, PagesBreaksAndSums)
{
    const Case& c = GetParam();
    QList<QStringList> pages = render(design(c.pageHeight), c.quantities);
    ASSERT_EQ(pages.size(), c.pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i + 1);
        QStringList& texts = pages[i];
        EXPECT_EQ(texts.removeAll(QStringLiteral("page %1").arg(i + 1)), 1) << texts.join(u'|').toStdString();
        EXPECT_EQ(texts.removeAll(QStringLiteral("of %1").arg(pages.size())), 1) << texts.join(u'|').toStdString();
        EXPECT_EQ(texts, c.pages[i]);
    }
}

const QString H = QStringLiteral("#");

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportFromMemory,
    testing::Values(
        Case{"OnePage",
             1000,
             {{1, 2}, {5}},
             {{H, "A", "1", "2", "sum 3", "n 2", "B", "5", "sum 5", "n 1", "total 15.5"}}},
        // Rows that run over go on below the next page's top without the master band or
        // the column header; a master band that does not fit moves on with the column
        // header; a summary that does not fit gets a page of its own. Statistics are
        // those of all the master's rows, whatever page the footer lands on.
        Case{"BreaksInTheRowsAndBeforeAMasterBand",
             130,
             {{1, 2, 3, 4, 5}, {6}},
             {{H, "A", "1", "2"}, {"3", "4", "5", "sum 15", "n 5"}, {H, "B", "6", "sum 6", "n 1"}, {"total 15.5"}}},
        // Page height 122: 22 px left above the footer for master C, less than its band
        // and the reserve.
        Case{"AMasterBandKeepsItsReserveAboveTheFooter",
             122,
             {{}, {}, {4}},
             {{H, "A", "B"}, {H, "C", "4", "sum 4", "n 1"}, {"total 18.5"}}},
        Case{"AMasterWithoutRowsPrintsNeitherRowsNorFooter",
             1000,
             {{}, {7}},
             {{H, "A", "B", "7", "sum 7", "n 1", "total 15.5"}}},
        Case{"NoMasterRowsNoPages", 1000, {}, {}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
