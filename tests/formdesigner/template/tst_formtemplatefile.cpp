/*
 * Tests the text form of form templates and the files that hold them. formTemplateText writes
 * sections and keys separated by CRLF, and parseFormTemplate reads them back, filling in defaults
 * for missing parts. writeFormTemplate and readFormTemplate add encoding handling and must leave
 * the old file untouched when a save fails. formTemplatePath finds a template by plain name in one
 * folder. Local helpers split the written text to check section and key order, and fullElement
 * sets every key away from its default so that a round trip shows each key is kept.
 */
#include "core/Error.h"
#include "core/text/TextCodec.h"
#include "formdesigner/template/FormTemplateFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kesto;
using namespace kesto::form;

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in void functions. On
// failure the error is recorded and the read returns empty.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Key names of one section of a written template, in file order.
QStringList keysOf(const QString& text, const QString& section)
{
    QStringList out;
    bool in = false;
    // Splits on CRLF, so these helpers only understand text whose lines end that way.
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        // Any header line ends the current section, and a later header equal to [section] starts
        // it again.
        if (line.startsWith(QLatin1Char('['))) {
            in = line == QLatin1Char('[') + section + QLatin1Char(']');
            continue;
        }
        // Lines without "=" are skipped, and the key is the text before the first "=".
        if (in && line.contains(QLatin1Char('=')))
            out.append(line.left(line.indexOf(QLatin1Char('='))));
    }
    return out;
}

QStringList sectionsOf(const QString& text)
{
    QStringList out;
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        if (line.startsWith(QLatin1Char('[')))
            out.append(line.mid(1, line.size() - 2));
    return out;
}

// An element with every key away from its default.
FormElement fullElement(ElementKind kind, const QString& name)
{
    FormElement e;
    e.kind = kind;
    e.name = name;
    e.left = -7;
    e.top = 33;
    e.right = -40; // inside out: kept as it is
    e.bottom = 140;
    // Font keys, text, autoSize, color, alignment and binding are set only for the kinds that
    // carry them, matching the per-kind key lists below.
    if (hasFont(kind)) {
        e.fontName = u("黑体");
        e.fontSize = 14;
        e.fontColor = WinColor{255};
        e.bold = true;
        e.italic = true;
        e.underline = true;
        e.text = u("样本文字");
    }
    if (kind == ElementKind::Edit)
        e.autoSize = true;
    if (kind == ElementKind::Edit || kind == ElementKind::Memo)
        e.color = WinColor{WinColor::SkyBlue};
    if (kind == ElementKind::Label)
        e.alignment = 2;
    if (isBound(kind)) {
        e.tableName = u("员工");
        e.fieldName = u("姓名");
    }
    return e;
}

struct KindCase {
    ElementKind kind;
    const char* section;
    QStringList keys; // in the order written
};

// Every element key in the order the writer emits them; each kind drops the keys it does not
// write.
const QStringList AllKeys{"Left", "Right", "Top", "Bottom", "FontName", "FontSize", "FontColor", "Name", "Text",
                          "AutoSize", "Color", "Alignment", "TableName", "FieldName", "fsBold", "fsItalic",
                          "fsUnderline"};

QStringList without(QStringList keys, const QStringList& drop)
{
    for (const QString& d : drop)
        keys.removeAll(d);
    return keys;
}

// The image writes only its rectangle, name and binding, so its list is given in full instead of
// being derived.
const KindCase Kinds[] = {
    {ElementKind::Edit, "IEdit", without(AllKeys, {"Alignment"})},
    {ElementKind::Memo, "IMemo", without(AllKeys, {"Alignment", "AutoSize"})},
    {ElementKind::Label, "ILabel", without(AllKeys, {"AutoSize", "Color", "TableName", "FieldName"})},
    {ElementKind::Image, "IImage",
     {"Left", "Right", "Top", "Bottom", "Name", "TableName", "FieldName"}},
};

} // namespace

TEST(FormTemplateFile, EveryKindRoundTripsWithEveryKeyInOrder)
{
    for (const KindCase& c : Kinds) {
        SCOPED_TRACE(c.section);
        FormTemplate t;
        t.tableName = u("员工");
        t.width = 800;
        t.height = 555;
        t.color = WinColor{0x00FF00};
        t.list(c.kind) = {fullElement(c.kind, u("甲1")), fullElement(c.kind, u("乙2"))};
        // The two elements differ in left as well as name, so the round trip also shows that
        // values stay with the right element in the right order.
        t.list(c.kind)[1].left = 3;
        const QString text = formTemplateText(t);
        // An element's section is the kind prefix followed by the element name.
        EXPECT_EQ(keysOf(text, QString::fromLatin1(c.section) + u("甲1")), c.keys);
        // The area section is named after the table followed by "Form".
        EXPECT_EQ(keysOf(text, u("员工Form")), (QStringList{"TempletWidth", "TempletHeight", "Color"}));
        EXPECT_EQ(parseFormTemplate(text, u("员工")), t);
    }
}

