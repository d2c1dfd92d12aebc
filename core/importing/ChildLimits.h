#pragma once

#include <QString>

class QProcess;

namespace kesto {

// What a child process that reads an outside file with a third-party parser (FreeXL,
// pxlib, mdbtools) may take: address space and processor time in the child, and how long
// the program waits for its next piece of output. A damaged file then costs a message,
// never the program.
struct ChildLimits {
    qint64 memoryBytes = qint64(1) << 30;
    int seconds = 120;   // the wait for output
    int cpuSeconds = 0;  // processor time; 0: `seconds`
    int processorSeconds() const { return cpuSeconds > 0 ? cpuSeconds : seconds; }

    static ChildLimits current();
    static void set(const ChildLimits& limits); // for tests and tools
};

// Starts `program` (read-only, no shell) with the current limits set in the child before
// it runs; its standard error is kept for messages. Raises Error when it cannot start.
void startLimited(QProcess& process, const QString& program, const QStringList& args);

// Why a limited child ended badly, for a message naming `file`; empty when it ended well.
// A child that ran out of memory exits with OutOfMemoryExit.
QString childFailure(const QProcess& process, const QString& file);
constexpr int OutOfMemoryExit = 86;

// Waits up to the time limit for `process` to end, then kills it.
void finishLimited(QProcess& process);

} // namespace kesto
