#pragma once

#include "core/metadata/Relations.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kesto {

class Dialect;

// The choices of "联合查询设置": tables in order (table k is joined as alias "a"+k) and
// the fields picked from them. Choosing a table appends it once a field was added since
// the last choice, and otherwise replaces the last table.
class JoinSelection {
public:
    void chooseTable(const QString& table);
    // A column of the last chosen table.
    void addField(const QString& column);
    void removeField(int index);
    void clearFields();

    const QStringList& tables() const { return tables_; }
    // "a1.姓名", ... in the order picked.
    QStringList fieldEntries() const;

    struct Field {
        int table = 0; // 1-based alias number
        QString column;
    };
    const QList<Field>& fields() const { return fields_; }

    // The association of the first table with another: X (of the first) > Y (of the
    // other), or nullopt when none is defined.
    using Association = std::function<std::optional<LinkFields>(const QString& other)>;
    // "SELECT a1.c,a2.d", "FROM t1 a1,t2 a2" and, with two tables or more, "WHERE
    // (a1.X=a2.Y) and ...", names spelled for the backend. Raises Error naming the table
    // when an association is missing; empty when no field was picked.
    QStringList statementLines(const Dialect& d, const Association& association) const;

private:
    QStringList tables_;
    QList<Field> fields_;
    bool newTable_ = true;
};

} // namespace kesto
