/*
 * Reads a report's rows from a database for printing. The master rows come through MasterRows. A
 * detail table without a link is read and counted once for the whole report. A linked one is
 * handled a block of LinkBlockRows master rows at a time, with one statement that binds the
 * block's distinct link values in an IN list. Each Detail caches its results by linkKey, which
 * spells master and detail values alike; linkBlock is the shared step under counts, rows and
 * statistics. statTerms and statValues turn Stat elements into SQL aggregates and back into text,
 * and RowStats replaces SQL where its result is exact.
 */
#include "reportdesigner/render/SqlReportData.h"

#include "core/Error.h"
#include "core/config/ConfigFile.h"
#include "core/db/OrderClause.h"
#include "core/metadata/Relations.h"
#include "reportdesigner/render/RowStats.h"

#include <QSet>
#include <QSqlRecord>

namespace kesto::report {
namespace {

QString orderBy(const QString& order)
{
    // An empty order gives no clause, so callers append the result unconditionally.
    return order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order;
}

// Master rows are linked a block at a time: one statement for the rows (or counts, or
// statistics) of this many master rows. Well below the master rows kept behind the
// furthest one read, so reading a block ahead never makes the master rows start over.
constexpr int LinkBlockRows = 128;

// A link value as the database compares it: numbers by value (whole ones spelled as
// integers, whatever their type), text without the blanks a fixed-width column pads it
// with.
QString linkKey(const QVariant& v)
{
    // Below 2^53 in magnitude a double holds every integer exactly, so an integer and an equal
    // double key alike: 42 and 42.0 both give "42".
    constexpr qint64 exactWhole = qint64(1) << 53;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt: {
        const qint64 n = v.toLongLong();
        if (n > -exactWhole && n < exactWhole)
            return QString::number(n);
        // Past that range the integer is spelled as a double of the same value would be, so it
        // still matches a floating link on the other side.
        return QString::number(v.toDouble(), 'g', 17);
    }
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // The range test comes before the cast to qint64, keeping the cast in range; 7.5 fails the
        // equality and keys as "7.5".
        if (d > -double(exactWhole) && d < double(exactWhole) && d == double(qint64(d)))
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    default: {
        QString text = v.toString();
        // Only trailing blanks go: "A1    " keys as "A1", while a leading blank stays.
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        return text;
    }
    }
}

QHash<QString, int> positions(const QStringList& names)
{
    QHash<QString, int> out;
    for (int i = 0; i < names.size(); ++i)
        out.insert(names[i], i);
    return out;
}

RowValues valuesOf(const QSqlQuery& q, int columns)
{
    RowValues row;
    row.reserve(columns);
    for (int c = 0; c < columns; ++c)
        row.append(q.value(c));
    return row;
}

} // namespace

QStringList reportTables(const ReportTemplate& t)
{
    // The master table comes first when named; a table used by several detail bands is listed
    // once.
    QStringList out;
    if (!t.tableName.isEmpty())
        out.append(t.tableName);
    for (const ReportBand& b : t.detailTables)
        if (!b.tableName.isEmpty() && !out.contains(b.tableName))
            out.append(b.tableName);
    return out;
}

