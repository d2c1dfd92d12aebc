#pragma once

#include "core/Error.h"
#include "core/importing/ImportSource.h"
#include "core/text/TextCodec.h"

#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QVariantList>
#include <gtest/gtest.h>

namespace kesto::test {

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Every row a source gives, each value as text ("" for empty).
inline QList<QStringList> allRows(ImportSource& source)
{
    QList<QStringList> rows;
    QVariantList row;
    while (source.next(row)) {
        QStringList texts;
        for (const QVariant& v : row)
            texts << (v.isNull() ? QString() : v.toString());
        rows << texts;
    }
    return rows;
}

// `count` damaged copies of `good`, each cut short or with a few bytes overwritten (within
// the first `span` bytes when given), written to `path` and handed to `read`. A reader
// may refuse a copy with kesto::Error; anything else (a crash, another exception) fails.
template <class Read>
void forDamagedCopies(const QByteArray& good, const QString& path, int count, Read read, int span = 0)
{
    QRandomGenerator random(16);
    const int reach = span > 0 ? std::min(span, int(good.size())) : int(good.size());
    for (int i = 0; i < count; ++i) {
        QByteArray bad = good;
        if (i % 3 == 0)
            bad.truncate(random.bounded(int(bad.size())));
        else
            for (int k = 0; k < 1 + i % 5; ++k)
                bad[random.bounded(reach)] = char(random.bounded(256));
        writeFile(path, bad);
        try {
            read(i);
        } catch (const Error&) {
        }
    }
}

inline QStringList columnNames(const ImportSource& source)
{
    QStringList names;
    for (const SourceColumn& c : source.columns())
        names << c.name;
    return names;
}

} // namespace kesto::test
