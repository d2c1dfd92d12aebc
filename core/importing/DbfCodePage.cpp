/*
 * Turns a dBase table's encoding hints into names the text codec layer accepts. forDriverId maps
 * the header's language-driver byte through a fixed table to a code page written as "CP<n>".
 * fromCpgFile reads the .cpg file beside the table, normalises the name and resolves it with
 * encodingName. Both send page 936 to GB18030. Both return empty when nothing is named, but
 * fromCpgFile raises Error when it finds a name this machine cannot resolve.
 */
#include "core/importing/DbfCodePage.h"

#include "core/Error.h"
#include "core/text/TextCodec.h"

#include <QFile>
#include <QFileInfo>

namespace kesto::DbfCodePage {

QString forDriverId(quint8 id)
{
    // The language-driver ids dBase, FoxPro and the GIS programs write.
    int page = 0;
    // Every listed id sets a nonzero page. Any other id goes to default and returns empty, so
    // "CP0" is never produced.
    switch (id) {
    case 0x01: case 0x09: case 0x0B: case 0x0D: case 0x0F: case 0x11: case 0x15: case 0x18: case 0x19: case 0x1B:
        page = 437; break;
    case 0x02: case 0x0A: case 0x0E: case 0x10: case 0x12: case 0x14: case 0x16: case 0x1A: case 0x1D: case 0x25:
    case 0x37:
        page = 850; break;
    case 0x1F: case 0x22: case 0x23: case 0x40: case 0x64: case 0x87:
        page = 852; break;
    case 0x26: case 0x65:
        page = 866; break;
    case 0x08: case 0x17: case 0x66: page = 865; break;
    case 0x1C: case 0x6C: page = 863; break;
    case 0x24: page = 860; break;
    case 0x67: page = 861; break;
    case 0x6A: case 0x86: page = 737; break;
    case 0x6B: case 0x88: page = 857; break;
    case 0x50: case 0x7C: page = 874; break;
    case 0x13: case 0x7B: page = 932; break;
    case 0x4D: case 0x7A: page = 936; break;
    case 0x4E: case 0x79: page = 949; break;
    case 0x4F: case 0x78: page = 950; break;
    case 0xC8: page = 1250; break;
    case 0xC9: page = 1251; break;
    case 0x03: case 0x57: case 0x58: case 0x59: page = 1252; break;
    case 0xCB: page = 1253; break;
    case 0xCA: page = 1254; break;
    case 0x7D: page = 1255; break;
    case 0x7E: page = 1256; break;
    case 0xCC: page = 1257; break;
    default: return {};
    }
    // GBK files hold GB18030 text as often as not; GB18030 reads every GBK file alike.
    if (page == 936)
        return QStringLiteral("GB18030");
    // For example, id 0xC9 gives page 1251 and the name "CP1251".
    return QStringLiteral("CP%1").arg(page);
}

QString fromCpgFile(const QString& tablePath)
{
    const QFileInfo info(tablePath);
    // completeBaseName keeps everything before the last dot, so "roads.v2.dbf" looks for
    // "roads.v2.cpg" in the same folder.
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    // The three spellings cover case-sensitive file systems. The first file that opens decides,
    // and a file that cannot be opened is passed over as if absent.
    for (const QString& ext : {QStringLiteral(".cpg"), QStringLiteral(".CPG"), QStringLiteral(".Cpg")}) {
        QFile f(base + ext);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // Only the first 64 bytes are read, as Latin-1 so that every byte becomes a character.
        // `given` keeps the text as written, for the message.
        const QString given = QString::fromLatin1(f.read(64)).trimmed();
        QString name = given.toUpper();
        // "ANSI 1252" becomes "1252". "88591" and "8859_1" both become "ISO-8859-1", since
        // underscores are removed after the prefix.
        if (name.startsWith(QLatin1String("ANSI ")))
            name = name.mid(5).trimmed();
        if (name.startsWith(QLatin1String("8859")))
            name = QStringLiteral("ISO-8859-") + name.mid(4).remove(QLatin1Char('_'));
        if (name == QLatin1String("936") || name == QLatin1String("CP936") || name == QLatin1String("GBK"))
            name = QStringLiteral("GB18030");
        const QString encoding = encodingName(name);
        // A name that cannot be resolved is refused outright. The caller does not fall back to the
        // driver byte.
        if (encoding.isEmpty())
            throw Error(QStringLiteral("%1文件写的编码“%2”本机不能读，请在导入时指定编码").arg(f.fileName(), given));
        return encoding;
    }
    return {};
}

} // namespace kesto::DbfCodePage