SqlReportData::SqlReportData(Database& db, const ReportTemplate& t, const ReportSource& source)
    : db_(db), t_(t), source_(source)
{
    // Checked before any table is looked up, ignoring case, so a table the user may not query is
    // refused first.
    if (source.queryable)
        for (const QString& table : reportTables(t))
            if (!source.queryable->contains(table, Qt::CaseInsensitive))
                throw Error(QStringLiteral("报表用到的表%1不在当前用户可查询的系统中，不能打印  ").arg(table));
    requireTable(t.tableName);
    // Both read the same ini: Relations supplies the master-detail links, ConfigFile each detail
    // table's OrderField.
    const Relations relations(source.dataIniPath);
    const ConfigFile ini(source.dataIniPath);
    QSet<QString> linkFields;
    const Dialect& dl = db.dialect();
    for (int k = 0; k < t.detailTables.size(); ++k) {
        const ReportBand& band = t.detailTables[k];
        requireTable(band.tableName);
        Detail d;
        d.name = band.tableName;
        if (const auto link = relations.linkFields(t.sysName, t.tableName, band.tableName)) {
            // A link missing either side is ignored, leaving the detail unlinked, so every master
            // row prints the whole table.
            if (!link->masterField.isEmpty() && !link->detailField.isEmpty()) {
                d.masterField = link->masterField;
                d.detailField = link->detailField;
                // Collected so the master query reads each link column even when no element shows
                // it.
                linkFields.insert(d.masterField);
            }
        }
        d.order = orderBy(orderClause(dl, ini.readString(QStringLiteral("OrderField"), d.name)));
        QStringList fields = boundFields(d.name);
        // The fields the footer's statistics add up are read too, so RowStats can work over the
        // printed rows.
        for (const QString& f : statFields(k))
            if (!fields.contains(f))
                fields.append(f);
        if (!d.detailField.isEmpty()) {
            // The link comes first, so the rows read for a block are sorted out by it.
            fields.removeAll(d.detailField);
            fields.prepend(d.detailField);
        }
        // selected drops fields the table lacks, so the positions count only columns actually
        // read.
        const QStringList columns = selected(d.name, fields);
        d.columns = positions(columns);
        // Unlinked tables get their statements prepared now. Linked ones keep only the column
        // list, because their WHERE depends on each block's number of values.
        if (d.detailField.isEmpty()) {
            d.rows = db.prepare(QStringLiteral("SELECT ") + columnList(columns) + QStringLiteral(" FROM ") + dl.ident(d.name)
                                + d.order);
            d.count = db.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + dl.ident(d.name));
        } else {
            d.fields = columnList(columns);
        }
        details_.push_back(std::move(d));
    }

    QStringList fields = boundFields(t.tableName);
    for (const QString& f : linkFields)
        if (!fields.contains(f))
            fields.append(f);
    const QStringList columns = selected(t.tableName, fields);
    masterColumns_ = positions(columns);
    // -1 when the master table lacks the link field; linkBlock then gives every row a null key.
    for (Detail& d : details_)
        d.masterColumn = masterColumns_.value(d.masterField, -1);
    const QString from = QStringLiteral(" FROM ") + dl.ident(t.tableName)
        + (source.condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + source.condition);
    // The row query and the COUNT share the same FROM and WHERE, so they agree on which rows there
    // are.
    master_ = std::make_unique<MasterRows>(db, QStringLiteral("SELECT ") + columnList(columns) + from + orderBy(source.order),
                                           QStringLiteral("SELECT COUNT(*)") + from);
}

void SqlReportData::requireTable(const QString& table)
{
    // A name of blanks only counts as no name.
    if (table.trimmed().isEmpty())
        throw Error(QStringLiteral("the report template names no table"));
    if (!db_.tableExists(table))
        throw Error(QStringLiteral("the report's table %1 does not exist").arg(table));
}

// The fields the template's elements show from `table`.
QStringList SqlReportData::boundFields(const QString& table) const
{
    QStringList fields;
    for (const ReportElement& e : t_.elements) {
        // A picture whose source is the file literal takes no column from the table.
        const bool bound = e.kind == ElementKind::Text || e.kind == ElementKind::PMemo
            || (e.kind == ElementKind::Pic && e.source != QStringLiteral("文件"));
        if (bound && e.tableName == table && !e.fieldName.isEmpty() && !fields.contains(e.fieldName))
            fields.append(e.fieldName);
    }
    return fields;
}

// The fields the statistics of detail table `table`'s footer add up.
QStringList SqlReportData::statFields(int table) const
{
    QStringList fields;
    const ReportBand& band = t_.detailTables[table];
    // No footer, or an endNo outside detailFooters, leaves nothing to add up.
    if (!band.hasFooter || band.endNo < 0 || band.endNo >= t_.detailFooters.size())
        return fields;
    const int footer = t_.detailFooters[band.endNo].id;
    for (const ReportElement& e : t_.elements)
        if (e.kind == ElementKind::Stat && e.bandId == footer && !e.fieldName.isEmpty() && !fields.contains(e.fieldName))
            fields.append(e.fieldName);
    return fields;
}

// Only the fields the table has; a field the table lacks prints empty.
QStringList SqlReportData::selected(const QString& table, QStringList fields)
{
    const QHash<QString, FieldKind>& known = kinds(table);
    fields.removeIf([&](const QString& f) { return !known.contains(f); });
    return fields;
}

QString SqlReportData::columnList(const QStringList& selected) const
{
    if (selected.isEmpty())
        return QStringLiteral("1"); // a row per table row, no column read
    QStringList quoted;
    for (const QString& f : selected)
        quoted.append(db_.dialect().ident(f));
    return quoted.join(QLatin1Char(','));
}

