/*
 * Reads a file in a separate reader process and relays its rows as an ImportSource. The same class
 * serves both ends. In the child, serve opens the reader named by its first argument and writes
 * framed messages to standard output. In the parent, the constructor starts the child and waits
 * for the column message, then next and receive pull row messages until the end tag. Both ends
 * must share StreamVersion. Errors raised in the child come back as 'E' frames and are rethrown as
 * Error; a hung or dead child is killed and reported.
 */
#include "core/importing/IsolatedSource.h"

#include "core/Error.h"
#include "core/importing/ChildLimits.h"
#include "core/importing/ParadoxSource.h"
#include "core/importing/XlsSource.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QtEndian>
#include <new>
#include <unistd.h>

namespace kesto {
namespace {

// Each message: its length (4 bytes), a tag, then a QDataStream of what the tag says.
// 'C' column names, their byte flags and the row count; 'R' one row; 'E' an error text;
// 'Z' the end.
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_4;
// Frames longer than 256 MiB are treated as a broken reply rather than buffered.
constexpr quint32 MaxMessage = 256u << 20;

// kesto-import-reader beside the program, or the program KESTO_IMPORT_READER names (the
// tests put a stand-in that runs away in its place).
QString readerProgram()
{
    const QString chosen = qEnvironmentVariable("KESTO_IMPORT_READER");
    // The environment variable takes precedence over the program's own directory.
    if (!chosen.isEmpty())
        return chosen;
    // Without an application object, the directory comes from /proc/self/exe.
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                     : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return dir + QStringLiteral("/kesto-import-reader");
}

class Output {
public:
    template <class... T>
    void send(char tag, const T&... values)
    {
        // The payload is built first so its size is known before the length prefix is written.
        QByteArray payload;
        {
            QDataStream out(&payload, QIODevice::WriteOnly);
            out.setVersion(StreamVersion);
            out << qint8(tag);
            ((out << values), ...);
        }
        char length[4];
        qToLittleEndian<quint32>(quint32(payload.size()), length);
        buffer_.append(length, 4).append(payload);
        // Rows are batched up to 64 KiB; every other tag flushes at once, so the parent never
        // waits on a buffered column, error or end message.
        if (buffer_.size() >= (1 << 16) || tag != 'R')
            flush();
    }
    void flush()
    {
        for (qsizetype at = 0; at < buffer_.size();) {
            const ssize_t n = ::write(STDOUT_FILENO, buffer_.constData() + at, size_t(buffer_.size() - at));
            // A failed or zero-length write means the reading end is gone, and the child exits at
            // once with status 1.
            if (n <= 0)
                _exit(1); // the program went away
            at += n;
        }
        buffer_.clear();
    }

private:
    QByteArray buffer_;
};

} // namespace

int IsolatedSource::serve(const QStringList& args)
{
    // Fewer than five arguments gives exit status 2 without writing anything.
    if (args.size() < 5)
        return 2;
    Output out;
    try {
        std::unique_ptr<ImportSource> source;
        // Any first argument other than "paradox" opens the workbook reader; arguments 2 to 4
        // carry the header flag, the column count and the sheet.
        if (args.at(0) == QLatin1String("paradox"))
            source = std::make_unique<ParadoxSource>(args.at(1));
        else
            source = std::make_unique<XlsSource>(args.at(1), WorkbookOptions{args.at(2) == QLatin1String("1"),
                                                                             args.at(3).toInt(), args.at(4)});
        QStringList names;
        QList<bool> binary;
        for (const SourceColumn& c : source->columns()) {
            names << c.name;
            binary << c.binary;
        }
        out.send('C', names, binary, source->rowCount());
        QVariantList row;
        while (source->next(row))
            out.send('R', row);
        out.send('Z');
    } catch (const Error& e) {
        // A reader error becomes an 'E' frame and the process still exits with status 0; the
        // parent rethrows the text.
        out.send('E', e.message());
    } catch (const std::bad_alloc&) {
        // Running out of memory gives a dedicated exit status instead of a frame.
        return OutOfMemoryExit;
    }
    return 0;
}

IsolatedSource::IsolatedSource(Kind kind, const QString& path, const WorkbookOptions& options) : kind_(kind), path_(path)
{
    // The child's error output is discarded; only standard output carries data.
    process_.setStandardErrorFile(QProcess::nullDevice());
    startLimited(process_, readerProgram(),
                 {kind == Kind::Paradox ? QStringLiteral("paradox") : QStringLiteral("xls"), path,
                  options.headerRow ? QStringLiteral("1") : QStringLiteral("0"), QString::number(options.columns),
                  options.sheet});
    QByteArray payload;
    try {
        // The first frame must carry the columns; an 'E' frame throws from receive with the
        // child's own message.
        if (receive(payload) != 'C')
            throw Error(QStringLiteral("文件打开出错！  %1：读取程序的回答不对").arg(QFileInfo(path_).fileName()));
    } catch (...) {
        // No destructor runs for a constructor that throws: the child is ended here.
        process_.kill();
        process_.waitForFinished(5000);
        throw;
    }
    QDataStream in(payload);
    in.setVersion(StreamVersion);
    QStringList names;
    QList<bool> binary;
    in >> names >> binary >> rowCount_;
    // A missing byte flag reads as false through value().
    for (qsizetype i = 0; i < names.size(); ++i)
        columns_.append({names.at(i), binary.value(i)});
}

IsolatedSource::~IsolatedSource()
{
    // The child is killed only if still running, as when the caller stops before the end tag.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

char IsolatedSource::receive(QByteArray& payload)
{
    const QString name = QFileInfo(path_).fileName();
    QElapsedTimer waited;
    waited.start();
    // The limit restarts with each receive call, so it bounds the wait for one frame, not for the
    // whole file.
    const qint64 limit = qint64(ChildLimits::current().seconds) * 1000;
    while (true) {
        if (buffer_.size() >= 4) {
            // The length counts the tag plus the payload, so a frame is complete once 4 + length
            // bytes are buffered; a zero length would leave no tag.
            const quint32 length = qFromLittleEndian<quint32>(buffer_.constData());
            if (length == 0 || length > MaxMessage)
                throw Error(QStringLiteral("文件打开出错！  %1：读取程序的回答不对").arg(name));
            if (quint32(buffer_.size()) >= 4 + length) {
                // The payload skips the 4-byte length and the tag byte.
                payload = buffer_.mid(5, length - 1);
                const char tag = buffer_.at(4);
                buffer_.remove(0, 4 + length);
                if (tag == 'E') {
                    QDataStream in(payload);
                    in.setVersion(StreamVersion);
                    QString message;
                    in >> message;
                    throw Error(message);
                }
                return tag;
            }
        }
        if (process_.bytesAvailable() == 0) {
            // An exited child is an error only once nothing is left to read, so frames written
            // just before exit are still taken.
            if (process_.state() == QProcess::NotRunning) {
                const QString why = childFailure(process_, path_);
                throw Error(why.isEmpty() ? QStringLiteral("文件打开出错！  %1：读取程序没有读完就结束了").arg(name) : why);
            }
            if (waited.elapsed() > limit) {
                process_.kill();
                process_.waitForFinished(5000);
                throw Error(QStringLiteral("文件打开出错！  读取%1超过了%2秒的时间限制，没有导入任何记录")
                                .arg(name)
                                .arg(limit / 1000));
            }
            // Waits at most one second at a time so the limit and the child's state are rechecked;
            // the +1 keeps the wait at least 1 ms when the limit is exactly reached.
            process_.waitForReadyRead(int(std::min<qint64>(limit - waited.elapsed() + 1, 1000)));
        }
        buffer_ += process_.readAllStandardOutput();
    }
}

bool IsolatedSource::next(QVariantList& row)
{
    if (ended_)
        return false;
    QByteArray payload;
    // After 'Z' the child is finished through finishLimited, and later calls return false without
    // reading.
    if (receive(payload) == 'Z') {
        ended_ = true;
        finishLimited(process_);
        return false;
    }
    QDataStream in(payload);
    in.setVersion(StreamVersion);
    in >> row;
    // A row with fewer values is padded with nulls and a longer one cut, to the column count.
    row.resize(columns_.size());
    return true;
}

} // namespace kesto
