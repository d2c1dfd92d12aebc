/*
 * Writes an import source's rows into one table inside a transaction. run validates the mapping
 * with check, then builds a Plan of field kinds, names, text binders and column widths. It then
 * picks the write path: a plain RowInserter, or, when the table has rules, a BulkInsert that may
 * lend its own inserter. Each row goes through writeCells when the source offers UTF-8 rows and an
 * inserter exists, else through writeValues. Both convert with ImportValues, enforce widths with
 * checkWidth and report a failing value through badValue.
 */
#include "core/importing/ImportWriter.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/importing/ImportValues.h"
#include "core/importing/RowInserter.h"
#include "core/importing/TextCells.h"
#include "core/importing/Utf8Row.h"
#include "core/relations/BulkRules.h"
#include "core/relations/Indexes.h"

#include <QDate>
#include <QSet>
#include <cstring>
#include <optional>

namespace kesto {
namespace {

const QString NothingWritten = QStringLiteral("没有导入任何记录。");

QString shownValue(const QVariant& v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("%1字节的内容").arg(v.toByteArray().size());
    QString text = v.toString();
    if (text.size() > 60)
        text = text.left(60) + QStringLiteral("…");
    return text;
}

// Characters in UTF-8 text: the bytes that do not continue a character.
qsizetype utf8Length(QByteArrayView text)
{
    qsizetype n = 0;
    // Counts bytes not of the form 10xxxxxx: "é" is 0xC3 0xA9, and only 0xC3 counts, giving 1.
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

QString tooLong(qsizetype length, int width)
{
    return QStringLiteral("有%1个字符，超过字段宽度%2").arg(length).arg(width);
}

bool hasRules(const LevelRules* rules)
{
    // Rules count only when they have hooks, formulas or an automatic number; an empty rule set
    // takes the plain path.
    return rules && (!rules->hooks->isEmpty() || !rules->formulas.isEmpty() || rules->autoNumber);
}

} // namespace

ImportWriter::ImportWriter(Database& db, QString table, TableFields fields)
    : db_(db), table_(std::move(table)), fields_(std::move(fields))
{
}

void ImportWriter::check(const ImportSource& source, const ImportMapping& mapping) const
{
    if (mapping.isEmpty())
        throw Error(QStringLiteral("没有设置对应字段！  "));
    // Checked before the index ranges, so a repeated target is reported even when an index is also
    // out of range.
    if (ImportMappings::duplicateTarget(mapping) >= 0)
        throw Error(QStringLiteral("此字段已被设置！  "));
    const QList<SourceColumn> columns = source.columns();
    for (const ColumnMapping& m : mapping) {
        // Indexes are 0-based here but shown 1-based: source 2 appears as column 3.
        if (m.source < 0 || m.source >= columns.size() || m.target < 0 || m.target >= fields_.count())
            throw Error(QStringLiteral("对应字段设置有误：源数据没有第%1列或表中没有第%2个字段").arg(m.source + 1).arg(m.target + 1));
        const QString why = ImportMappings::refusal(fields_, m.target, columns.at(m.source), source.isDatabaseFile());
        if (!why.isEmpty())
            throw Error(why);
    }
}

// What run() works with, decided once before the first row.
struct ImportWriter::Plan {
    ImportMapping mapping;
    QList<SourceColumn> columns;
    QList<FieldKind> kinds;
    QStringList targets;
    // One binder per mapped field, possibly empty; writeCells falls back to ImportValues when a
    // binder is empty or declines a cell.
    QList<TextCells::PlainBinder> binders;
    QList<int> widths; // the text column's width, 0 for none
    RowInserter* inserter = nullptr; // value by value
    BulkInsert* bulk = nullptr;       // with rules
    // Reused for every row by writeValues, one slot per mapping entry.
    QVariantList values;
    // Field names that BulkInsert reported as repeating stored values.
    QSet<QString> repeated;
};

void ImportWriter::badValue(const Plan& plan, int i, const QVariant& value, qint64 index, const QString& why) const
{
    const ColumnMapping& m = plan.mapping.at(i);
    // Always throws. The field is named by its alias when one exists, else by its stored name.
    throw Error(QStringLiteral("源数据第%1行“%2”列的值“%3”不能存入字段“%4”：%5。%6")
                    .arg(index)
                    .arg(plan.columns.at(m.source).name, shownValue(value),
                         fields_.aliases.value(m.target, plan.targets.at(i)), why, NothingWritten));
}

ImportResult ImportWriter::run(ImportSource& source, const ImportMapping& mapping, const ImportRange& range)
{
    check(source, mapping);
    Plan plan;
    plan.mapping = mapping;
    plan.columns = source.columns();
    for (const ColumnMapping& m : mapping) {
        // Parallel lists indexed like the mapping: entry i of kinds, targets, binders and widths
        // belongs to mapping entry i.
        plan.kinds << fieldKindFromName(fields_.typeNames.value(m.target)).value_or(FieldKind::String);
        plan.targets << fields_.names.at(m.target);
        plan.binders << TextCells::plainBinder(plan.kinds.last());
    }
    plan.values.resize(mapping.size());
    // Checked here for both backends: SQLite keeps any length, and PostgreSQL would say
    // so only at the end of COPY, naming none of the source row, column and value.
    const QList<ColumnInfo> stored = db_.columns(table_);
    for (const QString& target : std::as_const(plan.targets)) {
        int width = 0;
        // Matched ignoring case. A field with no stored column of that name keeps width 0, which
        // checkWidth treats as unlimited.
        for (const ColumnInfo& c : stored)
            if (c.name.compare(target, Qt::CaseInsensitive) == 0)
                width = c.size;
        plan.widths << width;
    }

    const bool withRules = hasRules(rules_);
    ImportResult result;
    if (withRules)
        result.madeIndexes = Indexes::ensureForRules(db_, *rules_);
    Transaction transaction(db_);
    // After the transaction, so it ends before the transaction rolls back.
    std::optional<RowInserter> inserter;
    std::optional<BulkInsert> bulk;
    if (withRules) {
        // The rows go in as a batch, and the rules run over it as a few set statements.
        plan.bulk = &bulk.emplace(db_, *rules_, plan.targets, QDate::currentDate());
        // When the batch does not need the values themselves, it lends its inserter, so rows can
        // still take the UTF-8 cell path.
        if (!bulk->needsValues())
            plan.inserter = &bulk->inserter();
    } else {
        plan.inserter = &inserter.emplace(db_, table_, plan.targets);
    }
    // Plain rows of a text file skip the QVariant per value.
    const bool cells = plan.inserter && source.offersUtf8Rows();

    QVariantList row;
    Utf8Row textRow;
    qint64 index = 0;
    // `index` counts every row read, including skipped and blank ones, so it is the source row
    // number shown in messages.
    while (cells ? source.nextUtf8(textRow) : source.next(row)) {
        ++index;
        // Progress is checked before the range test, so skipped rows report too: with every_ 1000
        // the callback runs at rows 1000, 2000 and so on.
        if (progress_ && index % every_ == 0 && !progress_(index)) {
            result.cancelled = true;
            result.rows = 0;
            return result; // the transaction rolls back
        }
        // Rows before `first` are read and dropped, since sources only read forward.
        if (index < range.first)
            continue;
        if (range.last >= 0 && index > range.last)
            break;
        if (cells ? writeCells(plan, textRow, index) : writeValues(plan, row, index))
            ++result.rows;
    }
    // A final call with the total lets the caller cancel even an import shorter than `every_`
    // rows.
    if (progress_ && !progress_(index)) {
        result.cancelled = true;
        result.rows = 0;
        return result;
    }
    // Errors from finishing the batch or the inserter are reworded to say that nothing was
    // written.
    try {
        if (plan.bulk) {
            plan.bulk->finish();
            for (const QString& f : plan.bulk->repeatedFields())
                plan.repeated.insert(f);
        } else if (plan.inserter) {
            plan.inserter->finish();
        }
    } catch (const Error& e) {
        throw Error(QStringLiteral("不能写入：%1。%2").arg(e.message(), NothingWritten));
    }
    transaction.commit();
    // Repeated fields are listed in the table's field order, whatever order BulkInsert reported
    // them in.
    for (const QString& f : fields_.names)
        if (plan.repeated.contains(f))
            result.repeatedFields << f;
    return result;
}

bool ImportWriter::writeValues(Plan& plan, const QVariantList& row, qint64 index)
{
    bool any = false;
    for (int i = 0; i < plan.mapping.size(); ++i) {
        // row.value gives a null QVariant for a missing column, so a short row reads as empty
        // there.
        const QVariant& v = row.value(plan.mapping.at(i).source);
        any = any || !v.isNull();
        try {
            plan.values[i] = ImportValues::storable(plan.kinds.at(i), v);
        } catch (const Error& e) {
            badValue(plan, i, v, index, e.message());
        }
        checkWidth(plan, i, plan.values.at(i), v, index);
    }
    // When every mapped value is null, nothing is inserted and the row is not counted; unmapped
    // columns do not matter.
    if (!any)
        return false; // a blank line or an empty sheet row is no record
    try {
        if (plan.bulk)
            plan.bulk->insert(plan.values);
        else
            plan.inserter->insert(plan.values);
    } catch (const Error& e) {
        throw Error(QStringLiteral("源数据第%1行不能写入：%2。%3").arg(index).arg(e.message(), NothingWritten));
    }
    return true;
}

void ImportWriter::checkWidth(const Plan& plan, int i, const QVariant& stored, const QVariant& value, qint64 index) const
{
    const int width = plan.widths.at(i);
    // Only text results are measured; NULL and results of other types pass unchecked.
    if (width <= 0 || stored.typeId() != QMetaType::QString)
        return;
    const QString text = stored.toString();
    // The UTF-16 length is an upper bound on the character count, so exact counting is needed only
    // past the width.
    if (text.size() <= width)
        return;
    qsizetype length = 0;
    // A surrogate pair counts once: a character outside the basic plane is two QChars but one
    // character.
    for (const QChar c : text)
        length += !c.isLowSurrogate();
    if (length > width)
        badValue(plan, i, value, index, tooLong(length, width));
}

bool ImportWriter::writeCells(Plan& plan, const Utf8Row& cells, qint64 index)
{
    bool any = false;
    // Blank rows are detected before any binding, so the inserter is never left with a half-set
    // row.
    for (const ColumnMapping& m : plan.mapping)
        any = any || !cells.isNull(m.source);
    if (!any)
        return false;
    RowInserter& out = *plan.inserter;
    for (int i = 0; i < plan.mapping.size(); ++i) {
        const int s = plan.mapping.at(i).source;
        if (cells.isNull(s)) {
            out.setNull(i);
            continue;
        }
        const QByteArrayView cell = cells.at(s);
        const int width = plan.widths.at(i);
        // The fast bind is tried only for cells that fit the width and contain no NUL byte. A byte
        // count within the width settles it without counting: 8 bytes into width 10 pass at once.
        const bool plainText = (width == 0 || cell.size() <= width || utf8Length(cell) <= width)
                               && !std::memchr(cell.data(), 0, size_t(cell.size()));
        // A binder may decline a cell by returning false; that cell then takes the general path.
        if (const TextCells::PlainBinder bind = plan.binders.at(i); plainText && bind && bind(cell, out, i))
            continue;
        // Any other form is judged as the same text from any other source.
        const QVariant v(QString::fromUtf8(cell));
        QVariant value;
        try {
            value = ImportValues::storable(plan.kinds.at(i), v);
        } catch (const Error& e) {
            badValue(plan, i, v, index, e.message());
        }
        checkWidth(plan, i, value, v, index);
        // Set only after conversion and the width check pass, since both throw on failure.
        out.setValue(i, value);
    }
    try {
        // The cells were bound one by one into the inserter, so the batch only needs to mark the
        // end of the row.
        if (plan.bulk)
            plan.bulk->endRow();
        else
            out.insertRow();
    } catch (const Error& e) {
        throw Error(QStringLiteral("源数据第%1行不能写入：%2。%3").arg(index).arg(e.message(), NothingWritten));
    }
    return true;
}

} // namespace kesto
