#pragma once

#include "core/importing/ImportSource.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <memory>

namespace kesto {

class ByteConverter;

// A dBase II/III/IV/7 or FoxPro table file, read by our own code: the header and its
// field descriptors (16 bytes each in dBase II, 48 from offset 68 in dBase 7, else 32),
// types C N F D L M I B Y T @ O + (and FoxPro's G and P pictures, Visual FoxPro's
// variable-length V and Q and its null flags), memos from the .dbt or .fpt file beside
// it. Deleted records are skipped. Sizes the header claims are checked against the file
// before anything is read: a file shorter than its records is refused.
//
// Text is read in the encoding the user names (bytes that do not convert are then kept
// as "\xHH"), else the one the .cpg file beside the table names, else the one of the
// header's language-driver byte, else (byte 0) UTF-8 when the text of the first records
// is valid UTF-8 and GB18030 otherwise. Without a named encoding a byte that does not
// convert is refused with its record and column.
class DbfSource : public ImportSource {
public:
    explicit DbfSource(const QString& path, const QString& encoding = {});
    ~DbfSource() override;
    QList<SourceColumn> columns() const override;
    bool next(QVariantList& row) override;
    qint64 rowCount() const override { return records_; }
    bool isDatabaseFile() const override { return true; }
    // The encoding the text is read in.
    QString encoding() const;

    struct Field {
        QString name;
        char type = 'C';
        int offset = 0; // in the record, after the deletion flag
        int length = 0;
        int decimals = 0;
        bool hidden = false; // FoxPro's own null-flag column
        int varBit = -1;     // Visual FoxPro: the null-flag bit saying a V or Q value is short
        int nullBit = -1;    // Visual FoxPro: the null-flag bit saying the value is NULL
    };

private:
    enum class Level { Dbase2, Dbase3, Dbase7 };
    void readDescriptors(const QByteArray& descriptors, Level level);
    void chooseEncoding(const QString& named, int headerLength);
    QVariant value(const Field& f, const char* data) const;
    QVariant memo(const Field& f, quint32 block) const;
    QString text(QByteArrayView bytes, const Field* f) const;
    bool flag(int bit) const;
    [[noreturn]] void malformed(const QString& what) const;

    QString path_;
    QFile file_;
    std::unique_ptr<QFile> memo_;
    std::unique_ptr<ByteConverter> converter_;
    bool keepBytes_ = false; // the user named the encoding
    bool foxMemo_ = false;   // .fpt blocks (type and length in front)
    bool dbase4Memo_ = false;
    bool visualFox_ = false;
    bool dbase7_ = false;
    int memoBlock_ = 512;
    qint64 records_ = 0;
    qint64 read_ = 0;
    int recordLength_ = 0;
    int nullFlags_ = -1; // offset of the null-flag column in the record
    QList<Field> fields_;
    QList<QByteArray> rawNames_; // the fields' names as the file holds them
    quint8 driverId_ = 0;        // header byte 29
    QByteArray record_;
};

} // namespace kesto
