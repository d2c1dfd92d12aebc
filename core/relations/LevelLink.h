#pragma once

#include "core/metadata/Relations.h"
#include "core/workspace/TableFields.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace kesto {

class Dialect;

// How a related level hangs from the level above it in the master-detail view.
namespace LevelLink {

// The grid's filter: the link field equals the upper row's value, written as a literal
// of its type (text quoted with quotes doubled, numbers as numbers, dates as ISO text);
// a NULL or empty value shows no rows.
QString condition(const Dialect& d, const QString& linkField, const QVariant& value);

// The columns a level grid hides. Entry system: automatic keys, the link field and the
// copied fields. Query system: the link field, the copied fields and the last automatic
// key (the first column when there is none).
QList<int> hiddenColumns(const TableFields& fields, const QString& linkField, const QList<CopiedField>& copied,
                         bool entry);

// The values a new row of the level starts with ("增加", "插入"): the link field takes
// the upper row's link value, and each copied field the upper row's field it names.
QVariantMap linkedValues(const QString& upperLinkField, const QString& linkField, const QList<CopiedField>& copied,
                         const QVariantMap& upperRow);

// Citation "选择": each subject field of `matches` takes the chosen source row's value
// of its object field. Matches naming no source field are skipped.
QVariantMap citedValues(const QList<MatchedField>& matches, const QVariantMap& sourceRow);

} // namespace LevelLink
} // namespace kesto
