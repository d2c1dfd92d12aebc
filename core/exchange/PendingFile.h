#pragma once

#include <QString>
#include <memory>

class QIODevice;

namespace kesto::exchange {

// Who may read a new file. New files follow the umask; a copy gets no permission its
// source lacks (a backup holds every password hash); a file put back over a live one
// keeps that file's mode and owner.
struct FileAccess {
    enum Rule { New, NoWiderThan, SameAs };
    Rule rule = New;
    QString model; // the file compared with, for NoWiderThan and SameAs

    static FileAccess noWiderThan(const QString& source) { return {NoWiderThan, source}; }
    static FileAccess sameAs(const QString& live) { return {SameAs, live}; }
};

// A file written under a temporary name beside its target and renamed over it only when
// complete, so a failure half-way never leaves a truncated file under the real name.
// A streamed file has no name until it is committed where the file system allows it, so
// a killed writer leaves nothing behind; a named one (for writers that need a path, as
// SQLite does) is locked while in use and removed by removeLeftoverTemporaries() once
// its writer is gone.
class PendingFile {
public:
    enum class Naming { Streamed, Named };

    // Creates the temporary file; raises kesto::Error when the folder cannot take it.
    explicit PendingFile(const QString& target, Naming naming = Naming::Streamed, const FileAccess& access = {});
    ~PendingFile(); // removes the temporary file unless committed
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // The temporary file, open for writing (unbuffered: a failed write fails at once).
    QIODevice* device();
    // Why the first write through device() failed ("No space left on device"); empty
    // while none did.
    QString failure() const;
    // Its name; only a named file has one.
    const QString& tempPath() const { return temp_; }
    const QString& target() const { return target_; }
    // Flushes the temporary file to the disk, renames it over the target and flushes the
    // folder, so the new name survives a power cut; raises kesto::Error on failure (the
    // target then stays as it was).
    void commit();

private:
    QString target_;
    QString temp_;
    int fd_ = -1;
    std::unique_ptr<QIODevice> file_;
    bool committed_ = false;
};

// The text of an error number, for messages that say why a file could not be written.
QString errnoText(int error);

// Flushes a folder's list of names to the disk after a rename or a removal in it.
void syncFolder(const QString& folder);

// Removes the named temporary files in `folder` (and their SQLite journals) that no
// running writer holds any more: what a killed export, backup or restore left.
int removeLeftoverTemporaries(const QString& folder);

} // namespace kesto::exchange
