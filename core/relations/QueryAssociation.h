#pragma once

#include <QString>
#include <optional>

namespace kesto {

class Database;

// The query association's level-2 grid: the rows of the associated table that match the
// condition stored in the main record's condition field.
namespace QueryAssociationView {

// The filter for the grid: the stored condition in parentheses, after it was found to be
// one fragment and to run (a count, read-only); nullopt for an empty condition, which
// shows no rows. The stored order text is checked likewise. Raises Error or DbError.
struct Filter {
    QString condition;
    QString order;
};
std::optional<Filter> filter(Database& db, const QString& table, const QString& condition,
                             const QString& order = {});

// The filter that shows no rows.
QString nothing();

} // namespace QueryAssociationView
} // namespace kesto
