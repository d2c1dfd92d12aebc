// The three import dialogs driven as a person drives them, into a real SQLite table.

#include "controls/Messenger.h"
#include "core/db/Database.h"
#include "core/importing/ChildLimits.h"
#include "core/text/TextCodec.h"
#include "runtime/importing/MappingGrid.h"
#include "runtime/importing/TLoadDataForm.h"
#include "runtime/importing/TLoadExcelForm.h"
#include "runtime/importing/TLoadTextForm.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace kesto;
using Answer = Messenger::Answer;

// Every test function starts from init with a new temporary folder, a new SQLite file holding one
// table, and a cleared recording messenger, so no test sees another's rows or messages. Answers
// queued on the messenger before a call are the replies to the Yes/No questions that a mapping
// onto a number or date field asks.
class TestImportDialogs : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void mappingRefusesDuplicatesAndUndoesOnNo();
    void textFileBlanksIntoTable();
    void textChecksItsBoxesInOrder();
    void workbookStopsAfterBlankFirstCell();
    void databaseFileAutoMatchAndRange();
    void databaseImportNeedsSourceAndMapping();

private:
    QStringList column(const QString& name);
    void write(const QString& name, const QByteArray& bytes);

    // Holds the database file and every source file that write creates. It is reset last in
    // cleanup because removing the folder deletes its contents.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Database> db_;
    RecordingMessenger messenger_;
    // Keeps messenger_ installed for the length of one test. cleanup releases it before the
    // database closes.
    std::unique_ptr<ScopedMessenger> installed_;
    // The table the dialogs write into: its connection, name, ini path and three field lists that
    // run in parallel by index.
    ImportTarget target_;
};

void TestImportDialogs::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    ConnectionSettings s;
    s.sqliteFile = dir_->filePath(QStringLiteral("t.db"));
    s.createIfMissing = true;
    db_ = Database::open(s);
    // The auto-increment key 编号 comes first, so target field 0 is the key, 1 is 姓名, 2 is the
    // integer 年龄, 3 is 性别 and 4 is 生日. Every choose(source, field) call below uses these indices.
    db_->exec(QStringLiteral("CREATE TABLE 人员(编号 Integer PRIMARY KEY AUTOINCREMENT, 姓名 Varchar(20), 年龄 Integer, "
                             "性别 Varchar(2), 生日 Varchar(10))"));
    // Creates an empty sys.ini so that dataIniPath names a file that exists.
    write(QStringLiteral("sys.ini"), "");
    target_.db = db_.get();
    target_.table = QStringLiteral("人员");
    target_.dataIniPath = dir_->filePath(QStringLiteral("sys.ini"));
    target_.fields.names = QStringList{"编号", "姓名", "年龄", "性别", "生日"};
    target_.fields.aliases = QStringList{"编号", "名字", "岁数", "性别", "生日"};
    // The type names decide how a mapping is treated: ftInteger asks whether the source holds
    // numbers, ftDate asks about dates in the 2000-10-12 form, and ftAutoInc is refused.
    target_.fields.typeNames = QStringList{"ftAutoInc", "ftString", "ftInteger", "ftString", "ftDate"};
    // QtTest runs every slot on the same object, so this member keeps what the last test recorded
    // unless it is cleared here.
    messenger_.shown.clear();
    messenger_.answers.clear();
    installed_ = std::make_unique<ScopedMessenger>(&messenger_);
}

void TestImportDialogs::cleanup()
{
    // Order matters: the messenger is removed first, then the database is closed before the
    // temporary folder deletes the file under it.
    installed_.reset();
    db_.reset();
    dir_.reset();
}

