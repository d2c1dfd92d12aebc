#pragma once

#include "core/importing/ImportSource.h"

#include <QByteArray>
#include <QString>

struct px_doc;

namespace kesto {

// A Paradox table (.db, with its .mb blob file when there is one), read with pxlib:
// text in the GB code page whatever code page the file names (GB18030 read), numbers, dates, times, time stamps, truth
// values, memos as text and blobs and pictures as bytes.
class ParadoxSource : public ImportSource {
public:
    // Raises Error when the file is not a Paradox table pxlib can read.
    explicit ParadoxSource(const QString& path);
    ~ParadoxSource() override;
    ParadoxSource(const ParadoxSource&) = delete;
    ParadoxSource& operator=(const ParadoxSource&) = delete;
    QList<SourceColumn> columns() const override { return columns_; }
    bool next(QVariantList& row) override;
    qint64 rowCount() const override { return records_; }
    bool isDatabaseFile() const override { return true; }

private:
    QVariant value(int field, char* data);
    QString decode(const QByteArray& bytes) const;

    px_doc* doc_ = nullptr;
    QString path_;
    int records_ = 0;
    int next_ = 0;
    QByteArray record_;
    QList<SourceColumn> columns_;
    QList<char> types_;
    QList<int> lengths_;
    QString error_;
};

} // namespace kesto
