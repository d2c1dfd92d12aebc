#pragma once

#include "core/db/Dialect.h"

#include <QString>
#include <QStringList>

namespace kesto {

// "编号 ASC,日期 DESC" with each field name spelled for the database.
inline QString orderClause(const Dialect& d, const QString& sortText)
{
    QStringList parts;
    for (const QString& item : sortText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList words = item.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        QString field = d.ident(words.takeFirst());
        // Only a direction follows the name: the text comes from a settings file, and
        // anything else in it must not become part of the statement.
        for (const QString& w : words) {
            const QString direction = w.toUpper();
            if (direction == QLatin1String("ASC") || direction == QLatin1String("DESC"))
                field += QLatin1Char(' ') + direction;
        }
        parts.append(field);
    }
    return parts.join(QLatin1Char(','));
}

} // namespace kesto
