#pragma once

#include "core/importing/ImportSource.h"
#include "core/importing/WorkbookOptions.h"

#include <QProcess>

namespace kesto {

// A reader that trusts a third-party parser (FreeXL for .xls, pxlib for Paradox) run in
// the child program kesto-import-reader, under ChildLimits, which streams the rows back.
// A crash, a limit or a damaged file in the child becomes an Error naming the file; the
// import writes nothing and the program goes on.
class IsolatedSource : public ImportSource {
public:
    enum class Kind { Workbook, Paradox };
    // Raises Error when the child cannot read the file.
    IsolatedSource(Kind kind, const QString& path, const WorkbookOptions& options = {});
    ~IsolatedSource() override;
    QList<SourceColumn> columns() const override { return columns_; }
    bool next(QVariantList& row) override;
    qint64 rowCount() const override { return rowCount_; }
    bool isDatabaseFile() const override { return kind_ == Kind::Paradox; }

    // The child's side: reads the file the arguments name and writes what it holds to
    // standard output. Returns the exit code.
    static int serve(const QStringList& args);

private:
    // The next message from the child: its tag and what follows; raises Error when the
    // child fails or says nothing within the time limit.
    char receive(QByteArray& payload);

    Kind kind_;
    QString path_;
    QProcess process_;
    QByteArray buffer_;
    QList<SourceColumn> columns_;
    qint64 rowCount_ = -1;
    qint64 left_ = -1; // rows still to come when the file says so
    bool ended_ = false;
};

} // namespace kesto