const QHash<QString, FieldKind>& SqlReportData::kinds(const QString& table)
{
    // Each table's column kinds are fetched once and kept in kinds_.
    auto it = kinds_.find(table);
    if (it == kinds_.end()) {
        QHash<QString, FieldKind> kinds;
        for (const ColumnInfo& c : db_.columns(table))
            kinds.insert(c.name, c.kind);
        it = kinds_.insert(table, kinds);
    }
    return *it;
}

int SqlReportData::column(int table, const QString& field) const
{
    // A negative table means the master; a field not read gives -1.
    return table < 0 ? masterColumns_.value(field, -1) : details_[table].columns.value(field, -1);
}

FieldKind SqlReportData::kindOf(int table, const QString& field)
{
    // An unknown field is treated as String, which numericKind rejects, so its statistics stay
    // empty.
    return kinds(table < 0 ? t_.tableName : details_[table].name).value(field, FieldKind::String);
}

const SqlReportData::LinkBlock& SqlReportData::linkBlock(Detail& d, int first)
{
    LinkBlock& b = d.link;
    // One block is kept per detail; asking for another one rebuilds it.
    if (b.first == first)
        return b;
    b = LinkBlock{first, {}, {}};
    QSet<QString> seen;
    // The last block may be short: with 300 master rows the block from 256 holds 44.
    const int end = std::min(masterCount(), first + LinkBlockRows);
    for (int row = first; row < end; ++row) {
        const RowValues& r = master_->at(row);
        // A missing link column or a NULL value gives a null key, which every caller reads as no
        // detail rows.
        if (d.masterColumn < 0 || d.masterColumn >= r.size() || r[d.masterColumn].isNull()) {
            b.keys.append(QString());
            continue;
        }
        const QVariant& v = r[d.masterColumn];
        const QString key = linkKey(v);
        b.keys.append(key);
        // values holds each distinct key's raw value once, so 128 rows sharing one link value bind
        // a single parameter.
        if (!seen.contains(key)) {
            seen.insert(key);
            b.values.append(v);
        }
    }
    return b;
}

const QString& SqlReportData::linkOf(Detail& d, int row)
{
    // Example: row 300 lies in the block from 256, at index 44.
    return linkBlock(d, row - row % LinkBlockRows).keys[row % LinkBlockRows];
}

