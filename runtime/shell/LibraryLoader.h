#pragma once

#include <QLibrary>
#include <QString>
#include <memory>

namespace kesto {

// One of the libraries the "工具" menu starts (devra, kestof, kestop): found in the
// program's library folder (Installation::libraryFolder), loaded the first time it is used and kept loaded for the rest
// of the run. Each exports one `extern "C" void <entry>(quintptr callerWindow)`.
class LibraryLoader {
public:
    using Entry = void (*)(quintptr);

    // `baseName` without prefix or suffix ("devra"); `folder` defaults to the program's
    // library folder.
    LibraryLoader(QString baseName, QString entryName, QString folder = {});
    ~LibraryLoader();

    // The library's file name as the user sees it in the failure message.
    QString fileName() const;
    bool isLoaded() const;

    // Loads the library (once) and calls its entry with the caller's window id. A
    // library that cannot be loaded shows "不能加载" + its file name, one that lacks the
    // entry the loader's own reason; both return false.
    bool call(quintptr callerWindow);

    // For tests: an entry at hand stands in for the library, which is then not loaded.
    void useEntry(Entry entry) { entry_ = entry; }

private:
    Entry resolve(QString& failure);

    QString baseName_;
    QString entryName_;
    QString folder_;
    std::unique_ptr<QLibrary> library_;
    Entry entry_ = nullptr;
};

} // namespace kesto
