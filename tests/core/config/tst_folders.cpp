/*
 * Tests how Folders finds the program folder and the data folder and their ini files from the
 * NetPath key, and the defaults that DataSettings and ProgramSettings read. SetUp points the
 * program folder at a fresh temporary folder before each test, so programIni() is a file in it,
 * and a second temporary folder serves as a data folder elsewhere. Values are written through
 * ConfigFile and read back through the settings readers, so the tests follow each value from the
 * file to the field.
 */
#include "core/config/Folders.h"
#include "core/config/FormSettings.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kesto;

namespace {

class FoldersTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    QTemporaryDir other;
    // Every path Folders gives in these tests is derived from this folder, so it is set before
    // each test.
    void SetUp() override { Folders::setProgramFolder(home.path()); }
    // The form in which programFolder() and dataFolder() return a folder, as the comparisons below
    // show.
    QString homeSlash() const { return Folders::withSeparator(home.path()); }
};

} // namespace

TEST_F(FoldersTest, WithoutNetPathBothFilesAreTheProgramFolderFile)
{
    // A missing NetPath, an empty one and one of only blanks all keep the data folder at the
    // program folder.
    for (const char* stored : {"", "NetPath=\n", "NetPath=   \n"}) {
        // Each pass rewrites the whole program ini file.
        QFile f(Folders::programIniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[Form]\n") + stored);
        f.close();
        EXPECT_EQ(Folders::programFolder(), homeSlash());
        EXPECT_EQ(Folders::dataFolder(), homeSlash()) << stored;
        EXPECT_EQ(Folders::dataIniPath(), Folders::programIniPath()) << stored;
    }
}

TEST_F(FoldersTest, NetPathNamingAFileInAnotherFolderMovesOnlyTheDataFolder)
{
    const QString net = other.path() + QStringLiteral("/sys.ini");
    // NetPath names sys.ini in the other folder, which then becomes the data folder.
    Folders::programIni().writeString(FormSection, QStringLiteral("NetPath"), net);
    Folders::programIni().writeString(FormSection, QStringLiteral("SysName"), QStringLiteral("程序名"));
    // The data file gets a different SysName, so each reader is shown to use its own file.
    ConfigFile(net).writeString(FormSection, QStringLiteral("SysName"), QStringLiteral("数据名"));

    EXPECT_EQ(Folders::dataFolder(), Folders::withSeparator(other.path()));
    EXPECT_EQ(Folders::dataIniPath(), net);
    EXPECT_EQ(ProgramSettings::read(Folders::programIni()).sysName, QStringLiteral("程序名"));
    EXPECT_EQ(DataSettings::read(Folders::dataIni()).sysName, QStringLiteral("数据名"));
    // Any file of the folder will do; only its folder counts.
    Folders::programIni().writeString(FormSection, QStringLiteral("NetPath"), other.path() + QStringLiteral("/SysDB.db"));
    EXPECT_EQ(Folders::dataIniPath(), net);
}

TEST_F(FoldersTest, RelativeNetPathIsTakenFromTheProgramFolder)
{
    QDir(home.path()).mkdir(QStringLiteral("data"));
    // A relative NetPath is resolved against the program folder, giving the data subfolder.
    Folders::programIni().writeString(FormSection, QStringLiteral("NetPath"), QStringLiteral("data/sys.ini"));
    EXPECT_EQ(Folders::dataFolder(), homeSlash() + QStringLiteral("data/"));
}

TEST_F(FoldersTest, DataSettingsDefaultsAndTheButtonFaceMeaningOfZero)
{
    // No file exists yet, so every field has its default.
    DataSettings d = DataSettings::read(Folders::dataIni());
    EXPECT_EQ(d.dbSysName, QStringLiteral("星岚信息系统"));
    EXPECT_EQ(d.tableName, QStringLiteral("system"));
    EXPECT_EQ(d.sysName, QStringLiteral("实用星岚信息管理系统"));
    EXPECT_EQ(d.formColor.code, WinColor::ButtonFace);
    EXPECT_EQ(d.editColor.code, WinColor::Window);
    EXPECT_EQ(d.rowInterval, 23);
    EXPECT_EQ(d.star, 1);
    EXPECT_TRUE(d.singleCol);

    // A stored 0 reads as ButtonFace, not black.
    Folders::dataIni().writeString(FormSection, QStringLiteral("FormColor"), QStringLiteral("0"));
    EXPECT_EQ(DataSettings::read(Folders::dataIni()).formColor.code, WinColor::ButtonFace);
    Folders::dataIni().writeString(FormSection, QStringLiteral("FormColor"), QStringLiteral("255"));
    // 255 has only its lowest byte set and reads as pure red, so the lowest byte is the red part.
    EXPECT_EQ(DataSettings::read(Folders::dataIni()).formColor.toQColor(), QColor(255, 0, 0));
}

TEST_F(FoldersTest, ClosingWritesTheLayoutKeysInTheirOrderAndCarriesSingleCol)
{
    // SingleCol is stored as 0 before the read, so writeAtClose has to write back the value it
    // read.
    Folders::dataIni().writeString(FormSection, QStringLiteral("SingleCol"), QStringLiteral("0"));
    DataSettings d = DataSettings::read(Folders::dataIni());
    d.dbSysName = QStringLiteral("进销存");
    d.tableName = QStringLiteral("商品");
    ConfigFile file = Folders::dataIni();
    // Writes the layout keys in the order expected below, starting with SingleCol and ending with
    // layout.
    d.writeAtClose(file);
    const QStringList keys = file.readSection(FormSection);
    const QStringList expected = {
        QStringLiteral("SingleCol"), QStringLiteral("DBSysName"), QStringLiteral("TableName"),
        QStringLiteral("ScrollBoxWidth"), QStringLiteral("ScrollBoxColor"), QStringLiteral("PanelWidth"),
        QStringLiteral("LeftMargin"), QStringLiteral("TopMargin"), QStringLiteral("FixColCount"),
        QStringLiteral("ColInterval"), QStringLiteral("LabelWidth"), QStringLiteral("EditWidth"),
        QStringLiteral("ImageHeight"), QStringLiteral("EditColor"), QStringLiteral("Edit3D"),
        QStringLiteral("RowInterval"), QStringLiteral("LabelEditInte"), QStringLiteral("FormColor"),
        QStringLiteral("GridVisible"), QStringLiteral("PageVisible"), QStringLiteral("layout")};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(file.readString(FormSection, QStringLiteral("SingleCol")), QStringLiteral("0"));
    // The changed table name reads back from the same file.
    EXPECT_EQ(DataSettings::read(file).tableName, QStringLiteral("商品"));
}

TEST_F(FoldersTest, ProgramSettingsDefaults)
{
    // A fresh program ini: every field has its default, and the password is empty.
    const ProgramSettings p = ProgramSettings::read(Folders::programIni());
    EXPECT_EQ(p.sysName, QStringLiteral("开放式星岚信息管理系统"));
    EXPECT_EQ(p.userName, QStringLiteral("sa"));
    EXPECT_EQ(p.dataBaseName, QStringLiteral("sysdb"));
    EXPECT_TRUE(p.isAccessDB);
    EXPECT_TRUE(p.passWord.isEmpty());
}
