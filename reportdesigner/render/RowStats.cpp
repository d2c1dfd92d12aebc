/*
 * Computes a band's statistics in the client from rows already read, so that they match what the
 * database's aggregate would return. statFunction maps a Stat element's type to an SQL aggregate.
 * RowStats keeps one Term per element: its function, its column in the rows and its field kind,
 * all taken from ReportData. exact() tells from the terms alone whether a result can match the
 * server's. over() adds up a row list, and with exactOnly it returns nullopt as soon as a value
 * could make the result differ.
 */
#include "reportdesigner/render/RowStats.h"

#include "core/grid/DisplayText.h"

#include <algorithm>
#include <cmath>

namespace kesto::report {
namespace {

// Only the three integer types count as whole; ULongLong, floating and text values do not, so with
// exactOnly they end the computation.
bool wholeNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return true;
    default:
        return false;
    }
}

// Past this a sum printed in "#.##" from its fifteen significant digits is no longer the
// exact number a server hands back as text.
constexpr double ExactLimit = 1e15;

} // namespace

QString statFunction(const QString& statType)
{
    // Built on the first call; a type not in the table gives an empty string, which callers read
    // as no statistic.
    static const QHash<QString, QString> functions = {
        {QStringLiteral("stCOUNT"), QStringLiteral("COUNT")}, {QStringLiteral("stSUM"), QStringLiteral("SUM")},
        {QStringLiteral("stAVG"), QStringLiteral("AVG")},     {QStringLiteral("stMAX"), QStringLiteral("MAX")},
        {QStringLiteral("stMIN"), QStringLiteral("MIN")}};
    return functions.value(statType);
}

bool numericKind(FieldKind k)
{
    return k == FieldKind::Integer || k == FieldKind::AutoInc || k == FieldKind::Float || k == FieldKind::Currency
        || k == FieldKind::BCD;
}

QString statText(const QVariant& v, bool count)
{
    if (v.isNull())
        return {};
    if (count)
        return v.toString();
    if (v.typeId() == QMetaType::QString)
        return hashDotHash(v.toString());
    return hashDotHash(v.toDouble());
}

RowStats::RowStats(const ReportTemplate& t, const QList<int>& elements, ReportData& data, int table)
{
    for (int i : elements) {
        const ReportElement& e = t.elements[i];
        terms_.append({i, statFunction(e.statType), data.column(table, e.fieldName), data.kindOf(table, e.fieldName)});
    }
}

bool RowStats::exact() const
{
    // Decided before any row is read. A term with no column, a non-numeric kind or no function
    // prints empty or a count, so it passes. An Integer or AutoInc field passes for SUM, MAX and
    // MIN, but not for AVG.
    return std::all_of(terms_.begin(), terms_.end(), [](const Term& t) {
        const bool whole = t.kind == FieldKind::Integer || t.kind == FieldKind::AutoInc;
        return t.column < 0 || !numericKind(t.kind) || t.function.isEmpty() || t.function == QLatin1String("COUNT")
            || (whole && t.function != QLatin1String("AVG"));
    });
}

std::optional<StatValues> RowStats::over(const QList<RowValues>& rows, bool exactOnly) const
{
    StatValues out;
    for (const Term& t : terms_) {
        QString& text = out[t.element];
        if (t.column < 0 || t.function.isEmpty() || !numericKind(t.kind))
            continue;
        const bool counting = t.function == QLatin1String("COUNT");
        // whole adds the integers exactly in 64 bits beside the double sum, so a SUM of integers
        // is not rounded. If it overflows, allWhole goes false and the double sum is used.
        qint64 count = 0, whole = 0;
        double sum = 0, max = 0, min = 0;
        bool allWhole = true;
        for (const RowValues& row : rows) {
            const QVariant& v = row.at(t.column);
            if (v.isNull())
                continue;
            ++count;
            if (counting)
                continue;
            const bool isWhole = wholeNumber(v);
            if (exactOnly && !isWhole)
                return std::nullopt;
            allWhole = allWhole && isWhole;
            const double d = v.toDouble();
            if (exactOnly && std::fabs(d) >= ExactLimit)
                return std::nullopt;
            if (isWhole && __builtin_add_overflow(whole, v.toLongLong(), &whole))
                allWhole = false;
            // The first non-null value seeds max and min, so a column of -5 and -2 gives a MAX of
            // -2 rather than the initial 0.
            max = count == 1 ? d : std::max(max, d);
            min = count == 1 ? d : std::min(min, d);
            sum += d;
        }
        if (counting) {
            text = QString::number(count);
            continue;
        }
        if (count == 0)
            continue; // the database's NULL
        // Example: the integers 3, 4 and 8 give SUM 15 from whole, AVG 5 from 15/3, MAX 8 and MIN
        // 3.
        double value = sum;
        if (t.function == QLatin1String("SUM") && allWhole)
            value = double(whole);
        else if (t.function == QLatin1String("AVG"))
            value = sum / double(count);
        else if (t.function == QLatin1String("MAX"))
            value = max;
        else if (t.function == QLatin1String("MIN"))
            value = min;
        // The result is checked as well, since values each under the limit can add up past it.
        if (exactOnly && std::fabs(value) >= ExactLimit)
            return std::nullopt;
        text = statText(value, false);
    }
    return out;
}

} // namespace kesto::report
