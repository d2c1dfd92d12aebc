/*
 * Tests the range rules on template sizes. outOfRangeKeys lists the values out of range in file
 * order, each with text of the form "[Section] Key=value is out of range (lo to hi)".
 * requirePrintable throws kesto::Error naming the first of them, and clampToRange brings them back
 * into range, returning the changes. readPrintTemplate reads a file for printing and refuses both
 * files that are no template and templates with bad sizes.
 */
#include "core/Error.h"
#include "reportdesigner/template/TemplateFile.h"
#include "reportdesigner/template/TemplateLimits.h"

#include <QFile>
#include <QTemporaryDir>
#include <climits>
#include <functional>
#include <gtest/gtest.h>

using namespace kesto::report;

namespace {

// A template that passes requirePrintable: it has a master table name and one detail table with id
// 41.
ReportTemplate printable()
{
    ReportTemplate t = ReportTemplate::newDesign();
    t.tableName = QStringLiteral("入库单");
    t.addDetailTable();
    return t;
}

// Damaged sizes are named by their key, the first in file order; a sound template has none.
TEST(TemplateLimits, SizesOutOfRangeAreNamedByTheirKey)
{
    // The ranges derive from the page: with a left margin of 500 the right margin may be at most
    // 794 - 500 - 1 = 293, and the top margin at most 1123 - 1 = 1122, so at least one pixel of
    // content remains.
    struct Case {
        const char* name;
        std::function<void(ReportTemplate&)> damage;
        const char* first; // empty: nothing out of range
    } cases[] = {
        {"sound", [](ReportTemplate&) {}, ""},
        {"zero width", [](ReportTemplate& t) { t.page.width = 0; }, "[PageSetup] PageWidth=0 is out of range (1 to 1000000)"},
        {"huge height", [](ReportTemplate& t) { t.page.height = INT_MAX; },
         "[PageSetup] PageHeight=2147483647 is out of range (1 to 1000000)"},
        {"margins eat the page", [](ReportTemplate& t) { t.page.leftMargin = 500; t.page.rightMargin = 294; },
         "[PageSetup] RightMargins=294 is out of range (0 to 293)"},
        {"negative margin", [](ReportTemplate& t) { t.page.topMargin = INT_MIN; },
         "[PageSetup] TopMargins=-2147483648 is out of range (0 to 1122)"},
        {"negative band", [](ReportTemplate& t) { t.fixedBand(BandKind::Detail).height = -40; },
         "[DetailBand] DetailH=-40 is out of range (0 to 1000000)"},
        {"huge detail table", [](ReportTemplate& t) { t.detailTables[0].height = 1 << 30; },
         "[DetailTableBand1] DetailTableH=1073741824 is out of range (0 to 1000000)"},
        {"absent band prints nothing", [](ReportTemplate& t) {
             // The height of a band that is not present is not checked.
             t.fixedBand(BandKind::Summary).present = false;
             t.fixedBand(BandKind::Summary).height = -5;
         }, ""},
    };
    for (const Case& c : cases) {
        ReportTemplate t = printable();
        c.damage(t);
        const QList<OutOfRange> bad = outOfRangeKeys(t);
        // Only the first entry is compared, as std::string so that a mismatch prints readably; an
        // empty expected string means none.
        EXPECT_EQ((bad.isEmpty() ? QString() : bad.first().text()).toStdString(), std::string(c.first)) << c.name;
        if (bad.isEmpty()) {
            EXPECT_NO_THROW(requirePrintable(t)) << c.name;
            continue;
        }
        try {
            requirePrintable(t);
            ADD_FAILURE() << c.name << " printed";
        } catch (const kesto::Error& e) {
            EXPECT_TRUE(e.message().contains(bad.first().text())) << e.message().toStdString();
        }
        // The designer's way: brought into range, each change reported once.
        const QList<OutOfRange> changed = clampToRange(t);
        // Clamping must report at least one change and leave nothing out of range.
        EXPECT_FALSE(changed.isEmpty()) << c.name;
        EXPECT_TRUE(outOfRangeKeys(t).isEmpty()) << c.name;
    }
}

// For printing, a file that is no report template says so, by its name.
TEST(TemplateLimits, PrintingRefusesWhatIsNoTemplate)
{
    QTemporaryDir dir;
    // An empty file, a few binary bytes and an INI file without [ReportSetup] must all give the
    // same message, which names the file by its bare name and not its full path.
    const struct {
        const char* file;
        QByteArray bytes;
    } files[] = {
        {"empty.prn", ""},
        {"garbage.prn", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"other.prn", "[Form]\r\nSysName=x\r\n"},
    };
    for (const auto& f : files) {
        const QString path = dir.filePath(QString::fromLatin1(f.file));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(f.bytes);
        out.close();
        try {
            readPrintTemplate(path);
            ADD_FAILURE() << f.file << " was read as a template";
        } catch (const kesto::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("%1 is not a report template (it names no table in [ReportSetup])")
                                       .arg(QString::fromLatin1(f.file)));
        }
    }
    // A missing file also throws, though its message is not checked here.
    EXPECT_THROW(readPrintTemplate(dir.filePath(QStringLiteral("missing.prn"))), kesto::Error);

    ReportTemplate t = printable();
    t.page.height = 0;
    // Writing does not refuse a zero page height; the print read does.
    writeTemplateFile(t, dir.filePath(QStringLiteral("flat.prn")));
    try {
        readPrintTemplate(dir.filePath(QStringLiteral("flat.prn")));
        ADD_FAILURE() << "a page 0 pixels high was accepted";
    } catch (const kesto::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("[PageSetup] PageHeight=0"))) << e.message().toStdString();
    }
    t.page.height = 1123;
    writeTemplateFile(t, dir.filePath(QStringLiteral("good.prn")));
    EXPECT_EQ(readPrintTemplate(dir.filePath(QStringLiteral("good.prn"))).tableName, t.tableName);
}

} // namespace
