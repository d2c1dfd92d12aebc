/*
 * Reads the data a report template prints: the master rows through MasterRows, and for each detail
 * table its row counts, rows and statistics per master row. Detail tables linked by relations are
 * read one block of LinkBlockRows master rows at a time. Each block is one IN statement whose
 * results are grouped by linkKey and cached in the Detail until another block is asked for.
 * Unlinked detail tables are read whole for each master row. Field kinds are read once per table
 * into kinds_; they decide which columns exist and which statistics are computed.
 */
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

// Master rows are linked a block at a time: one statement for the rows (or counts, or
// statistics) of this many master rows. Well below the master rows kept behind the
// furthest one read, so reading a block ahead never makes the master rows start over.
constexpr int LinkBlockRows = 128;

// A link value as the database compares it: numbers by value, text without the blanks a
// fixed-width column pads it with.
QString linkKey(const QVariant& v)
{
    // Numbers become 17-digit general format, so an integer 5 and a double 5.0 both give "5". Text
    // loses only trailing blanks, so "AB  " matches "AB". Both sides of every link go through
    // here, so the grouping and the lookup agree.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 17);
    default: {
        QString text = v.toString();
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        return text;
    }
    }
}

} // namespace

QStringList reportTables(const ReportTemplate& t)
{
    // The master table comes first, then each detail table once. Duplicates are compared
    // case-sensitively here, while the queryable check below ignores case.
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
    // Access is checked for every table before any table is checked for existence.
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
        // A link needs both fields; without them the detail table counts as unlinked and prints
        // whole under every master row.
        if (const auto link = relations.linkFields(t.sysName, t.tableName, band.tableName)) {
            if (!link->masterField.isEmpty() && !link->detailField.isEmpty()) {
                d.masterField = link->masterField;
                d.detailField = link->detailField;
                linkFields.insert(d.masterField);
            }
        }
        const Dialect& dl = db.dialect();
        d.order = orderBy(orderClause(dl, ini.readString(QStringLiteral("OrderField"), d.name)));
        if (d.detailField.isEmpty()) {
            // Unlinked tables get their row and count statements prepared once and run again for
            // each master row.
            d.rows = db.prepare(QStringLiteral("SELECT ") + columnList(d.name, boundFields(d.name)) + QStringLiteral(" FROM ")
                                + dl.ident(d.name) + d.order);
            d.count = db.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + dl.ident(d.name));
        } else {
            // The link comes first, so the rows read for a block are sorted out by it.
            QStringList fields = boundFields(d.name);
            // The detail field goes first, so readBlock finds the link value in column 0;
            // removeAll keeps it from appearing twice.
            fields.removeAll(d.detailField);
            fields.prepend(d.detailField);
            d.fields = columnList(d.name, fields);
        }
        details_.push_back(std::move(d));
    }

    QStringList fields = boundFields(t.tableName);
    // Master link fields are added to the select so that nullLink and linkBlock can read them from
    // each master row.
    for (const QString& f : linkFields)
        if (!fields.contains(f))
            fields.append(f);
    const QString from = QStringLiteral(" FROM ") + db.dialect().ident(t.tableName)
        + (source.condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + source.condition);
    // The count statement shares the FROM and WHERE of the row statement but has no ORDER BY.
    master_ = std::make_unique<MasterRows>(db, QStringLiteral("SELECT ") + columnList(t.tableName, fields) + from
                                                   + orderBy(source.order),
                                           QStringLiteral("SELECT COUNT(*)") + from);
}

void ReportData::requireTable(const QString& table)
{
    if (table.trimmed().isEmpty())
        throw Error(QStringLiteral("the report template names no table"));
    if (!db_.tableExists(table))
        throw Error(QStringLiteral("the report's table %1 does not exist").arg(table));
}

