#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

// The program beside the test programs, run as its users run it from a shell.
namespace kesto::test {

struct KestoRun {
    int exitCode = -1;
    QString out;
    QString err;
};

inline QString kestoProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kesto");
}

// `input` is standard input: the passwords the action asks for, one a line.
inline KestoRun runKesto(const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(kestoProgram(), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// The tests' demo administrator and password, as makeDemo() sets them.
inline const QString DemoAdmin = QStringLiteral("boss");

// A data action as the demo's administrator.
inline KestoRun runAsAdmin(QStringList args)
{
    return runKesto(args << QStringLiteral("--user") << DemoAdmin, "pw\n");
}

// The demo system in `folder`, made by the program itself; false when it could not be.
inline bool makeDemo(const QString& folder, const QByteArray& passwords = "pw\n")
{
    return runKesto({QStringLiteral("--demo"), folder, QStringLiteral("--admin"), DemoAdmin}, passwords).exitCode == 0;
}

} // namespace kesto::test
