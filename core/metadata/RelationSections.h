#pragma once

#include <QChar>
#include <QString>

namespace kesto {

// The two variants of the add/allay relation. One API serves both; the variant picks
// the Add… or the Allay… sections for every read, write and delete.
enum class AddAllayVariant { Add, Allay };

// Section names of the relation definitions: plain concatenation of system, table
// names and a fixed suffix, no separator. <system> is always the system chosen for the
// first (master, subject, total) table.
namespace RelationSections {

QString assoTable(const QString& system, const QString& master);
QString homologyField(const QString& system, const QString& detail);
QString orientationField(const QString& system, const QString& subject);
QString citationField(const QString& system, const QString& subject, const QString& object);
QString summationField(const QString& system, const QString& accumulated, const QString& total);
QString addField(const QString& system, const QString& subject);
QString addKeyField(const QString& system, const QString& subject);
QString addSameField(const QString& system, const QString& subject, const QString& object);
QString allayField(const QString& system, const QString& subject);
QString allayKeyField(const QString& system, const QString& subject);
QString allaySameField(const QString& system, const QString& subject, const QString& object);
// The only relation section without a system part.
QString queryAsso(const QString& condition);

// The add/allay sections of either variant.
QString relatedField(AddAllayVariant v, const QString& system, const QString& subject);
QString keyField(AddAllayVariant v, const QString& system, const QString& subject);
QString sameField(AddAllayVariant v, const QString& system, const QString& subject,
                  const QString& object);

} // namespace RelationSections

// Values that hold two names join them with ">" (link and key pairs) or "." (object
// table and object field).
inline constexpr QChar linkSeparator{u'>'};
inline constexpr QChar tableFieldSeparator{u'.'};

struct NamePair {
    QString first;
    QString second;
    bool operator==(const NamePair&) const = default;
};

QString joinNames(const QString& first, const QString& second, QChar separator);
// Split at the FIRST separator; a value without one is all `first`.
NamePair splitNames(const QString& value, QChar separator);

} // namespace kesto