TEST(FormTemplateFile, SectionsAreWrittenAreaListsThenElementsKindByKind)
{
    FormTemplate t;
    t.tableName = u("T");
    // One element of each kind is added, in ReadOrder.
    for (ElementKind k : ReadOrder)
        t.list(k).append(fullElement(k, u("n")));
    // Sections are written in this order: the area, then each kind's list section (prefix plus
    // "Name"), then the element sections in the same kind order.
    EXPECT_EQ(sectionsOf(formTemplateText(t)),
              (QStringList{"TForm", "IEditName", "IMemoName", "ILabelName", "IImageName", "IEditn", "IMemon",
                           "ILabeln", "IImagen"}));
}

TEST(FormTemplateFile, MissingSectionsAndKeysReadAsDefaults)
{
    // No area section, a listed element without a section, and one with one key.
    const QString text = u("[IEditName]\r\nA=A\r\n[ILabelName]\r\nL=L\r\n[IImageName]\r\nP=P\r\n"
                           "[IMemoName]\r\nM=M\r\nN=N\r\n[IMemoN]\r\nTop=77\r\n");
    const FormTemplate t = parseFormTemplate(text, u("T"));
    // Without an area section, the template gets a width of 620, a height of 430 and the
    // ButtonFace color.
    EXPECT_EQ(t.width, 620);
    EXPECT_EQ(t.height, 430);
    EXPECT_EQ(t.color, WinColor{WinColor::ButtonFace});

    const FormElement& edit = t.list(ElementKind::Edit).at(0);
    // The edit box has a list entry but no section, so every field takes its read default, which
    // differs from the defaults used when placing.
    EXPECT_EQ(QRect(QPoint(edit.left, edit.top), QPoint(edit.right, edit.bottom)), QRect(QPoint(15, 15), QPoint(100, 60)));
    EXPECT_EQ(edit.name, u("编辑框1"));
    EXPECT_EQ(edit.fontName, u("宋体"));
    EXPECT_EQ(edit.fontSize, 9);
    EXPECT_EQ(edit.fontColor, WinColor{0});
    EXPECT_EQ(edit.color, WinColor{WinColor::White});
    EXPECT_FALSE(edit.autoSize);
    EXPECT_TRUE(edit.text.isEmpty());
    EXPECT_TRUE(edit.fieldName.isEmpty());

    // When read, the label and the image both default to the same name and differ from their
    // placing names.
    EXPECT_EQ(t.list(ElementKind::Label).at(0).name, u("文本1"));
    EXPECT_EQ(t.list(ElementKind::Label).at(0).text, u("文本"));
    EXPECT_EQ(t.list(ElementKind::Label).at(0).alignment, 0);
    EXPECT_EQ(t.list(ElementKind::Image).at(0).name, u("文本1"));
    ASSERT_EQ(t.list(ElementKind::Memo).size(), 2);
    // The default name carries the element's position in its list plus one, so the second memo
    // ends in 2.
    EXPECT_EQ(t.list(ElementKind::Memo).at(1).name, u("多行编辑框2"));
    EXPECT_EQ(t.list(ElementKind::Memo).at(1).top, 77);
    // The one key present overrides its default, and every other key stays at its default.
    EXPECT_EQ(t.list(ElementKind::Memo).at(1).left, 15);
}

