#include "reportdesigner/render/ReportData.h"

#include "core/Error.h"
#include "core/config/ConfigFile.h"
#include "core/db/OrderClause.h"
#include "core/grid/DisplayText.h"
#include "core/metadata/Relations.h"

#include <QSet>

namespace kesto::report {
namespace {

bool numeric(FieldKind k)
{
    return k == FieldKind::Integer || k == FieldKind::AutoInc || k == FieldKind::Float
        || k == FieldKind::Currency || k == FieldKind::BCD;
}

QString statText(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QString)
        return hashDotHash(v.toString()); // exact numerics come as text from the server
    return hashDotHash(v.toDouble());
}

QString orderBy(const QString& order)
{
    return order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order;
}

} // namespace

QStringList reportTables(const ReportTemplate& t)
{
    QStringList out;
    if (!t.tableName.isEmpty())
        out.append(t.tableName);
    for (const ReportBand& b : t.detailTables)
        if (!b.tableName.isEmpty() && !out.contains(b.tableName))
            out.append(b.tableName);
    return out;
}

ReportData::ReportData(Database& db, const ReportTemplate& t, const ReportSource& source)
    : db_(db), t_(t), source_(source)
{
    if (source.queryable)
        for (const QString& table : reportTables(t))
            if (!source.queryable->contains(table, Qt::CaseInsensitive))
                throw Error(QStringLiteral("报表用到的表%1不在当前用户可查询的系统中，不能打印  ").arg(table));
    requireTable(t.tableName);
    const Relations relations(source.dataIniPath);
    const ConfigFile ini(source.dataIniPath);
    QSet<QString> linkFields;
    for (const ReportBand& band : t.detailTables) {
        requireTable(band.tableName);
        Detail d;
        d.name = band.tableName;
        if (const auto link = relations.linkFields(t.sysName, t.tableName, band.tableName)) {
            if (!link->masterField.isEmpty() && !link->detailField.isEmpty()) {
                d.masterField = link->masterField;
                d.detailField = link->detailField;
                linkFields.insert(d.masterField);
            }
        }
        const Dialect& dl = db.dialect();
        const QString where = d.detailField.isEmpty()
            ? QString()
            : QStringLiteral(" WHERE ") + dl.ident(d.detailField) + QStringLiteral(" = ?");
        const QString order = orderClause(dl, ini.readString(QStringLiteral("OrderField"), d.name));
        d.rows = db.prepare(QStringLiteral("SELECT ") + columnList(d.name, boundFields(d.name)) + QStringLiteral(" FROM ")
                            + dl.ident(d.name) + where + orderBy(order));
        d.count = db.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + dl.ident(d.name) + where);
        details_.push_back(std::move(d));
    }

    QStringList fields = boundFields(t.tableName);
    for (const QString& f : linkFields)
        if (!fields.contains(f))
            fields.append(f);
    const QString from = QStringLiteral(" FROM ") + db.dialect().ident(t.tableName)
        + (source.condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + source.condition);
    master_ = std::make_unique<MasterRows>(db, QStringLiteral("SELECT ") + columnList(t.tableName, fields) + from
                                                   + orderBy(source.order),
                                           QStringLiteral("SELECT COUNT(*)") + from);
}

void ReportData::requireTable(const QString& table)
{
    if (table.isEmpty() || !db_.tableExists(table))
        throw Error(QStringLiteral("the report's table %1 does not exist").arg(table));
}

// The fields the template's elements show from `table`.
QStringList ReportData::boundFields(const QString& table) const
{
    QStringList fields;
    for (const ReportElement& e : t_.elements) {
        const bool bound = e.kind == ElementKind::Text || e.kind == ElementKind::PMemo
            || (e.kind == ElementKind::Pic && e.source != QStringLiteral("文件"));
        if (bound && e.tableName == table && !e.fieldName.isEmpty() && !fields.contains(e.fieldName))
            fields.append(e.fieldName);
    }
    return fields;
}

// Only the fields the table has, quoted; a field the table lacks prints empty.
QString ReportData::columnList(const QString& table, QStringList fields)
{
    kindOf(table, {});
    const QHash<QString, FieldKind>& kinds = kinds_[table];
    fields.removeIf([&](const QString& f) { return !kinds.contains(f); });
    if (fields.isEmpty())
        return QStringLiteral("1"); // a row per table row, no column read
    QStringList quoted;
    for (const QString& f : fields)
        quoted.append(db_.dialect().ident(f));
    return quoted.join(QLatin1Char(','));
}

