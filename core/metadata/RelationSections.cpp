/*
 * Builds the configuration section names of every relation kind by appending a fixed suffix to the
 * system and table names. It also joins and splits the two-name values stored in those sections.
 * The variant helpers choose between the Add and Allay builders, so callers serve both variants
 * through one path.
 */
#include "core/metadata/RelationSections.h"

namespace kesto {
namespace RelationSections {

QString assoTable(const QString& system, const QString& master)
{
    // Example: system Sales and master Order give section SalesOrderAssoTable, whose keys are the
    // detail tables.
    return system + master + QLatin1String("AssoTable");
}

QString homologyField(const QString& system, const QString& detail)
{
    return system + detail + QLatin1String("HomologyField");
}

QString orientationField(const QString& system, const QString& subject)
{
    return system + subject + QLatin1String("OrientationField");
}

QString citationField(const QString& system, const QString& subject, const QString& object)
{
    return system + subject + object + QLatin1String("CitationField");
}

QString summationField(const QString& system, const QString& accumulated, const QString& total)
{
    // The accumulated table comes before the total table in the section name, although the
    // summation commands take the total table first.
    return system + accumulated + total + QLatin1String("SummationField");
}

QString addField(const QString& system, const QString& subject)
{
    return system + subject + QLatin1String("AddField");
}

QString addKeyField(const QString& system, const QString& subject)
{
    return system + subject + QLatin1String("AddKeyField");
}

QString addSameField(const QString& system, const QString& subject, const QString& object)
{
    return system + subject + object + QLatin1String("AddSameField");
}

QString allayField(const QString& system, const QString& subject)
{
    return system + subject + QLatin1String("AllayField");
}

QString allayKeyField(const QString& system, const QString& subject)
{
    return system + subject + QLatin1String("AllayKeyField");
}

QString allaySameField(const QString& system, const QString& subject, const QString& object)
{
    return system + subject + object + QLatin1String("AllaySameField");
}

QString queryAsso(const QString& condition)
{
    // Keyed by the condition table alone, so one section holds that table's query associations
    // whatever system is chosen.
    return condition + QLatin1String("QueryAsso");
}

QString relatedField(AddAllayVariant v, const QString& system, const QString& subject)
{
    return v == AddAllayVariant::Add ? addField(system, subject) : allayField(system, subject);
}

QString keyField(AddAllayVariant v, const QString& system, const QString& subject)
{
    return v == AddAllayVariant::Add ? addKeyField(system, subject) : allayKeyField(system, subject);
}

QString sameField(AddAllayVariant v, const QString& system, const QString& subject,
                  const QString& object)
{
    return v == AddAllayVariant::Add ? addSameField(system, subject, object)
                                     : allaySameField(system, subject, object);
}

} // namespace RelationSections

QString joinNames(const QString& first, const QString& second, QChar separator)
{
    return first + separator + second;
}

NamePair splitNames(const QString& value, QChar separator)
{
    // Only the first separator counts: "a.b.c" split at "." gives a and b.c. Without a separator
    // the whole value is first and second is empty, so an empty value gives two empty names.
    const qsizetype at = value.indexOf(separator);
    if (at < 0)
        return {value, {}};
    return {value.left(at), value.mid(at + 1)};
}

} // namespace kesto