QString SqlReportData::inList(const Detail& d, int n) const
{
    // One placeholder per distinct value, so the SQL text changes only with that count and
    // blockStatements_ can reuse the compiled statement.
    QStringList marks(n, QStringLiteral("?"));
    return QStringLiteral(" WHERE ") + db_.dialect().ident(d.detailField) + QStringLiteral(" IN (")
        + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

QSqlQuery& SqlReportData::runOverBlock(const QString& sql, const LinkBlock& b)
{
    // Values bind by position in the order of b.values, matching the placeholders inList wrote.
    QSqlQuery& q = blockStatements_.prepared(db_, sql);
    for (int i = 0; i < b.values.size(); ++i)
        q.bindValue(i, b.values[i]);
    Database::run(q);
    return q;
}

void SqlReportData::countBlock(Detail& d, int first)
{
    const LinkBlock& b = linkBlock(d, first);
    QHash<QString, int> counts;
    // When the block has no non-null link value no statement runs, and every row counts 0.
    if (!b.values.isEmpty()) {
        const QString link = db_.dialect().ident(d.detailField);
        QSqlQuery& q = runOverBlock(QStringLiteral("SELECT ") + link + QStringLiteral(", COUNT(*) FROM ")
                                        + db_.dialect().ident(d.name) + inList(d, int(b.values.size()))
                                        + QStringLiteral(" GROUP BY ") + link,
                                    b);
        while (q.next())
            counts[linkKey(q.value(0))] += q.value(1).toInt();
        // Releases the result before another statement runs on the connection.
        q.finish();
    }
    // Fills the counts of every row in the block at once, so later rows of the block need no
    // statement.
    for (int i = 0; i < b.keys.size(); ++i)
        d.counts[std::size_t(first + i)] = b.keys[i].isNull() ? 0 : counts.value(b.keys[i], 0);
}

void SqlReportData::readBlock(Detail& d, int first)
{
    // The old block's rows are dropped even if this block binds nothing, so they never answer for
    // it.
    d.blockRows.clear();
    d.rowsBlock = first;
    const LinkBlock& b = linkBlock(d, first);
    if (b.values.isEmpty())
        return;
    QSqlQuery& q = runOverBlock(QStringLiteral("SELECT ") + d.fields + QStringLiteral(" FROM ")
                                    + db_.dialect().ident(d.name) + inList(d, int(b.values.size())) + d.order,
                                b);
    const int columns = q.record().count();
    while (q.next()) {
        RowValues row = valuesOf(q, columns);
        // The link is column 0 because the constructor put it first in the field list.
        d.blockRows[linkKey(row.at(0))].append(std::move(row));
    }
    q.finish();
}

int SqlReportData::detailCount(int row, int table)
{
    Detail& d = details_[table];
    if (row < 0 || row >= masterCount())
        return 0;
    // Sized once to the master rows, each -1 until counted.
    if (d.counts.empty())
        d.counts.assign(std::size_t(masterCount()), -1);
    int& n = d.counts[std::size_t(row)];
    if (n < 0) {
        if (d.detailField.isEmpty()) {
            // Every master row prints the whole table: counted once.
            Database::run(d.count);
            const int all = d.count.next() ? d.count.value(0).toInt() : 0;
            d.count.finish();
            // The same total goes to every master row, so the count runs once per report.
            std::fill(d.counts.begin(), d.counts.end(), all);
        } else {
            countBlock(d, row - row % LinkBlockRows);
        }
    }
    return n;
}

const QList<RowValues>* SqlReportData::linkedRows(Detail& d, int row)
{
    // Moving to another block rereads its rows and forgets the remembered row, whose pointer
    // pointed into the old blockRows.
    const int first = row - row % LinkBlockRows;
    if (d.rowsBlock != first) {
        readBlock(d, first);
        d.rowsOf = -1;
    }
    if (d.rowsOf != row) {
        const QString& key = linkOf(d, row);
        // A null key has no rows: the end iterator, and so a null pointer.
        const auto it = key.isNull() ? d.blockRows.constEnd() : d.blockRows.constFind(key);
        d.rowsOf = row;
        // The pointer stays valid until readBlock clears blockRows for another block.
        d.rowsOfRow = it != d.blockRows.constEnd() ? &*it : nullptr;
    }
    return d.rowsOfRow;
}

const RowValues& SqlReportData::detailRow(int row, int table, int detailRow)
{
    // Shared empty row returned for any row out of range.
    static const RowValues none;
    Detail& d = details_[table];
    if (row < 0 || row >= masterCount())
        return none;
    if (!d.detailField.isEmpty()) {
        const QList<RowValues>* rows = linkedRows(d, row);
        return rows && detailRow < rows->size() ? rows->at(detailRow) : none;
    }
    // The same rows under every master row: read once.
    if (d.cachedRow < 0) {
        d.cachedRow = 0;
        Database::run(d.rows);
        const int columns = d.rows.record().count();
        while (d.rows.next())
            d.cache.append(valuesOf(d.rows, columns));
        d.rows.finish();
    }
    return detailRow < d.cache.size() ? d.cache[detailRow] : none;
}

StatValues SqlReportData::masterStats(const QList<int>& elements)
{
    // On the first call every Stat element outside detail footers is computed in one statement;
    // later calls only pick from it.
    if (!masterStats_) {
        QList<int> all;
        for (int i = 0; i < t_.elements.size(); ++i) {
            const ReportBand* band = t_.band(t_.elements[i].bandId);
            if (t_.elements[i].kind == ElementKind::Stat && band && band->kind != BandKind::DetailFooter)
                all.append(i);
        }
        // The window's condition applies, so the totals cover only the rows the report prints.
        masterStats_ = stats(all, t_.tableName, source_.condition);
    }
    StatValues v;
    for (int i : elements)
        v.insert(i, masterStats_->value(i));
    return v;
}

StatValues SqlReportData::detailStats(const QList<int>& elements, int row, int table)
{
    Detail& d = details_[table];
    if (d.detailField.isEmpty()) {
        // The whole table under every master row: the same statistics for each.
        if (!d.unlinkedStats || d.unlinkedStatsElements != elements) {
            d.unlinkedStats = stats(elements, d.name, {});
            d.unlinkedStatsElements = elements;
        }
        return *d.unlinkedStats;
    }
    const RowStats rowStats(t_, elements, *this, table);
    // Computed in the client only when every term is exact; a row out of range goes to blockStats,
    // which answers with the values of no rows.
    if (rowStats.exact() && row >= 0 && row < masterCount()) {
        const QList<RowValues>* rows = linkedRows(d, row);
        // A null pointer stands for no rows, giving counts of 0 and empty statistics; nullopt
        // falls through to SQL.
        if (auto values = rowStats.over(rows ? *rows : QList<RowValues>(), true))
            return *values;
    }
    return blockStats(d, elements, row);
}

// One statement for the statistics of a block of master rows.
StatValues SqlReportData::blockStats(Detail& d, const QList<int>& elements, int row)
{
    const StatTerms terms = statTerms(elements, d.name);
    // A master without detail rows gets the statistics of none: empty, a count of 0.
    StatValues none = terms.empty;
    for (int i : terms.asked)
        if (t_.elements[i].statType == QStringLiteral("stCOUNT"))
            none[i] = QStringLiteral("0");
    // A row out of range, a NULL link or no computable term gives the answer for no rows without a
    // statement.
    if (row < 0 || row >= masterCount() || linkOf(d, row).isNull() || terms.terms.isEmpty())
        return none;
    const int first = row - row % LinkBlockRows;
    // Cached for one block and one element list; a change in either reruns the grouped statement.
    if (d.statsBlock != first || d.statsElements != elements) {
        d.blockStats.clear();
        d.statsBlock = first;
        d.statsElements = elements;
        const LinkBlock& b = linkBlock(d, first);
        if (!b.values.isEmpty()) {
            const QString link = db_.dialect().ident(d.detailField);
            QSqlQuery& q = runOverBlock(QStringLiteral("SELECT ") + link + QLatin1Char(',')
                                            + terms.terms.join(QLatin1Char(',')) + QStringLiteral(" FROM ")
                                            + db_.dialect().ident(d.name) + inList(d, int(b.values.size()))
                                            + QStringLiteral(" GROUP BY ") + link,
                                        b);
            while (q.next())
                d.blockStats.insert(linkKey(q.value(0)), statValues(terms, q, 1));
            q.finish();
        }
    }
    const auto it = d.blockStats.constFind(linkOf(d, row));
    // A link value without detail rows has no group in the result and gets the values of no rows.
    return it != d.blockStats.constEnd() ? *it : none;
}

// The statistics of a band read by position. A count counts the element's own field; a
// statistic on a field that is not numeric stays empty.
SqlReportData::StatTerms SqlReportData::statTerms(const QList<int>& elements, const QString& table)
{
    const QHash<QString, FieldKind>& known = kinds(table);
    StatTerms out;
    for (int i : elements) {
        const ReportElement& e = t_.elements[i];
        out.empty.insert(i, QString());
        const QString fn = statFunction(e.statType);
        // A skipped element keeps its empty entry but gets no term, so terms and asked stay
        // aligned by index.
        if (fn.isEmpty() || !known.contains(e.fieldName) || !numericKind(known.value(e.fieldName)))
            continue;
        out.terms.append(fn + QLatin1Char('(') + db_.dialect().ident(e.fieldName) + QLatin1Char(')'));
        out.asked.append(i);
    }
    return out;
}

StatValues SqlReportData::statValues(const StatTerms& terms, const QSqlQuery& q, int firstColumn) const
{
    StatValues values = terms.empty;
    for (int k = 0; k < terms.asked.size(); ++k) {
        const int i = terms.asked[k];
        // Column firstColumn + k holds the aggregate of terms.terms[k]; a COUNT is printed as it
        // is, any other value goes through hashDotHash.
        values[i] = statText(q.value(firstColumn + k), t_.elements[i].statType == QStringLiteral("stCOUNT"));
    }
    return values;
}

// One statement for all the band's statistics.
StatValues SqlReportData::stats(const QList<int>& elements, const QString& table, const QString& where)
{
    const StatTerms terms = statTerms(elements, table);
    // With nothing computable no statement runs.
    if (terms.terms.isEmpty())
        return terms.empty;
    QSqlQuery q = db_.prepare(QStringLiteral("SELECT ") + terms.terms.join(QLatin1Char(',')) + QStringLiteral(" FROM ")
                              + db_.dialect().ident(table) + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    Database::run(q);
    // An aggregate without GROUP BY returns one row; if none arrives every value stays empty.
    return q.next() ? statValues(terms, q, 0) : terms.empty;
}

} // namespace kesto::report
