/*
 * Tests how a saved template is registered in a ConfigFile. registrationKey gives the key and
 * registrationValue gives the stored path, which is the bare name inside the data folder and the
 * full path elsewhere. saveTemplate writes the file first and only then adds the entry to the
 * section named after the master table plus "Report". writeDemoReport writes a demo template and
 * registers it the same way.
 */
#include "core/Error.h"
#include "reportdesigner/template/DemoReport.h"
#include "reportdesigner/template/TemplateFile.h"
#include "reportdesigner/template/TemplateRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kesto::report;
using kesto::ConfigFile;

TEST(TemplateRegistry, KeyIsTheNameLessItsFinalPrn)
{
    struct Case {
        const char* path;
        const char* key;
    } cases[] = {
        {"/data/入库单.prn", "入库单"},
        {"/data/月报.2024.prn", "月报.2024"},
        {"/data/A.PRN", "A"},
        {"/data/plain", "plain"},
    };
    // Only a final ".prn" is dropped, in any case; other dots stay, and a name without the
    // extension is kept whole.
    for (const Case& c : cases)
        EXPECT_EQ(registrationKey(QString::fromUtf8(c.path)), QString::fromUtf8(c.key)) << c.path;
}

TEST(TemplateRegistry, ValueIsTheBareNameOnlyInsideTheFolder)
{
    struct Case {
        const char* path;
        const char* value;
    } cases[] = {
        {"/data/月报.prn", "月报.prn"},
        {"/data/sub/../月报.prn", "月报.prn"},
        {"/Data/月报.prn", "/Data/月报.prn"}, // another folder on Linux
        {"/other/月报.prn", "/other/月报.prn"},
    };
    // The path is normalized before comparing, so "sub/.." still lands inside; the comparison is
    // case-sensitive.
    for (const Case& c : cases)
        EXPECT_EQ(registrationValue(QString::fromUtf8(c.path), QStringLiteral("/data/")), QString::fromUtf8(c.value))
            << c.path;
}

TEST(TemplateRegistry, SaveWritesTheFileThenRegistersIt)
{
    QTemporaryDir dir;
    ConfigFile ini(dir.path() + QStringLiteral("/sys.ini"));
    ReportTemplate t = ReportTemplate::newDesign();
    t.tableName = QStringLiteral("入库单");

    const QString inside = dir.path() + QStringLiteral("/入库单.2024.prn");
    saveTemplate(t, inside, ini, dir.path());
    EXPECT_TRUE(QFile::exists(inside));
    // The section is the master table name plus "Report", the key is the name without ".prn", and
    // the value is the bare file name.
    EXPECT_EQ(ini.readString(QStringLiteral("入库单Report"), QStringLiteral("入库单.2024")), QStringLiteral("入库单.2024.prn"));

    QDir(dir.path()).mkdir(QStringLiteral("other"));
    const QString outside = dir.path() + QStringLiteral("/other/汇总.prn");
    saveTemplate(t, outside, ini, dir.path());
    // A file outside the folder is registered by its full path.
    EXPECT_EQ(ini.readString(QStringLiteral("入库单Report"), QStringLiteral("汇总")), outside);
}

TEST(TemplateRegistry, AFailedSaveRegistersNothing)
{
    QTemporaryDir dir;
    ConfigFile ini(dir.path() + QStringLiteral("/sys.ini"));
    ReportTemplate t = ReportTemplate::newDesign();
    t.tableName = QStringLiteral("入库单");
    EXPECT_THROW(saveTemplate(t, dir.path() + QStringLiteral("/no/such/x.prn"), ini, dir.path()), kesto::Error);
    // The write throws before registration, so no section is created.
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("入库单Report")));
}

// The demo's inbound-order report: registered under its master table, and saved again
// unchanged it gives the same bytes.
TEST(TemplateRegistry, DemoReportIsRegisteredAndRoundTrips)
{
    QTemporaryDir dir;
    writeDemoReport(dir.path());
    ConfigFile ini(dir.path() + QStringLiteral("/sys.ini"));
    // The demo adds exactly one key, named after its master table.
    EXPECT_EQ(ini.readSection(QStringLiteral("入库单Report")), QStringList{QStringLiteral("入库单")});
    const QString path = dir.path() + QStringLiteral("/入库单.prn");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const ReportTemplate t = readTemplateFile(path, ReadPurpose::Design);
    // Writing the demo template again must reproduce the file byte for byte.
    EXPECT_EQ(templateBytes(t), bytes);
    EXPECT_EQ(t.detailTables.size(), 1);
    EXPECT_EQ(t.detailTables[0].tableName, QStringLiteral("入库明细"));
    for (ElementKind kind : {ElementKind::Text, ElementKind::Label, ElementKind::HLine, ElementKind::VLine,
                             ElementKind::Pic, ElementKind::SysData, ElementKind::Stat})
        EXPECT_GT(t.countOfKind(kind), 0) << int(kind);
    // The picture element's file must exist, so the demo writes its picture alongside the
    // template.
    EXPECT_TRUE(QFile::exists(t.elements[t.indexesOfKind(ElementKind::Pic).first()].fileName));
}