void TestImportDialogs::write(const QString& name, const QByteArray& bytes)
{
    QFile f(dir_->filePath(name));
    // A failed QVERIFY here returns only from this helper. The calling test records the failure
    // and carries on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList TestImportDialogs::column(const QString& name)
{
    QStringList out;
    // The column name goes into the SQL unquoted, so callers pass bare field names only. Ordering
    // by the auto key gives the rows in insertion order.
    QSqlQuery q = db_->query(QStringLiteral("SELECT %1 FROM 人员 ORDER BY 编号").arg(name));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void TestImportDialogs::mappingRefusesDuplicatesAndUndoesOnNo()
{
    MappingGrid grid(MappingGrid::Kind::Text, target_.fields);
    grid.setLines(3);
    grid.setSourceColumns({{"1"}, {"2"}, {"3"}}, false);
    // Only an unlocked grid takes choices or shows its drop-down.
    grid.setLocked(false);
    QVERIFY(grid.choose(0, 1));
    // Source 1 onto 姓名, which source 0 already holds, is refused with a warning and no question.
    QVERIFY(!grid.choose(1, 1));
    QCOMPARE(messenger_.lastText(), QStringLiteral("此字段已被设置！  "));
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("警告  "));
    // Answering No to the date question refuses the mapping onto 生日, so mapping() gains nothing.
    messenger_.answers = {Answer::No};
    QVERIFY(!grid.choose(1, 4));
    QCOMPARE(messenger_.lastText(), QStringLiteral("原表此字段内容是日期吗？并且格式类似为\"2000-10-12\"吗?  "));
    messenger_.answers = {Answer::Yes};
    QVERIFY(grid.choose(1, 2));
    QCOMPARE(messenger_.lastText(), QStringLiteral("原表此字段内容是数值吗？否则不能导入！  "));
    // Field 0 is refused outright, with no question and no use of the queued answers.
    QVERIFY(!grid.choose(2, 0)); // the automatic key
    // The mapping keeps only accepted {source, field} pairs: source 0 to 姓名 and source 1 to 年龄.
    QCOMPARE(grid.mapping(), (ImportMapping{{0, 1}, {1, 2}}));
    // The drop-down appears over a name cell of an unlocked grid.
    emit grid.cellClicked(2, 1);
    QVERIFY(grid.dropDown());
    // The list offers five items, as many as the target has fields.
    QCOMPARE(grid.dropDown()->count(), 5);
}

void TestImportDialogs::textFileBlanksIntoTable()
{
    // Leading blanks, runs of spaces and a tab all act as separators. Each line therefore splits
    // into exactly three values, for example 张三, 25 and 男.
    write(QStringLiteral("p.txt"), toGb18030(QStringLiteral("  张三   25\t男 \n李四 abc 女\n王五 30 女\n")));
    TLoadTextForm form(target_);
    QVERIFY(form.openFile(dir_->filePath(QStringLiteral("p.txt"))));
    form.columnCountBox()->setText(QStringLiteral("3"));
    form.startBox()->setText(QStringLiteral("1"));
    // The end, 9, is past the last of the three lines.
    form.endBox()->setText(QStringLiteral("9"));
    QVERIFY(form.match());
    // Only the 年龄 choice asks a question. Mapping onto the text fields 姓名 and 性别 goes through
    // silently.
    messenger_.answers = {Answer::Yes};
    QVERIFY(form.mappingGrid()->choose(0, 1));
    QVERIFY(form.mappingGrid()->choose(1, 2));
    QVERIFY(form.mappingGrid()->choose(2, 3));
    // Line 2 holds letters for the age: nothing is written, the message names the place.
    QCOMPARE(form.importRows(), 0);
    QVERIFY(messenger_.lastText().contains(QStringLiteral("第2行")));
    QVERIFY(column(QStringLiteral("姓名")).isEmpty());
    form.startBox()->setText(QStringLiteral("3"));
    QCOMPARE(form.importRows(), 1);
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("导入完毕  "));
    QVERIFY(messenger_.lastText().startsWith(QStringLiteral("导入完毕！  ")));
    QCOMPARE(column(QStringLiteral("姓名")), QStringList{"王五"});

    // Fixed widths need a width for every column.
    form.fixedWidthButton()->setChecked(true);
    // The mappings still stand. The refusal comes only from the width check for fixed-width
    // columns.
    QCOMPARE(form.importRows(), 0);
    QCOMPARE(messenger_.lastText(), QStringLiteral("没有设置字段宽度！  "));
}

