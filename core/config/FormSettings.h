#pragma once

#include "core/config/ConfigFile.h"

#include <QString>

namespace kesto {

inline const QString FormSection = QStringLiteral("Form");

// `[Form]` of the program-folder file.
struct ProgramSettings {
    QString sysName = QStringLiteral("开放式星岚信息管理系统");
    QString netPath; // as stored; Folders::netPath() resolves the default
    QString server;
    QString dataBaseName = QStringLiteral("sysdb");
    QString userName = QStringLiteral("sa");
    QString passWord;
    bool isAccessDB = true; // true: the embedded SQLite file; false: the server kind
    // Server kind: each user logs on as their own database role; UserName/PassWord then
    // serve only the administrator's commands that act for the whole server.
    bool serverRoles = false;
    QString help;
    int star = 0;
    int queWay = 0;

    static ProgramSettings read(const ConfigFile& file);
};

// `[Form]` of the data-folder file: appearance and the last state of the main window.
struct DataSettings {
    QString dbSysName = QStringLiteral("星岚信息系统");
    QString tableName = QStringLiteral("system");
    QString sysName = QStringLiteral("实用星岚信息管理系统");
    WinColor formColor{WinColor::ButtonFace};
    WinColor editColor{WinColor::Window};
    bool edit3D = false;
    int leftMargin = 20;
    int topMargin = 20;
    int rowInterval = 23;
    int fixColCount = 2;
    int colInterval = 10;
    int scrollBoxWidth = 380;
    int panelWidth = 362;
    int labelWidth = 60;
    int editWidth = 150;
    int labelEditInte = 10;
    int imageHeight = 182;
    int star = 1;
    bool singleCol = true;
    bool gridVisible = true;
    bool pageVisible = true;
    int layout = 0;
    int queWay = 0;
    WinColor scrollBoxColor{WinColor::ButtonFace}; // written at exit, never read

    static DataSettings read(const ConfigFile& file);
    // The keys the main window writes when it closes, in their fixed order.
    void writeAtClose(ConfigFile& file) const;
};

} // namespace kesto
