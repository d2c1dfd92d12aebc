#pragma once

#include <QHash>
#include <QLibrary>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kesto {

class ConfigFile;

// The tool plug-ins of `[ToolMenu]`: each key is a command's caption, its value a
// library and a procedure joined by "." (split at the first one). A procedure is
// `extern "C" void proc(quintptr callerWindow, const char* netPathUtf8)`.
namespace ToolPlugins {

inline QString section() { return QStringLiteral("ToolMenu"); }

struct Target {
    QString library;
    QString procedure;
    bool operator==(const Target&) const = default;
};

// Library and procedure of a value; nullopt without a "." or with an empty part.
std::optional<Target> split(const QString& value);

} // namespace ToolPlugins

// Looks `symbol` up in a loaded library; when it is missing, `failure` gets the system
// loader's own reason.
QFunctionPointer resolveOrExplain(QLibrary& lib, const QString& symbol, QString& failure);

// Loads plug-in libraries and keeps them loaded for the rest of the run. A library comes
// only from the program's library folder (a name, a path below it, or an absolute path
// inside it): `[ToolMenu]` lives in the data folder, which more people may write than the
// program's folder, so a path it names elsewhere is refused with the reason.
class ToolPluginHost {
public:
    using Entry = void (*)(quintptr, const char*);

    explicit ToolPluginHost(QString folder = {});
    ~ToolPluginHost();

    // Runs the command of `caption` as `[ToolMenu]` of `dataIni` names it. A failure is
    // shown ("不能加载" + the library, or the loader's own reason for a missing
    // procedure) and nothing is called; false then.
    bool run(const ConfigFile& dataIni, const QString& caption, quintptr callerWindow, const QString& netPath);

private:
    QLibrary* load(const QString& library, QString& refusal);
    bool inProgramFolder(const QString& path) const;

    QString folder_;
    QHash<QString, std::shared_ptr<QLibrary>> loaded_;
};

} // namespace kesto