void TestImportDialogs::textChecksItsBoxesInOrder()
{
    TLoadTextForm form(target_);
    // The checks run in a fixed order: open file, column count, start, end. Each failure names
    // only the first missing box. The mapping is checked later, when importRows runs.
    QVERIFY(!form.match());
    QCOMPARE(messenger_.lastText(), QStringLiteral("应先打开文本文件，才能进行设置！  "));
    write(QStringLiteral("p.txt"), "a b\n");
    QVERIFY(form.openFile(dir_->filePath(QStringLiteral("p.txt"))));
    QVERIFY(!form.match());
    QCOMPARE(messenger_.lastText(), QStringLiteral("没有设置字段总数！  "));
    form.columnCountBox()->setText(QStringLiteral("2"));
    QVERIFY(!form.match());
    QCOMPARE(messenger_.lastText(), QStringLiteral("没有设置开始记录序数！  "));
    form.startBox()->setText(QStringLiteral("1"));
    QVERIFY(!form.match());
    QCOMPARE(messenger_.lastText(), QStringLiteral("没有设置结束记录序数！  "));
    form.endBox()->setText(QStringLiteral("1"));
    QVERIFY(form.match());
    QCOMPARE(form.importRows(), 0);
    QCOMPARE(messenger_.lastText(), QStringLiteral("没有设置对应字段！  "));
}

void TestImportDialogs::workbookStopsAfterBlankFirstCell()
{
    TLoadExcelForm form(target_);
    // The column count is set before the file opens.
    form.columnCountBox()->setText(QStringLiteral("3"));
    QVERIFY(form.openFile(QStringLiteral(KESTO_IMPORT_TEST_DATA "/goods.xls")));
    // Rows 1 and 2 are read; row 2 has a blank first cell, so reading stops after it.
    QCOMPARE(form.sheetRows(), 3);
    // The workbook opened, but matching still needs the start and end boxes.
    QVERIFY(!form.setMatching());
    QCOMPARE(messenger_.lastText(), QStringLiteral("没有设置开始记录序数！  "));
    form.startBox()->setText(QStringLiteral("2"));
    form.endBox()->setText(QStringLiteral("10"));
    QVERIFY(form.setMatching());
    messenger_.answers = {Answer::Yes};
    QVERIFY(form.mappingGrid()->choose(0, 1));
    QVERIFY(form.mappingGrid()->choose(1, 2));
    QCOMPARE(form.importRows(), 1); // row 3 is empty: no blank record
    QCOMPARE(column(QStringLiteral("姓名")), QStringList{"螺丝"});
    QCOMPARE(column(QStringLiteral("年龄")), QStringList{"12"});

    // A throwaway form opens a file that does not exist. The message starts with the open-error
    // text and includes the file name.
    QVERIFY(!TLoadExcelForm(target_).openFile(dir_->filePath(QStringLiteral("none.xlsx"))));
    QVERIFY(messenger_.lastText().startsWith(QStringLiteral("文件打开出错！")));
    QVERIFY(messenger_.lastText().contains(QStringLiteral("none.xlsx")));

    // A workbook that makes its reader exceed the limits: a message naming it, the window
    // stays, and the next file opens.
    const ChildLimits before = ChildLimits::current();
    // The first limit is 200 MiB (200 << 20 bytes). The old limits are put back before the message
    // is checked and before goods.xls opens again.
    ChildLimits::set({qint64(200) << 20, 60});
    QVERIFY(!form.openFile(QStringLiteral(KESTO_IMPORT_TEST_DATA "/bomb.xls")));
    ChildLimits::set(before);
    QVERIFY2(messenger_.lastText().contains(QStringLiteral("bomb.xls")), qPrintable(messenger_.lastText()));
    // After the refused workbook the same form opens a good file, so the failure left it usable.
    QVERIFY(form.openFile(QStringLiteral(KESTO_IMPORT_TEST_DATA "/goods.xls")));
}

