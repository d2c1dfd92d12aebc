/*
 * Implements ConfigFile as fresh reads and read-modify-write updates of one INI file. load()
 * decodes the bytes into an IniDocument and keeps the detected encoding. save() encodes with that
 * same encoding and writes through QSaveFile. Every read method loads the file again, and every
 * write goes through update(), doing one load, one change and one save per call.
 */
#include "core/config/ConfigFile.h"

#include "core/Error.h"
#include "core/text/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kesto {
namespace {

struct Loaded {
    IniDocument doc;
    TextEncoding encoding = TextEncoding::Gb18030;
};

// Only a missing file reads as empty. A file that is there but cannot be read (rights,
// an I/O error on the shared folder, no GB18030 converter) raises: read as empty, the
// next write would replace the whole file with the few keys being written.
Loaded load(const QString& path)
{
    QFile f(path);
    if (!f.exists())
        return {};
    const auto unreadable = [&](const QString& reason) {
        return Error(QStringLiteral("配置文件不能读取：%1\n%2").arg(path, reason));
    };
    if (!f.open(QIODevice::ReadOnly)) {
        // A failed open on a file that no longer exists means it was deleted between the two
        // checks, which reads as empty, not as an error.
        if (!f.exists()) // removed in the meantime
            return {};
        throw unreadable(f.errorString());
    }
    const QByteArray bytes = f.readAll();
    // readAll can return partial bytes on error, so the device error is checked explicitly.
    if (f.error() != QFileDevice::NoError)
        throw unreadable(f.errorString());
    try {
        const DecodedText decoded = decodeText(bytes);
        // The detected encoding travels with the document so save() writes the file back the same
        // way.
        return {IniDocument::parse(decoded.text), decoded.encoding};
    } catch (const Error& e) {
        throw unreadable(e.message());
    }
}

void save(const QString& path, const Loaded& loaded)
{
    QSaveFile f(path);
    const QByteArray bytes = encodeText(loaded.doc.toText(), loaded.encoding);
    // Any failed step throws; without commit QSaveFile discards its temporary file, leaving the
    // original untouched.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        throw Error(QStringLiteral("配置文件不能写入：%1\n%2").arg(path, f.errorString()));
    }
}

} // namespace

ConfigFile::ConfigFile(QString path) : path_(std::move(path)) {}

bool ConfigFile::exists() const
{
    return QFileInfo::exists(path_);
}

IniDocument ConfigFile::document() const
{
    return load(path_).doc;
}

QString ConfigFile::readString(const QString& section, const QString& key,
                               const QString& defaultValue) const
{
    return document().value(section, key).value_or(defaultValue);
}

int ConfigFile::parseInteger(const QString& text, int defaultValue)
{
    const QString t = text.trimmed();
    bool ok = false;
    // Accepts a "0x" prefix in any case or "$". Example: "$FF" gives 255.
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || t.startsWith(QLatin1Char('$'))) {
        const QString digits = t.mid(t.startsWith(QLatin1Char('$')) ? 1 : 2);
        // 32-bit wrap, so 0xFF00000F names the same system colour as -16777201.
        const qulonglong v = digits.toULongLong(&ok, 16);
        // "0xFF00000F" is 4278190095, within 32 bits, and becomes the int -16777201, while
        // "0x100000000" exceeds the limit and gives the default.
        if (!ok || v > 0xFFFFFFFFull)
            return defaultValue;
        return int(std::uint32_t(v));
    }
    // Decimal text outside the int range or with junk fails toInt and gives the default.
    const int v = t.toInt(&ok, 10);
    return ok ? v : defaultValue;
}

int ConfigFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const auto v = document().value(section, key);
    return v ? parseInteger(*v, defaultValue) : defaultValue;
}

bool ConfigFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    // The default maps to 1 or 0, so a missing key yields it, "2" reads true and "abc" reads the
    // default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

WinColor ConfigFile::readColor(const QString& section, const QString& key,
                               WinColor defaultValue) const
{
    return {readInteger(section, key, defaultValue.code)};
}

void ConfigFile::update(const std::function<void(IniDocument&)>& change)
{
    // load() throws before change runs, so an unreadable file is never overwritten. A missing file
    // saves in GB18030.
    Loaded loaded = load(path_);
    change(loaded.doc);
    save(path_, loaded);
}

void ConfigFile::writeString(const QString& section, const QString& key, const QString& value)
{
    update([&](IniDocument& d) { d.setValue(section, key, value); });
}

void ConfigFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void ConfigFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void ConfigFile::writeColor(const QString& section, const QString& key, WinColor value)
{
    writeInteger(section, key, value.code);
}

bool ConfigFile::sectionExists(const QString& section) const
{
    return document().hasSection(section);
}

bool ConfigFile::keyExists(const QString& section, const QString& key) const
{
    return document().hasKey(section, key);
}

QStringList ConfigFile::sections() const
{
    return document().sections();
}

QStringList ConfigFile::readSection(const QString& section) const
{
    return document().keys(section);
}

IniEntries ConfigFile::readSectionValues(const QString& section) const
{
    return document().entries(section);
}

void ConfigFile::deleteKey(const QString& section, const QString& key)
{
    // Skipping when absent avoids rewriting, or creating, the file for a no-op; the check and the
    // update are two separate loads.
    if (!keyExists(section, key))
        return;
    update([&](IniDocument& d) { d.removeKey(section, key); });
}

void ConfigFile::eraseSection(const QString& section)
{
    if (!sectionExists(section))
        return;
    update([&](IniDocument& d) { d.eraseSection(section); });
}

void ConfigFile::rewriteSection(const QString& section, const IniEntries& entries)
{
    update([&](IniDocument& d) { d.rewriteSection(section, entries); });
}

} // namespace kesto
