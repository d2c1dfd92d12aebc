#pragma once

// What every fuzz target shares: the input as a file of the reader's kind, and a source
// read to its end. A reader may refuse an input with kesto::Error; anything else (a
// crash, a sanitizer report, another exception, a hang) is a finding.
#include "core/Error.h"
#include "core/importing/ImportSource.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVariantList>
#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace kesto::fuzz {

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input written to a file of this process with the extension `ext`.
inline QString inputFile(const uint8_t* data, size_t size, const char* ext)
{
    const QString path = QStringLiteral("/tmp/kesto-fuzz-%1.%2").arg(getpid()).arg(QLatin1String(ext));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

// Every row of the source, each value turned into text as the import would.
inline void drain(ImportSource& source)
{
    source.columns();
    QVariantList row;
    for (qint64 n = 0; source.next(row) && n < 1'000'000; ++n)
        for (const QVariant& v : row)
            v.toString();
}

template <class Read>
void refusedOrRead(Read read)
{
    try {
        read();
    } catch (const Error&) {
    }
}

} // namespace kesto::fuzz
