/*
 * Builds the pieces that tie a level grid to the row above it: a SQL filter on the link field, the
 * grid columns to hide, and the starting values for a new or cited row. None of the functions
 * touches the database. Each takes the upper or source row as a map and returns text, column
 * indices or a map. Only condition consults the Dialect, and only for quoting identifiers and
 * literals.
 */
#include "core/relations/LevelLink.h"

#include "core/db/Dialect.h"

#include <QDate>
#include <QDateTime>

namespace kesto::LevelLink {

QString condition(const Dialect& d, const QString& linkField, const QVariant& value)
{
    // An invalid, null or empty-text value gives a condition that no row meets, so the grid shows
    // nothing rather than every row.
    if (!value.isValid() || value.isNull() || value.toString().isEmpty())
        return QStringLiteral("1 = 0");
    QString literal;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        literal = QString::number(value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits keep a double's full precision, so the literal does not
        // round the value.
        literal = QString::number(value.toDouble(), 'g', 17);
        break;
    case QMetaType::QDate:
        literal = d.dateLiteral(value.toDate());
        break;
    case QMetaType::QDateTime:
        literal = d.dateTimeLiteral(value.toDateTime());
        break;
    default:
        literal = d.stringLiteral(value.toString());
    }
    return d.ident(linkField) + QStringLiteral(" = ") + literal;
}

QList<int> hiddenColumns(const TableFields& fields, const QString& linkField, const QList<CopiedField>& copied,
                         bool entry)
{
    QList<int> out;
    // Negative indices and repeats are dropped, so a link or copied field missing from the table
    // hides nothing.
    const auto hide = [&](int column) {
        if (column >= 0 && !out.contains(column))
            out << column;
    };
    int lastAuto = -1;
    for (int i = 0; i < fields.count(); ++i)
        if (fields.typeNames.value(i) == QLatin1String("ftAutoInc")) {
            lastAuto = i;
            if (entry)
                hide(i);
        }
    hide(fields.indexOf(linkField));
    for (const CopiedField& c : copied)
        hide(fields.indexOf(c.detailField));
    if (!entry)
        hide(lastAuto >= 0 ? lastAuto : 0);
    std::sort(out.begin(), out.end());
    return out;
}

QVariantMap linkedValues(const QString& upperLinkField, const QString& linkField, const QList<CopiedField>& copied,
                         const QVariantMap& upperRow)
{
    QVariantMap out;
    if (!linkField.isEmpty())
        out.insert(linkField, upperRow.value(upperLinkField));
    for (const CopiedField& c : copied)
        if (!c.detailField.isEmpty())
            out.insert(c.detailField, upperRow.value(c.masterField));
    return out;
}

QVariantMap citedValues(const QList<MatchedField>& matches, const QVariantMap& sourceRow)
{
    QVariantMap out;
    for (const MatchedField& m : matches)
        if (!m.subjectField.isEmpty() && sourceRow.contains(m.objectField))
            out.insert(m.subjectField, sourceRow.value(m.objectField));
    return out;
}

} // namespace kesto::LevelLink