FieldKind ReportData::kindOf(const QString& table, const QString& field)
{
    auto it = kinds_.find(table);
    if (it == kinds_.end()) {
        QHash<QString, FieldKind> kinds;
        for (const ColumnInfo& c : db_.columns(table))
            kinds.insert(c.name, c.kind);
        it = kinds_.insert(table, kinds);
    }
    return it->value(field, FieldKind::String);
}

void ReportData::bindLink(QSqlQuery& q, const Detail& d, int row)
{
    if (!d.detailField.isEmpty())
        q.addBindValue(master_->at(row).value(d.masterField));
}

bool ReportData::nullLink(const Detail& d, int row)
{
    return !d.detailField.isEmpty() && master_->at(row).isNull(d.masterField);
}

int ReportData::detailCount(int row, int table)
{
    Detail& d = details_[table];
    if (nullLink(d, row))
        return 0;
    if (d.counts.empty())
        d.counts.assign(std::size_t(masterCount()), -1);
    int& n = d.counts[row];
    if (n < 0) {
        bindLink(d.count, d, row);
        Database::run(d.count);
        n = d.count.next() ? d.count.value(0).toInt() : 0;
        d.count.finish();
    }
    return n;
}

const QSqlRecord& ReportData::detailRow(int row, int table, int detailRow)
{
    Detail& d = details_[table];
    if (d.cachedRow != row) {
        d.cache.clear();
        d.cachedRow = row;
        if (!nullLink(d, row)) {
            bindLink(d.rows, d, row);
            Database::run(d.rows);
            while (d.rows.next())
                d.cache.append(d.rows.record());
            d.rows.finish();
        }
    }
    static const QSqlRecord none;
    return detailRow < d.cache.size() ? d.cache[detailRow] : none;
}

StatValues ReportData::masterStats(const QList<int>& elements)
{
    if (!masterStats_) {
        QList<int> all;
        for (int i = 0; i < t_.elements.size(); ++i) {
            const ReportBand* band = t_.band(t_.elements[i].bandId);
            if (t_.elements[i].kind == ElementKind::Stat && band && band->kind != BandKind::DetailFooter)
                all.append(i);
        }
        masterStats_ = stats(all, t_.tableName, source_.condition, {});
    }
    StatValues v;
    for (int i : elements)
        v.insert(i, masterStats_->value(i));
    return v;
}

StatValues ReportData::detailStats(const QList<int>& elements, int row, int table)
{
    Detail& d = details_[table];
    if (nullLink(d, row))
        return stats(elements, d.name, QStringLiteral("1 = 0"), {});
    const QString where = d.detailField.isEmpty() ? QString() : db_.dialect().ident(d.detailField) + QStringLiteral(" = ?");
    return stats(elements, d.name, where, [&](QSqlQuery& q) { bindLink(q, d, row); });
}

// One statement for all the band's statistics, read by position. A count counts the
// element's own field; a statistic on a field that is not numeric stays empty.
StatValues ReportData::stats(const QList<int>& elements, const QString& table, const QString& where,
                             const std::function<void(QSqlQuery&)>& bind)
{
    static const QHash<QString, QString> functions = {
        {QStringLiteral("stCOUNT"), QStringLiteral("COUNT")}, {QStringLiteral("stSUM"), QStringLiteral("SUM")},
        {QStringLiteral("stAVG"), QStringLiteral("AVG")},     {QStringLiteral("stMAX"), QStringLiteral("MAX")},
        {QStringLiteral("stMIN"), QStringLiteral("MIN")}};
    kindOf(table, {});
    StatValues values;
    QStringList terms;
    QList<int> asked;
    for (int i : elements) {
        const ReportElement& e = t_.elements[i];
        values.insert(i, QString());
        const QString fn = functions.value(e.statType);
        if (fn.isEmpty() || !kinds_[table].contains(e.fieldName) || !numeric(kindOf(table, e.fieldName)))
            continue;
        terms.append(fn + QLatin1Char('(') + db_.dialect().ident(e.fieldName) + QLatin1Char(')'));
        asked.append(i);
    }
    if (terms.isEmpty())
        return values;
    QSqlQuery q = db_.prepare(QStringLiteral("SELECT ") + terms.join(QLatin1Char(',')) + QStringLiteral(" FROM ")
                              + db_.dialect().ident(table) + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    if (bind)
        bind(q);
    Database::run(q);
    if (q.next()) {
        for (int k = 0; k < asked.size(); ++k) {
            const QVariant v = q.value(k);
            values[asked[k]] = t_.elements[asked[k]].statType == QStringLiteral("stCOUNT") ? v.toString() : statText(v);
        }
    }
    return values;
}

} // namespace kesto::report
