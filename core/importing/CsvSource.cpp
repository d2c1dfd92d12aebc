#include "core/importing/CsvSource.h"

#include "core/Error.h"

namespace kesto {

CsvSource::CsvSource(const QString& path, qint64 chunkBytes)
{
    chunks_.emplace(path, chunkBytes);
    supply_ = [this](QString& text) { return chunks_->next(text); };
    readHeader();
}

CsvSource::CsvSource(std::function<bool(QString&)> supply) : supply_(std::move(supply))
{
    readHeader();
}

void CsvSource::readHeader()
{
    QVariantList header;
    if (!readRecord(header))
        throw Error(QStringLiteral("文件中没有标题行，不能导入"));
    for (const QVariant& name : header)
        columns_.append({name.toString().trimmed(), false});
}

QList<QVariantList> CsvSource::records(const QString& text)
{
    CsvSource reader;
    bool given = false;
    reader.supply_ = [&](QString& piece) {
        if (std::exchange(given, true))
            return false;
        piece = text;
        return true;
    };
    QList<QVariantList> out;
    QVariantList record;
    while (reader.readRecord(record))
        out << record;
    return out;
}

bool CsvSource::fill()
{
    if (pos_ < buf_.size())
        return true;
    if (atEnd_)
        return false;
    buf_.clear();
    pos_ = 0;
    if (!supply_(buf_)) {
        atEnd_ = true;
        return false;
    }
    return true;
}

bool CsvSource::readRecord(QVariantList& fields)
{
    fields.clear();
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };
    State state = State::FieldStart;
    QString field;
    bool quoted = false;
    const auto endField = [&] {
        fields.append(quoted || !field.isEmpty() ? QVariant(field) : QVariant());
        field.clear();
        quoted = false;
    };
    bool any = false; // the record has begun (a blank line has not)
    const qint64 firstLine = line_;

    while (fill()) {
        const QChar* data = buf_.constData();
        const qsizetype size = buf_.size();
        while (pos_ < size) {
            const QChar c = data[pos_];
            switch (state) {
            case State::FieldStart:
            case State::Unquoted: {
                if (state == State::FieldStart && c == QLatin1Char('"')) {
                    state = State::Quoted;
                    quoted = true;
                    any = true;
                    ++pos_;
                    break;
                }
                // Take the run of plain characters at once.
                qsizetype end = pos_;
                while (end < size) {
                    const char16_t u = data[end].unicode();
                    if (u == u',' || u == u'\n' || u == u'\r')
                        break;
                    ++end;
                }
                if (end > pos_) {
                    field.append(data + pos_, end - pos_);
                    any = true;
                    state = State::Unquoted;
                    pos_ = end;
                    break;
                }
                ++pos_;
                if (c == QLatin1Char(',')) {
                    endField();
                    any = true;
                    state = State::FieldStart;
                } else if (c == QLatin1Char('\n')) {
                    ++line_;
                    if (any) {
                        endField();
                        return true;
                    }
                    state = State::FieldStart;
                }
                break; // '\r' is dropped
            }
            case State::Quoted: {
                qsizetype end = pos_;
                while (end < size && data[end] != QLatin1Char('"')) {
                    if (data[end] == QLatin1Char('\n'))
                        ++line_;
                    ++end;
                }
                field.append(data + pos_, end - pos_);
                pos_ = end;
                if (pos_ < size) {
                    state = State::QuoteInQuoted;
                    ++pos_;
                }
                break;
            }
            case State::QuoteInQuoted:
                if (c == QLatin1Char('"')) {
                    field.append(c);
                    state = State::Quoted;
                    ++pos_;
                } else {
                    // After the closing quote: the field ends here; stray text after it
                    // is kept as written.
                    state = State::Unquoted;
                    if (c != QLatin1Char(',') && c != QLatin1Char('\n') && c != QLatin1Char('\r')) {
                        field.append(c);
                        ++pos_;
                    }
                }
                break;
            }
        }
    }
    if (state == State::Quoted)
        throw Error(QStringLiteral("第%1行开始的引号直到文件结尾也没有结束，文件不完整").arg(firstLine));
    if (!any)
        return false;
    endField();
    return true;
}

bool CsvSource::next(QVariantList& row)
{
    const qint64 line = line_;
    if (!readRecord(fields_))
        return false;
    const qsizetype n = columns_.size();
    for (qsizetype i = n; i < fields_.size(); ++i) {
        if (!fields_.at(i).toString().isEmpty())
            throw Error(QStringLiteral("第%1行有%2个值，多于标题行的%3列").arg(line).arg(fields_.size()).arg(n));
    }
    fields_.resize(n);
    row.swap(fields_);
    return true;
}

} // namespace kesto
