#pragma once

#include <QString>

namespace kesto::exchange {

// A file written under a temporary name beside its target and renamed over it only when
// complete, so a failure half-way never leaves a truncated file under the real name.
class PendingFile {
public:
    // Reserves the temporary name; raises kesto::Error when the folder cannot take it.
    explicit PendingFile(const QString& target);
    ~PendingFile(); // removes the temporary file unless committed
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const QString& tempPath() const { return temp_; }
    const QString& target() const { return target_; }
    // Flushes the temporary file to the disk and renames it over the target; raises
    // kesto::Error on failure (the target then stays as it was).
    void commit();

private:
    QString target_;
    QString temp_;
    bool committed_ = false;
};

} // namespace kesto::exchange
