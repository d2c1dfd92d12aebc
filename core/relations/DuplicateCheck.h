#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kesto {

class Database;

// The duplicate-value prompt: after a record of level 1 or 2 is written, each of its
// unique fields whose value now occurs more than once is named. It only warns: both
// records stay.
namespace DuplicateCheck {

// The fields of `uniqueFields` (in their order) whose value in `row` occurs in more
// than one row of `table`. The value is bound as stored, so numbers compare as numbers
// and quotes are plain characters; NULL and empty values never count as repeated.
// Fields that `row` does not hold are ignored.
QStringList repeatedFields(Database& db, const QString& table, const QStringList& uniqueFields,
                           const QVariantMap& row);

// "'<field>' 字段值重复!  " (caption "提示信息   "): the field's name, not its title.
QString message(const QString& field);
QString caption();

} // namespace DuplicateCheck
} // namespace kesto