TEST(FormTemplateFile, DuplicateNamesShareOneSection)
{
    // Read: a list naming one element twice gives two identical elements.
    const QString text = u("[TForm]\r\n[IEditName]\r\nA=A\r\nA=A\r\n[IEditA]\r\nLeft=5\r\nName=A\r\nFieldName=x\r\n");
    const FormTemplate read = parseFormTemplate(text, u("T"));
    ASSERT_EQ(read.list(ElementKind::Edit).size(), 2);
    // Both list entries name the same section, so they read as equal copies.
    EXPECT_EQ(read.list(ElementKind::Edit).at(0), read.list(ElementKind::Edit).at(1));
    EXPECT_EQ(read.list(ElementKind::Edit).at(0).left, 5);

    // Written: one list entry and one section, holding the later element.
    FormTemplate t;
    t.tableName = u("T");
    t.list(ElementKind::Edit) = {fullElement(ElementKind::Edit, u("A")), fullElement(ElementKind::Edit, u("A"))};
    t.list(ElementKind::Edit)[1].left = 99;
    const QString out = formTemplateText(t);
    // When written, two elements with one name give a single list entry and one section.
    EXPECT_EQ(keysOf(out, u("IEditName")), QStringList{u("A")});
    const FormTemplate back = parseFormTemplate(out, u("T"));
    ASSERT_EQ(back.list(ElementKind::Edit).size(), 1);
    // The section holds the later element's values: left 99, not the first element's -7.
    EXPECT_EQ(back.list(ElementKind::Edit).at(0).left, 99);
}

TEST(FormTemplateFile, NewFilesAreGb18030AndRewritesKeepTheEncoding)
{
    QTemporaryDir dir;
    FormTemplate t;
    t.tableName = u("员工");
    t.list(ElementKind::Label).append(fullElement(ElementKind::Label, u("标签1")));

    const QString gb = dir.filePath(u("员工.frm"));
    writeFormTemplate(t, gb);
    const QByteArray bytes = readBytes(gb);
    // A template written to a new file is encoded as GB18030, as shown by decoding it and finding
    // the encoded section header.
    EXPECT_EQ(decodeText(bytes).encoding, TextEncoding::Gb18030);
    EXPECT_TRUE(bytes.contains(toGb18030(u("[ILabel标签1]"))));
    EXPECT_EQ(readFormTemplate(gb, u("员工")), t);

    // A UTF-8 file with its mark stays UTF-8 with its mark when saved again.
    const QString utf8 = dir.filePath(u("u.frm"));
    // The file is written as UTF-8 with a byte-order mark before it is read and saved again.
    writeBytes(utf8, encodeText(formTemplateText(t), TextEncoding::Utf8Bom));
    FormTemplate changed = readFormTemplate(utf8, u("员工"));
    changed.width = 700;
    writeFormTemplate(changed, utf8);
    const QByteArray after = readBytes(utf8);
    // The three bytes are the UTF-8 byte-order mark, still at the start after the rewrite.
    EXPECT_TRUE(after.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(readFormTemplate(utf8, u("员工")).width, 700);
}

TEST(FormTemplateFile, AFailedSaveLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    FormTemplate t;
    t.tableName = u("T");
    // Saving into a folder that does not exist throws Error.
    EXPECT_THROW(writeFormTemplate(t, dir.filePath(u("missing/T.frm"))), Error);

    // The superuser is not stopped by folder permissions, so the failing save below could not be
    // forced.
    if (geteuid() == 0)
        GTEST_SKIP() << "an unwritable folder cannot be made for the superuser";
    const QString path = dir.filePath(u("T.frm"));
    writeFormTemplate(t, path);
    const QByteArray before = readBytes(path);

    // Only the folder loses its write permission; the file's own permissions are untouched, and
    // the save is still expected to throw.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    t.width = 1;
    EXPECT_THROW(writeFormTemplate(t, path), Error);
    // Write permission is restored so that the temporary folder can be removed afterwards.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(readBytes(path), before);
}

TEST(FormTemplateFile, TemplatePathTakesPlainNamesAndIgnoresLetterCase)
{
    QTemporaryDir dir;
    // Both the name and the extension differ in case from the name looked up, and the file is
    // still found.
    writeBytes(dir.filePath(u("Staff.FRM")), "[StaffForm]\r\n");
    // The file is empty, so the lookup goes by the file name alone.
    writeBytes(dir.filePath(u("员工.frm")), "");
    QDir(dir.path()).mkdir(u("sub"));
    writeBytes(dir.filePath(u("sub/x.frm")), "");

    EXPECT_EQ(formTemplatePath(dir.path(), u("员工")), dir.filePath(u("员工.frm")));
    EXPECT_EQ(formTemplatePath(dir.path(), u("staff")), dir.filePath(u("Staff.FRM")));
    const struct {
        const char* name;
    } refused[] = {{""}, {"missing"}, {"sub/x"}, {"../x"}, {".."}, {"sub\\x"}, {"/etc/passwd"}};
    for (const auto& r : refused)
        EXPECT_TRUE(formTemplatePath(dir.path(), u(r.name)).isEmpty()) << r.name;
}
