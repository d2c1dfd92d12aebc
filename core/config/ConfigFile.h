#pragma once

#include "core/config/IniDocument.h"
#include "core/config/WinColor.h"

#include <QString>
#include <functional>

namespace kesto {

// One `sys.ini`. Every call opens the file, reads or writes it and lets it go: nothing
// is cached, so what one window writes the next reader sees. Writes replace the file
// atomically and keep the encoding it was read in, bytes that do not decode included.
// A missing file reads as empty; a file that is there but cannot be read, or cannot be
// written, raises kesto::Error, and a write then leaves the file as it was.
class ConfigFile {
public:
    explicit ConfigFile(QString path);
    const QString& path() const { return path_; }
    bool exists() const;

    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = {}) const;
    // Decimal or 0x-hexadecimal; anything else reads as the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // True for any non-zero integer.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    WinColor readColor(const QString& section, const QString& key, WinColor defaultValue) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void writeColor(const QString& section, const QString& key, WinColor value);

    bool sectionExists(const QString& section) const;
    bool keyExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList readSection(const QString& section) const; // key names, file order
    IniEntries readSectionValues(const QString& section) const;

    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);
    void rewriteSection(const QString& section, const IniEntries& entries);

    // Several changes in one read and one atomic write.
    void update(const std::function<void(IniDocument&)>& change);
    IniDocument document() const;

    static int parseInteger(const QString& text, int defaultValue);

private:
    QString path_;
};

} // namespace kesto
