/*
 * Reads and writes the form template INI text and finds template files by name. parseFormTemplate
 * reads the area section, then each kind's name list in ReadOrder, and builds each listed element
 * from its own section through readElement. formTemplateText writes the same parts back in
 * FileOrder through writeElement. readFormTemplate and writeFormTemplate add file access; the
 * writer keeps an existing file's encoding. formTemplatePath turns a stored name into a path
 * inside one folder.
 */
#include "formdesigner/template/FormTemplateFile.h"

#include "core/SourceText.h"
#include "core/Error.h"
#include "core/config/TemplateIni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kesto::form {
namespace {

const QString Extension = QStringLiteral(".frm");

FormElement readElement(const TemplateSections& in, ElementKind kind, const QString& listed, int position)
{
    FormElement e;
    e.kind = kind;
    // The section comes from the key in the name list, not from the element's Name value.
    const QString sec = sectionPrefix(kind) + listed;
    e.left = in.integer(sec, s("Left"), 15);
    e.right = in.integer(sec, s("Right"), 100);
    e.top = in.integer(sec, s("Top"), 15);
    e.bottom = in.integer(sec, s("Bottom"), 60);
    // A missing Name is built from the read word and the 1-based position: the second multi-line
    // box read gets that word plus 2.
    e.name = in.string(sec, s("Name"), readNameWord(kind) + QString::number(position));
    if (hasFont(kind)) {
        e.fontName = in.string(sec, s("FontName"), e.fontName);
        e.fontSize = in.integer(sec, s("FontSize"), e.fontSize);
        e.fontColor = WinColor{in.integer(sec, s("FontColor"), WinColor::Black)};
        // Only labels get default text when Text is missing; boxes default to empty.
        e.text = in.string(sec, s("Text"), kind == ElementKind::Label ? s("文本") : QString());
        e.bold = in.boolean(sec, s("fsBold"), false);
        e.italic = in.boolean(sec, s("fsItalic"), false);
        e.underline = in.boolean(sec, s("fsUnderline"), false);
    }
    if (kind == ElementKind::Edit)
        e.autoSize = in.boolean(sec, s("AutoSize"), false);
    if (kind == ElementKind::Edit || kind == ElementKind::Memo)
        e.color = WinColor{in.integer(sec, s("Color"), WinColor::White)};
    if (kind == ElementKind::Label)
        e.alignment = in.integer(sec, s("Alignment"), 0);
    // Labels never read TableName or FieldName, so these stay empty for them.
    if (isBound(kind)) {
        e.tableName = in.string(sec, s("TableName"));
        e.fieldName = in.string(sec, s("FieldName"));
    }
    return e;
}

void writeElement(TemplateSectionWriter& out, const FormElement& e)
{
    // The section is named from e.name, so two elements of one kind with the same name write into
    // one section.
    const QString sec = sectionPrefix(e.kind) + e.name;
    const auto put = [&](const char* key, const QString& value) { out.assign(sec, s(key), value); };
    const auto num = [&](const char* key, int value) { put(key, QString::number(value)); };
    // Booleans are stored as "1" or "0".
    const auto flag = [&](const char* key, bool value) { put(key, value ? s("1") : s("0")); };
    num("Left", e.left);
    num("Right", e.right);
    num("Top", e.top);
    num("Bottom", e.bottom);
    if (hasFont(e.kind)) {
        put("FontName", e.fontName);
        num("FontSize", e.fontSize);
        num("FontColor", e.fontColor.code);
    }
    put("Name", e.name);
    if (hasFont(e.kind))
        put("Text", e.text);
    if (e.kind == ElementKind::Edit)
        flag("AutoSize", e.autoSize);
    if (e.kind == ElementKind::Edit || e.kind == ElementKind::Memo)
        num("Color", e.color.code);
    if (e.kind == ElementKind::Label)
        num("Alignment", e.alignment);
    if (isBound(e.kind)) {
        put("TableName", e.tableName);
        put("FieldName", e.fieldName);
    }
    if (hasFont(e.kind)) {
        flag("fsBold", e.bold);
        flag("fsItalic", e.italic);
        flag("fsUnderline", e.underline);
    }
}

} // namespace

FormTemplate parseFormTemplate(const QString& text, const QString& table)
{
    const TemplateSections in = TemplateSections::parse(text, true);
    FormTemplate t;
    t.tableName = table;
    // The area section is the table name plus "Form", the same name formTemplateText writes.
    const QString area = table + s("Form");
    t.width = in.integer(area, s("TempletWidth"), t.width);
    t.height = in.integer(area, s("TempletHeight"), t.height);
    t.color = WinColor{in.integer(area, s("Color"), WinColor::ButtonFace)};
    for (ElementKind kind : ReadOrder) {
        const IniEntries& names = in.entries(listSection(kind));
        QList<FormElement>& list = t.list(kind);
        list.reserve(names.size());
        for (const IniEntry& n : names)
            list.append(readElement(in, kind, n.key, int(list.size()) + 1));
    }
    return t;
}

FormTemplate readFormTemplate(const QString& path, const QString& table)
{
    QFile f(path);
    // An unreadable or missing file gives an empty template with default size and colour, but
    // keeps the table name.
    if (!f.open(QIODevice::ReadOnly)) {
        FormTemplate t;
        t.tableName = table;
        return t;
    }
    // decodeText works out the encoding itself, so the file may use any encoding it recognises.
    return parseFormTemplate(decodeText(f.readAll()).text, table);
}

QString formTemplateText(const FormTemplate& t)
{
    TemplateSectionWriter out;
    const QString area = t.tableName + s("Form");
    out.set(area, s("TempletWidth"), t.width);
    out.set(area, s("TempletHeight"), t.height);
    out.set(area, s("Color"), t.color.code);
    // All four name lists are written before any element section, with each name as both key and
    // value.
    for (ElementKind kind : FileOrder)
        for (const FormElement& e : t.list(kind))
            out.assign(listSection(kind), e.name, e.name);
    for (ElementKind kind : FileOrder)
        for (const FormElement& e : t.list(kind))
            writeElement(out, e);
    return out.text(false);
}

void writeFormTemplate(const FormTemplate& t, const QString& path)
{
    TextEncoding encoding = TextEncoding::Gb18030;
    // The old file is read only for its encoding; if it cannot be opened, GB18030 is used.
    if (QFile old(path); old.open(QIODevice::ReadOnly))
        encoding = decodeText(old.readAll()).encoding;
    const QByteArray bytes = encodeText(formTemplateText(t), encoding);
    QSaveFile f(path);
    // A short write counts as a failure too. The file is only replaced when commit succeeds.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Error(s("界面文件不能写入：") + path);
}

QString formTemplatePath(const QString& folder, const QString& formName)
{
    const QString name = formName.trimmed();
    // The checks run on the trimmed name, so "  A  " is looked up as "A.frm".
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(s("..")) || name.contains(QChar(0)))
        return {};
    const QDir dir(folder);
    const QString exact = name + Extension;
    // An exact match wins. Otherwise the first case-insensitive match in the listing is used, so
    // for "Am" a file "AM.FRM" is found.
    if (QFileInfo(dir.filePath(exact)).isFile())
        return dir.filePath(exact);
    const QStringList all = dir.entryList(QDir::Files);
    for (const QString& file : all)
        if (file.compare(exact, Qt::CaseInsensitive) == 0)
            return dir.filePath(file);
    return {};
}

} // namespace kesto::form
