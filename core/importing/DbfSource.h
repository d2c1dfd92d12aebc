#pragma once

#include "core/importing/ImportSource.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <memory>

namespace kesto {

// A dBase III/IV or FoxPro table file, read by our own code: the header and its field
// descriptors, types C N F D L M I B Y T (and FoxPro's G and P pictures), memos from the
// .dbt or .fpt file beside it, text in the code page the header's byte names (GBK when
// it names none). Deleted records are skipped. Sizes the header claims are checked
// against the file before anything is read.
class DbfSource : public ImportSource {
public:
    explicit DbfSource(const QString& path);
    ~DbfSource() override;
    QList<SourceColumn> columns() const override;
    bool next(QVariantList& row) override;
    qint64 rowCount() const override { return records_; }
    bool isDatabaseFile() const override { return true; }

    struct Field {
        QString name;
        char type = 'C';
        int offset = 0; // in the record, after the deletion flag
        int length = 0;
        int decimals = 0;
        bool hidden = false; // FoxPro's own null-flag column
    };

private:
    QVariant value(const Field& f, const char* data) const;
    QVariant memo(const Field& f, quint32 block) const;
    QString text(const QByteArray& bytes) const;
    [[noreturn]] void malformed(const QString& what) const;

    QString path_;
    QFile file_;
    std::unique_ptr<QFile> memo_;
    bool foxMemo_ = false;   // .fpt blocks (type and length in front)
    bool dbase4Memo_ = false;
    bool visualFox_ = false;
    int memoBlock_ = 512;
    quint8 codePage_ = 0;
    qint64 records_ = 0;
    qint64 read_ = 0;
    int recordLength_ = 0;
    QList<Field> fields_;
    QByteArray record_;
};

} // namespace kesto
