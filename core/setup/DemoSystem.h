#pragma once

#include <QDate>
#include <QString>

namespace kesto {

// Makes a system in `folder` like initSystem, with sample tables to try the program on.
// Its dated rows lie around `today`: an outbound order falls due two days later, so the
// reminder at logon always has something to show, and older orders reach back over two
// years for the charts. Raises kesto::Error with a readable text.
void makeDemoSystem(const QString& folder, const QString& adminName, const QString& adminPassword,
                    const QDate& today = QDate::currentDate());

} // namespace kesto
