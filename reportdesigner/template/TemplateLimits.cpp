#include "reportdesigner/template/TemplateLimits.h"

#include "core/Error.h"
#include "reportdesigner/template/TemplateFile.h"

#include <QFileInfo>
#include <algorithm>

namespace kesto::report {
namespace {

// Each size with where the file keeps it; margins leave at least one pixel between them.
template <typename Visit>
void eachSize(ReportTemplate& t, Visit visit)
{
    PageSetup& p = t.page;
    auto page = [&](const char* key, int& value, int low, int high) {
        visit(PageSetupSection, QString::fromLatin1(key), value, low, high);
    };
    page("PageWidth", p.width, 1, MaxPageLength);
    page("PageHeight", p.height, 1, MaxPageLength);
    // What a side leaves after the other margin, without overflow on damaged values.
    auto room = [](int side, int used) { return int(std::clamp<qint64>(qint64(side) - used - 1, 0, MaxPageLength)); };
    page("LeftMargins", p.leftMargin, 0, room(p.width, 0));
    page("RightMargins", p.rightMargin, 0, room(p.width, std::max(0, p.leftMargin)));
    page("TopMargins", p.topMargin, 0, room(p.height, 0));
    page("BottomMargins", p.bottomMargin, 0, room(p.height, std::max(0, p.topMargin)));
    // An absent band prints nothing, whatever its section holds.
    for (ReportBand& b : t.fixed)
        if (b.present)
            visit(b.name, QString::fromLatin1(fixedBandInfo(b.kind).heightKey), b.height, 0, MaxPageLength);
    for (QList<ReportBand>* list : {&t.detailTables, &t.detailHeaders, &t.detailFooters, &t.groupHeaders, &t.groupFooters})
        for (qsizetype i = 0; i < list->size(); ++i) {
            ReportBand& b = (*list)[i];
            if (b.present)
                visit(ReportTemplate::variableBandName(b.kind, int(i + 1)), sizeKeyStem(b.kind) + QLatin1Char('H'),
                      b.height, 0, MaxPageLength);
        }
}

} // namespace

QString OutOfRange::text() const
{
    return QStringLiteral("[%1] %2=%3 is out of range (%4 to %5)").arg(section, key).arg(value).arg(low).arg(high);
}

QList<OutOfRange> outOfRangeKeys(const ReportTemplate& t)
{
    ReportTemplate copy = t;
    QList<OutOfRange> out;
    eachSize(copy, [&](const QString& section, const QString& key, int& value, int low, int high) {
        if (value < low || value > high)
            out.append({section, key, value, low, high});
    });
    return out;
}

QList<OutOfRange> clampToRange(ReportTemplate& t)
{
    // In order, so a margin is judged against the page side already brought into range.
    QList<OutOfRange> out;
    eachSize(t, [&](const QString& section, const QString& key, int& value, int low, int high) {
        if (value < low || value > high) {
            out.append({section, key, value, low, high});
            value = out.last().clamped();
        }
    });
    return out;
}

void requirePrintable(const ReportTemplate& t)
{
    const QList<OutOfRange> bad = outOfRangeKeys(t);
    if (!bad.isEmpty())
        throw Error(QStringLiteral("the report cannot be printed: ") + bad.first().text());
}

ReportTemplate readPrintTemplate(const QString& path)
{
    ReportTemplate t = readTemplateFile(path, ReadPurpose::Print);
    // Every report names its table; a file without one is not a template at all.
    if (t.tableName.trimmed().isEmpty())
        throw Error(QStringLiteral("%1 is not a report template (it names no table in [ReportSetup])")
                        .arg(QFileInfo(path).fileName()));
    requirePrintable(t);
    return t;
}

} // namespace kesto::report
