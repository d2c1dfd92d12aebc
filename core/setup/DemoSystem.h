#pragma once

#include <QDate>
#include <QString>

namespace kesto {

// Makes a system in `folder` like initSystem, with sample tables to try the program on.
// Its dated rows lie around `today`: an outbound order falls due two days later, so the
// reminder at logon always has something to show, and older orders reach back over two
// years for the charts. Raises kesto::Error with a readable text.
// It also has the user `clerk`, who may only query the system 人事管理, so that limited
// rights can be seen; the clerk cannot log on until a password is set for them.
void makeDemoSystem(const QString& folder, const QString& adminName, const QString& adminPassword,
                    const QDate& today = QDate::currentDate());

inline const QString DemoClerk = QStringLiteral("clerk");
// Sets the demo clerk's password in the system of `folder` (made by makeDemoSystem).
void setDemoClerkPassword(const QString& folder, const QString& password);

} // namespace kesto
