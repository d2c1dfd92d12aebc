/*
 * Builds the branches of the classification tree from a table's fields, and the filter clause for
 * a clicked leaf.
 */
#include "core/workspace/Navigator.h"

#include "core/db/Dialect.h"
#include "core/workspace/TableFields.h"

#include <QRegularExpression>

namespace kesto {

QList<NavigatorBranch> navigatorBranches(const TableFields& fields)
{
    QList<NavigatorBranch> out;
    for (int i = 0; i < fields.count(); ++i) {
        const QString code = fields.styleCodes.value(i);
        // Only style codes "2" and "3" make branches; a field without a code reads as empty and is
        // skipped.
        if (code != QLatin1String("2") && code != QLatin1String("3"))
            continue;
        NavigatorBranch b{fields.names[i], fields.aliases[i], {}};
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
        // Any line ending splits choices, and empty lines are dropped, so a trailing newline adds
        // no leaf.
        for (const QString& line : fields.choices.value(i).split(lineBreak))
            if (!line.isEmpty())
                b.values.append(line);
        out.append(b);
    }
    return out;
}

QString navigatorFilter(const Dialect& dialect, const QString& field, const QString& value)
{
    return dialect.ident(field) + QStringLiteral(" =") + dialect.stringLiteral(value);
}

} // namespace kesto