namespace {

// A dBase III table of three records: 姓名 (text), NL (number), SR (date).
QByteArray peopleDbf()
{
    // The 32-byte dBase III header. Byte 0 is the version, 0x03. Bytes 4–7 hold the record count,
    // 3. Bytes 8–9 hold the header length: 32 + 3 × 32 + 1 = 129, that is the header, three field
    // descriptors and the 0x0D terminator. Bytes 10–11 hold the record length: 1 + 8 + 3 + 8 = 20,
    // the deletion flag plus the three field widths.
    QByteArray out(32, '\0');
    out[0] = 0x03;
    qToLittleEndian<quint32>(3, out.data() + 4);
    qToLittleEndian<quint16>(32 + 3 * 32 + 1, out.data() + 8);
    qToLittleEndian<quint16>(1 + 8 + 3 + 8, out.data() + 10);
    out[29] = char(0x7A);
    const QList<std::tuple<QByteArray, char, int>> fields{{toGb18030(QStringLiteral("姓名")), 'C', 8}, {"NL", 'N', 3}, {"SR", 'D', 8}};
    for (const auto& [name, type, length] : fields) {
        // In each 32-byte descriptor the name sits at bytes 0–10, the type letter at byte 11 and
        // the width at byte 16. The GB18030 bytes of 姓名 fit in the name area.
        QByteArray d(32, '\0');
        d.replace(0, name.size(), name);
        d[11] = type;
        d[16] = char(length);
        out += d;
    }
    out += '\r';
    for (const auto& [name, age, day] : QList<std::tuple<QString, QByteArray, QByteArray>>{
             {"甲", " 20", "20000101"}, {"乙", " 30", "20010203"}, {"丙", " 40", "20020304"}})
        out += ' ' + toGb18030(name).leftJustified(8, ' ') + age + day;
    // 0x1A marks the end of the file.
    out += '\x1A';
    return out;
}

} // namespace

void TestImportDialogs::databaseFileAutoMatchAndRange()
{
    write(QStringLiteral("p.dbf"), peopleDbf());
    TLoadDataForm form(target_);
    QVERIFY(form.openFile(TLoadDataForm::SourceKind::Dbase, dir_->filePath(QStringLiteral("p.dbf"))));
    // Status slot 0 reports the record count read from the header.
    QCOMPARE(form.statusText(0), QStringLiteral("打开的数据库的记录总数为：3"));
    form.autoMatch(); // 姓名 only: NL and SR are named unlike any field
    QCOMPARE(form.mappingGrid()->mapping(), (ImportMapping{{0, 1}}));
    // Two answers, one for the number question on NL→年龄 and one for the date question on SR→生日.
    messenger_.answers = {Answer::Yes, Answer::Yes};
    QVERIFY(form.mappingGrid()->choose(1, 2));
    QVERIFY(form.mappingGrid()->choose(2, 4));
    // Start 2 skips 甲. With the end box left empty the import runs to the last record, so it
    // imports 乙 and 丙.
    form.startBox()->setText(QStringLiteral("2"));
    QCOMPARE(form.importRows(), 2);
    QCOMPARE(column(QStringLiteral("姓名")), (QStringList{"乙", "丙"}));
    // The file's 20010203 is stored in 生日 as 2001-02-03.
    QCOMPARE(column(QStringLiteral("生日")), (QStringList{"2001-02-03", "2002-03-04"}));
}

void TestImportDialogs::databaseImportNeedsSourceAndMapping()
{
    TLoadDataForm form(target_);
    // Before any source is opened, importing stops with its own caption and text.
    QCOMPARE(form.importRows(), 0);
    QCOMPARE(messenger_.lastText(), QStringLiteral("应首先打开数据库！  "));
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("没有打开数据库  "));
    QVERIFY(!form.openFile(TLoadDataForm::SourceKind::FoxPro, dir_->filePath(QStringLiteral("none.dbf"))));
    QVERIFY(messenger_.lastText().startsWith(QStringLiteral("文件打开出错！  ")));
    write(QStringLiteral("p.dbf"), "not a table at all");
    // A file that exists but is not a table is also refused.
    QVERIFY(!form.openFile(TLoadDataForm::SourceKind::FoxPro, dir_->filePath(QStringLiteral("p.dbf"))));
    write(QStringLiteral("p.dbf"), peopleDbf());
    QVERIFY(form.openFile(TLoadDataForm::SourceKind::FoxPro, dir_->filePath(QStringLiteral("p.dbf"))));
    // Opening does not map anything on its own: without autoMatch or choose, the import is refused
    // for having no mapping.
    QCOMPARE(form.importRows(), 0);
    QCOMPARE(messenger_.lastText(), QStringLiteral("没有设置对应字段！  "));
}

QTEST_MAIN(TestImportDialogs)
#include "tst_importdialogs.moc"
