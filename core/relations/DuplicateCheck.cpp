/*
 * Names the unique fields whose value a written row now shares with another stored row, and
 * supplies the prompt's text and caption.
 */
#include "core/relations/DuplicateCheck.h"

#include "core/db/Database.h"

namespace kesto::DuplicateCheck {

QStringList repeatedFields(Database& db, const QString& table, const QStringList& uniqueFields,
                           const QVariantMap& row)
{
    QStringList out;
    const Dialect& d = db.dialect();
    for (const QString& field : uniqueFields) {
        const auto it = row.constFind(field);
        if (it == row.cend() || it->isNull() || it->toString().isEmpty())
            continue;
        // Two rows are enough to know; the index on the field finds them.
        QSqlQuery q = db.prepare(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 WHERE %2 = ? LIMIT 2) AS found")
                                     .arg(d.ident(table), d.ident(field)));
        q.bindValue(0, *it);
        Database::run(q);
        // The written row counts itself, so only a count above one is a repeat: a value held by
        // five rows stops the subquery at 2 and is reported.
        if (q.next() && q.value(0).toInt() > 1)
            out << field;
    }
    return out;
}

QString message(const QString& field)
{
    return QLatin1Char('\'') + field + QStringLiteral("' 字段值重复!  ");
}

QString caption()
{
    return QStringLiteral("提示信息   ");
}

} // namespace kesto::DuplicateCheck
