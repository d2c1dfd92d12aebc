/*
 * Reads the two `[Form]` sections into typed settings and writes the data-folder keys back. Each
 * `read` takes one IniDocument from `file.document()` through FormReader and answers every key
 * from that copy. A missing key keeps the struct's default member value. Numbers go through
 * `ConfigFile::parseInteger` with that same default as the fallback. `writeAtClose` goes the other
 * way, setting each key through a single `ConfigFile::update` callback.
 */
#include "core/config/FormSettings.h"

namespace kesto {
namespace {

// One reading of the file, then typed look-ups in its [Form] section.
struct FormReader {
    IniDocument doc;
    // Only a missing key gives `def`; a key that is present but empty returns the empty string.
    QString str(const char* key, const QString& def) const
    {
        return doc.value(FormSection, QLatin1String(key)).value_or(def);
    }
    // A missing key gives `def`; a present value is handed to `ConfigFile::parseInteger` with
    // `def` as its fallback.
    int num(const char* key, int def) const
    {
        const auto v = doc.value(FormSection, QLatin1String(key));
        return v ? ConfigFile::parseInteger(*v, def) : def;
    }
};

} // namespace

ProgramSettings ProgramSettings::read(const ConfigFile& file)
{
    const FormReader r{file.document()};
    auto str = [&](const char* key, const QString& def) { return r.str(key, def); };
    auto num = [&](const char* key, int def) { return r.num(key, def); };
    ProgramSettings s;
    // Unlike the other strings, an empty stored SysName keeps the default, because `str` returns
    // an empty present value as it is.
    const QString name = str("SysName", s.sysName);
    if (!name.isEmpty())
        s.sysName = name;
    // The default here is empty rather than a path, so `netPath` shows exactly what the file
    // holds.
    s.netPath = str("NetPath", {});
    s.server = str("server", s.server);
    s.dataBaseName = str("dataBaseName", s.dataBaseName);
    s.userName = str("UserName", s.userName);
    s.passWord = str("PassWord", s.passWord);
    // A missing IsAccessDB counts as 1 (the embedded file), and any nonzero number reads as true:
    // IsAccessDB=0 gives false, IsAccessDB=2 gives true.
    s.isAccessDB = num("IsAccessDB", 1) != 0;
    s.serverRoles = num("DBRoles", 0) != 0;
    s.help = str("Help", s.help);
    s.star = num("Star", s.star);
    s.queWay = num("QueWay", s.queWay);
    return s;
}

DataSettings DataSettings::read(const ConfigFile& file)
{
    const FormReader r{file.document()};
    auto str = [&](const char* key, const QString& def) { return r.str(key, def); };
    auto num = [&](const char* key, int def) { return r.num(key, def); };
    DataSettings s;
    s.dbSysName = str("DBSysName", s.dbSysName);
    s.tableName = str("TableName", s.tableName);
    s.sysName = str("SysName", s.sysName);
    // The number is wrapped as a WinColor code; the default passed is the struct's ButtonFace
    // code.
    s.formColor = {num("FormColor", s.formColor.code)};
    if (s.formColor.code == 0) // a stored 0 means the button face, not black
        s.formColor = {WinColor::ButtonFace};
    // EditColor has no zero rule: a stored 0 stays code 0.
    s.editColor = {num("EditColor", s.editColor.code)};
    // The bool default goes in as 0 or 1, and any nonzero stored number reads as true.
    s.edit3D = num("Edit3D", s.edit3D) != 0;
    s.leftMargin = num("LeftMargin", s.leftMargin);
    s.topMargin = num("TopMargin", s.topMargin);
    s.rowInterval = num("RowInterval", s.rowInterval);
    s.fixColCount = num("FixColCount", s.fixColCount);
    s.colInterval = num("ColInterval", s.colInterval);
    s.scrollBoxWidth = num("ScrollBoxWidth", s.scrollBoxWidth);
    s.panelWidth = num("PanelWidth", s.panelWidth);
    s.labelWidth = num("LabelWidth", s.labelWidth);
    s.editWidth = num("EditWidth", s.editWidth);
    s.labelEditInte = num("LabelEditInte", s.labelEditInte);
    s.imageHeight = num("ImageHeight", s.imageHeight);
    s.star = num("Star", s.star);
    s.singleCol = num("SingleCol", s.singleCol) != 0;
    s.gridVisible = num("GridVisible", s.gridVisible) != 0;
    s.pageVisible = num("PageVisible", s.pageVisible) != 0;
    s.layout = num("layout", s.layout);
    s.queWay = num("QueWay", s.queWay);
    return s;
}

// IniDocument::setValue keeps an existing key in its place and appends a missing one after the
// section's last key, so this order only decides where newly added keys land. SysName, Star and
// QueWay are read but not written here.
void DataSettings::writeAtClose(ConfigFile& file) const
{
    file.update([this](IniDocument& d) {
        auto put = [&](const char* key, const QString& v) { d.setValue(FormSection, QLatin1String(key), v); };
        auto num = [&](const char* key, int v) { put(key, QString::number(v)); };
        put("DBSysName", dbSysName);
        put("TableName", tableName);
        num("ScrollBoxWidth", scrollBoxWidth);
        num("ScrollBoxColor", scrollBoxColor.code);
        num("PanelWidth", panelWidth);
        num("LeftMargin", leftMargin);
        num("TopMargin", topMargin);
        num("FixColCount", fixColCount);
        num("ColInterval", colInterval);
        num("LabelWidth", labelWidth);
        num("EditWidth", editWidth);
        num("ImageHeight", imageHeight);
        num("EditColor", editColor.code);
        // Bools are written as 1 or 0, which the `!= 0` reads above map back unchanged.
        num("Edit3D", edit3D ? 1 : 0);
        num("RowInterval", rowInterval);
        num("LabelEditInte", labelEditInte);
        num("FormColor", formColor.code);
        num("SingleCol", singleCol ? 1 : 0);
        num("GridVisible", gridVisible ? 1 : 0);
        num("PageVisible", pageVisible ? 1 : 0);
        num("layout", layout);
    });
}

} // namespace kesto
