#pragma once

#include "reportdesigner/render/ReportData.h"
#include "reportdesigner/template/ReportTemplate.h"

#include <QVariant>
#include <optional>

namespace kesto::report {

// The SQL aggregate a Stat element's type names ("stSUM": "SUM"); empty for any other.
QString statFunction(const QString& statType);
bool numericKind(FieldKind kind);
// A statistic as printed: a count as it is, any other value in the "#.##" style (a
// server hands exact numerics back as text).
QString statText(const QVariant& value, bool count);

// The statistics of a band added up over rows already read, as the database gives them:
// a count counts the non-empty values of the element's own field, a statistic of a field
// that is not numeric (or that the rows lack) stays empty, and no rows count 0.
class RowStats {
public:
    struct Term {
        int element = -1;
        QString function; // as statFunction gives it
        int column = -1;  // in the rows; -1: the table lacks the field
        FieldKind kind = FieldKind::String;
    };
    // The Stat elements `elements` of `t` over the rows of `table` in `data`.
    RowStats(const ReportTemplate& t, const QList<int>& elements, ReportData& data, int table);

    // Whether every term can come out exactly as the database's: counts, and sums,
    // maxima and minima of whole numbers (an average or a sum of fractions depends on
    // the order and precision the database adds in).
    bool exact() const;
    // The values over `rows`. With `exactOnly`, nullopt where the rows hold what the
    // database might add up otherwise (a value that is not a whole number, a sum too
    // large for its fifteen digits).
    std::optional<StatValues> over(const QList<RowValues>& rows, bool exactOnly) const;

private:
    QList<Term> terms_;
};

} // namespace kesto::report
