#pragma once

#include "core/query/QueryCondition.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kesto {

class Dialect;

// The statement logic of the query dialogs, apart from their windows.
namespace QueryForms {

// One row of the general query: a chosen field (or none) and the typed value.
struct GeneralRow {
    std::optional<QueryCondition::Field> field;
    QString value;
};
// The rows with a field and a value, in order, each "C = v" ("C like '%v%'" for text
// when `fuzzy`), joined with " and ". Raises QueryCondition::ValueError.
QString generalCondition(const Dialect& d, const QList<GeneralRow>& rows, bool fuzzy);

// The conditions of the advanced query, in the order added. Each piece after the first
// begins with its connector ("and"/"or"); removing the first drops the connector of
// the new first one, from its piece and its line, so the text never begins with one.
class ConditionList {
public:
    // `connector` is "and" or "or", ignored for the first piece; `line` is what the
    // list shows without the connector's caption, `connectorCaption` its caption.
    void add(const QString& connector, const QString& connectorCaption, const QString& piece, const QString& line);
    void remove(int index);
    void clear();
    int size() const { return int(pieces_.size()); }
    bool isEmpty() const { return pieces_.isEmpty(); }
    QStringList lines() const;
    // The pieces joined with one blank.
    QString text() const;

private:
    struct Piece {
        QString connector, connectorCaption, condition, line;
    };
    QList<Piece> pieces_;
};

// The rows of the sort dialogs: a row may be set only when the one above is, and a
// field only once. check() gives the message that refuses a choice, empty when it is
// allowed; `chosen` holds each row's field position (-1 unset).
QString checkSortChoice(const QList<int>& chosen, int row, int field);

} // namespace QueryForms
} // namespace kesto