// The fields the template's elements show from `table`.
QStringList ReportData::boundFields(const QString& table) const
{
    QStringList fields;
    for (const ReportElement& e : t_.elements) {
        // Text, PMemo and Pic elements read a field, except Pic elements whose source equals the
        // literal tested here.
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
    // Called for its side effect: it fills kinds_ for the table so the next line finds an entry.
    kindOf(table, {});
    const QHash<QString, FieldKind>& kinds = kinds_[table];
    fields.removeIf([&](const QString& f) { return !kinds.contains(f); });
    // "1" keeps the SELECT valid and still yields one row per table row.
    if (fields.isEmpty())
        return QStringLiteral("1"); // a row per table row, no column read
    QStringList quoted;
    for (const QString& f : fields)
        quoted.append(db_.dialect().ident(f));
    return quoted.join(QLatin1Char(','));
}

FieldKind ReportData::kindOf(const QString& table, const QString& field)
{
    // A table's columns are queried only on first use; a field the table lacks reports String.
    auto it = kinds_.find(table);
    if (it == kinds_.end()) {
        QHash<QString, FieldKind> kinds;
        for (const ColumnInfo& c : db_.columns(table))
            kinds.insert(c.name, c.kind);
        it = kinds_.insert(table, kinds);
    }
    return it->value(field, FieldKind::String);
}

bool ReportData::nullLink(const Detail& d, int row)
{
    return !d.detailField.isEmpty() && master_->at(row).isNull(d.masterField);
}

ReportData::LinkBlock ReportData::linkBlock(const Detail& d, int first)
{
    LinkBlock b;
    QSet<QString> seen;
    // The block stops at the last master row.
    const int end = std::min(masterCount(), first + LinkBlockRows);
    for (int row = first; row < end; ++row) {
        const QSqlRecord& r = master_->at(row);
        if (r.isNull(d.masterField)) {
            // A null key keeps keys aligned with the rows and marks a master row with no link
            // value.
            b.keys.append(QString());
            continue;
        }
        const QVariant v = r.value(d.masterField);
        const QString key = linkKey(v);
        b.keys.append(key);
        // Each distinct key is bound once, with the first value seen for it.
        if (!seen.contains(key)) {
            seen.insert(key);
            b.values.append(v);
        }
    }
    return b;
}

QString ReportData::inList(const Detail& d, int n) const
{
    QStringList marks(n, QStringLiteral("?"));
    return QStringLiteral(" WHERE ") + db_.dialect().ident(d.detailField) + QStringLiteral(" IN (")
        + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

void ReportData::countBlock(Detail& d, int first)
{
    const LinkBlock b = linkBlock(d, first);
    QHash<QString, int> counts;
    if (!b.values.isEmpty()) {
        const QString link = db_.dialect().ident(d.detailField);
        QSqlQuery q = db_.prepare(QStringLiteral("SELECT ") + link + QStringLiteral(", COUNT(*) FROM ")
                                  + db_.dialect().ident(d.name) + inList(d, int(b.values.size()))
                                  + QStringLiteral(" GROUP BY ") + link);
        for (const QVariant& v : b.values)
            q.addBindValue(v);
        Database::run(q);
        while (q.next())
            counts[linkKey(q.value(0))] += q.value(1).toInt();
    }
    for (int i = 0; i < b.keys.size(); ++i)
        d.counts[std::size_t(first + i)] = b.keys[i].isNull() ? 0 : counts.value(b.keys[i], 0);
}

void ReportData::readBlock(Detail& d, int first)
{
    d.blockRows.clear();
    // The block start is recorded even when there are no values to read, so a block whose links
    // are all null is not read again.
    d.rowsBlock = first;
    const LinkBlock b = linkBlock(d, first);
    if (b.values.isEmpty())
        return;
    QSqlQuery q = db_.prepare(QStringLiteral("SELECT ") + d.fields + QStringLiteral(" FROM ") + db_.dialect().ident(d.name)
                              + inList(d, int(b.values.size())) + d.order);
    for (const QVariant& v : b.values)
        q.addBindValue(v);
    Database::run(q);
    while (q.next())
        d.blockRows[linkKey(q.value(0))].append(q.record());
}

int ReportData::detailCount(int row, int table)
{
    Detail& d = details_[table];
    if (nullLink(d, row))
        return 0;
    // Sized on first use; -1 means not yet known.
    if (d.counts.empty())
        d.counts.assign(std::size_t(masterCount()), -1);
    int& n = d.counts[row];
    if (n < 0) {
        if (d.detailField.isEmpty()) {
            // Unlinked: the whole detail table is counted once for each master row asked, since
            // each row keeps its own slot.
            Database::run(d.count);
            n = d.count.next() ? d.count.value(0).toInt() : 0;
            d.count.finish();
        } else {
            // Row 300, for example, counts the block of rows 256 to 383.
            countBlock(d, row - row % LinkBlockRows);
        }
    }
    return n;
}

const QSqlRecord& ReportData::detailRow(int row, int table, int detailRow)
{
    static const QSqlRecord none;
    Detail& d = details_[table];
    if (!d.detailField.isEmpty()) {
        if (nullLink(d, row))
            return none;
        const int first = row - row % LinkBlockRows;
        if (d.rowsBlock != first) {
            readBlock(d, first);
            // blockRows was just rebuilt, so the old pointer is invalid; resetting rowsOf forces a
            // new lookup.
            d.rowsOf = -1;
        }
        if (d.rowsOf != row) {
            const auto it = d.blockRows.constFind(linkKey(master_->at(row).value(d.masterField)));
            d.rowsOf = row;
            // The pointer into blockRows stays valid until the next readBlock clears it.
            d.rowsOfRow = it != d.blockRows.constEnd() ? &*it : nullptr;
        }
        // A detail row past the end gets the static empty record.
        return d.rowsOfRow && detailRow < d.rowsOfRow->size() ? d.rowsOfRow->at(detailRow) : none;
    }
    if (d.cachedRow != row) {
        d.cache.clear();
        d.cachedRow = row;
        // Unlinked: the whole table is read again whenever the master row changes; calls for the
        // same row use the cache.
        Database::run(d.rows);
        while (d.rows.next())
            d.cache.append(d.rows.record());
        d.rows.finish();
    }
    return detailRow < d.cache.size() ? d.cache[detailRow] : none;
}

StatValues ReportData::masterStats(const QList<int>& elements)
{
    // Built once from every Stat element that has a band other than a detail footer, over the
    // master rows under the source condition. Later calls only pick values from it, and an element
    // not in it gets an empty value.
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
    // Unlinked: statistics over the whole detail table, computed again on every call.
    if (d.detailField.isEmpty())
        return stats(elements, d.name, {}, {});
    const StatTerms terms = statTerms(elements, d.name);
    // A master without detail rows gets the statistics of none: empty, a count of 0.
    StatValues none = terms.empty;
    for (int i : terms.asked)
        if (t_.elements[i].statType == QStringLiteral("stCOUNT"))
            none[i] = QStringLiteral("0");
    if (nullLink(d, row) || terms.terms.isEmpty())
        return none;
    const int first = row - row % LinkBlockRows;
    // The cache is keyed by block start and element list, so a different list in the same block
    // reads again.
    if (d.statsBlock != first || d.statsElements != elements) {
        d.blockStats.clear();
        d.statsBlock = first;
        d.statsElements = elements;
        const LinkBlock b = linkBlock(d, first);
        if (!b.values.isEmpty()) {
            const QString link = db_.dialect().ident(d.detailField);
            // The link column comes first, so statValues reads the statistic terms from column 1.
            QSqlQuery q = db_.prepare(QStringLiteral("SELECT ") + link + QLatin1Char(',') + terms.terms.join(QLatin1Char(','))
                                      + QStringLiteral(" FROM ") + db_.dialect().ident(d.name)
                                      + inList(d, int(b.values.size())) + QStringLiteral(" GROUP BY ") + link);
            for (const QVariant& v : b.values)
                q.addBindValue(v);
            Database::run(q);
            while (q.next())
                d.blockStats.insert(linkKey(q.value(0)), statValues(terms, q, 1));
        }
    }
    const auto it = d.blockStats.constFind(linkKey(master_->at(row).value(d.masterField)));
    // A master row with no detail rows gets none: empty values and counts of 0.
    return it != d.blockStats.constEnd() ? *it : none;
}

// The statistics of a band read by position. A count counts the element's own field; a
// statistic on a field that is not numeric stays empty.
ReportData::StatTerms ReportData::statTerms(const QList<int>& elements, const QString& table)
{
    // statType names map to SQL aggregates; any other type gets no term and stays empty.
    static const QHash<QString, QString> functions = {
        {QStringLiteral("stCOUNT"), QStringLiteral("COUNT")}, {QStringLiteral("stSUM"), QStringLiteral("SUM")},
        {QStringLiteral("stAVG"), QStringLiteral("AVG")},     {QStringLiteral("stMAX"), QStringLiteral("MAX")},
        {QStringLiteral("stMIN"), QStringLiteral("MIN")}};
    kindOf(table, {});
    StatTerms out;
    for (int i : elements) {
        const ReportElement& e = t_.elements[i];
        out.empty.insert(i, QString());
        const QString fn = functions.value(e.statType);
        // A field the table lacks, or a field that is not numeric, is skipped even for a count.
        if (fn.isEmpty() || !kinds_[table].contains(e.fieldName) || !numeric(kindOf(table, e.fieldName)))
            continue;
        out.terms.append(fn + QLatin1Char('(') + db_.dialect().ident(e.fieldName) + QLatin1Char(')'));
        // asked grows in step with terms, so asked[k] is the element whose value is in column k.
        out.asked.append(i);
    }
    return out;
}

StatValues ReportData::statValues(const StatTerms& terms, const QSqlQuery& q, int firstColumn) const
{
    StatValues values = terms.empty;
    for (int k = 0; k < terms.asked.size(); ++k) {
        const QVariant v = q.value(firstColumn + k);
        const int i = terms.asked[k];
        // A count keeps the query's text; the other statistics go through statText.
        values[i] = t_.elements[i].statType == QStringLiteral("stCOUNT") ? v.toString() : statText(v);
    }
    return values;
}

// One statement for all the band's statistics.
StatValues ReportData::stats(const QList<int>& elements, const QString& table, const QString& where,
                             const std::function<void(QSqlQuery&)>& bind)
{
    const StatTerms terms = statTerms(elements, table);
    if (terms.terms.isEmpty())
        return terms.empty;
    QSqlQuery q = db_.prepare(QStringLiteral("SELECT ") + terms.terms.join(QLatin1Char(',')) + QStringLiteral(" FROM ")
                              + db_.dialect().ident(table) + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    // When given, bind supplies values for placeholders in where before the statement runs.
    if (bind)
        bind(q);
    Database::run(q);
    // A statement that returns no row gives empty values.
    return q.next() ? statValues(terms, q, 0) : terms.empty;
}

} // namespace kesto::report
