/*
 * Builds condition texts for the dialogs that filter rows. A field's kind picks a type class, and
 * the class decides both which operators are offered and how a value is written. `comparison`
 * first checks that the operator is offered for the class. It then gives an emptiness test, an
 * escaped contains-match, or an operator with a literal. `range` builds two literals. `literal`
 * quotes text, normalises dates through FieldValues, lets numbers through only when they match a
 * plain-number pattern, and refuses pictures and files.
 */
#include "core/query/QueryCondition.h"

#include "core/db/Dialect.h"
#include "core/editing/FieldValues.h"

#include <QRegularExpression>

namespace kesto::QueryCondition {
namespace {

QString sqlOperator(Op op)
{
    switch (op) {
    case Op::Equal: return QStringLiteral("=");
    case Op::NotEqual: return QStringLiteral("<>");
    case Op::Greater: return QStringLiteral(">");
    case Op::Less: return QStringLiteral("<");
    case Op::GreaterEqual: return QStringLiteral(">=");
    case Op::LessEqual: return QStringLiteral("<=");
    case Op::Like: return QStringLiteral("like");
    case Op::IsNull: return QStringLiteral("is null");
    case Op::IsNotNull: return QStringLiteral("is not null");
    }
    return {};
}

// A plain decimal number as typed; anything else (words, operators, "inf") is refused.
bool isPlainNumber(const QString& text)
{
    // Accepts "12", "-3.5", ".5", "1." and "1e3". Refuses "0x10", "1,000" and "inf".
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    return re.match(text).hasMatch();
}

bool offers(TypeClass c, Op op)
{
    // It checks against the same lists the dialog shows, so the captions offered and the operators
    // accepted agree.
    for (const OperatorChoice& o : operatorsFor(c))
        if (o.op == op)
            return true;
    return false;
}

} // namespace

TypeClass typeClassOf(FieldKind kind)
{
    if (FieldValues::isTextual(kind))
        return TypeClass::Text;
    if (FieldValues::isDateLike(kind))
        return TypeClass::Date;
    if (FieldValues::isBinary(kind))
        return TypeClass::Binary;
    // Any kind that none of the tests claims is compared as a number.
    return TypeClass::Other;
}

FieldKind fieldKindOf(const QString& typeName)
{
    // An unknown or empty type name falls back to String, which is a text class.
    return kesto::fieldKindFromName(typeName).value_or(FieldKind::String);
}

TypeClass typeClassOf(const QString& typeName)
{
    return typeClassOf(fieldKindOf(typeName));
}

const QList<OperatorChoice>& operatorsFor(TypeClass typeClass)
{
    // The lists are built once, so the references returned stay valid. The common six come first,
    // which puts "模糊匹配" at index 6 in the text list.
    static const QList<OperatorChoice> common = {
        {QStringLiteral("等于"), Op::Equal},         {QStringLiteral("不等于"), Op::NotEqual},
        {QStringLiteral("大于"), Op::Greater},       {QStringLiteral("小于"), Op::Less},
        {QStringLiteral("大于等于"), Op::GreaterEqual}, {QStringLiteral("小于等于"), Op::LessEqual},
    };
    static const QList<OperatorChoice> text = common + QList<OperatorChoice>{
        {QStringLiteral("模糊匹配"), Op::Like}, {QStringLiteral("空值"), Op::IsNull}, {QStringLiteral("非空值"), Op::IsNotNull}};
    static const QList<OperatorChoice> other = common + QList<OperatorChoice>{
        {QStringLiteral("空值"), Op::IsNull}, {QStringLiteral("非空值"), Op::IsNotNull}};
    static const QList<OperatorChoice> binary = {
        {QStringLiteral("空值"), Op::IsNull}, {QStringLiteral("非空值"), Op::IsNotNull}};
    switch (typeClass) {
    case TypeClass::Text: return text;
    case TypeClass::Binary: return binary;
    default: return other;
    }
}

QStringList operatorCaptions(TypeClass typeClass)
{
    QStringList out;
    for (const OperatorChoice& o : operatorsFor(typeClass))
        out << o.caption;
    return out;
}

bool needsValue(Op op)
{
    return op != Op::IsNull && op != Op::IsNotNull;
}

Field column(const Dialect& d, const QString& name, FieldKind kind)
{
    return {d.ident(name), kind};
}

Field qualifiedColumn(const Dialect& d, const QString& alias, const QString& name, FieldKind kind)
{
    return {alias + QLatin1Char('.') + d.ident(name), kind};
}

QString literal(const Dialect& d, FieldKind kind, const QString& value)
{
    switch (typeClassOf(kind)) {
    case TypeClass::Text:
        return d.stringLiteral(value);
    case TypeClass::Date: {
        std::optional<QString> iso;
        // Kinds in the date class other than Date and Time are normalised as date-times.
        if (kind == FieldKind::Date)
            iso = FieldValues::normalizeDate(value);
        else if (kind == FieldKind::Time)
            iso = FieldValues::normalizeTime(value);
        else
            iso = FieldValues::normalizeDateTime(value);
        if (!iso)
            throw ValueError(QStringLiteral("“%1”不是有效的日期或时间！  ").arg(value));
        return d.stringLiteral(*iso);
    }
    case TypeClass::Other: {
        const QString number = value.trimmed();
        if (!isPlainNumber(number))
            throw ValueError(QStringLiteral("“%1”不是有效的数值！  ").arg(value));
        // The trimmed number goes in unquoted.
        return number;
    }
    case TypeClass::Binary:
        break;
    }
    // Binary fields reach this throw, because they can only be tested for being empty.
    throw ValueError(QStringLiteral("图像和文件字段只能查询空值或非空值！  "));
}

namespace {

// The pattern that finds `text` anywhere, its "%", "_" and backslash taken as themselves
// with an explicit escape on both backends (PostgreSQL takes the backslash as one on its
// own, SQLite has none). Ordinary text keeps the plain "'%text%'".
QString containsPattern(const Dialect& d, const QString& text)
{
    const QChar escape = QLatin1Char('\\');
    QString pattern;
    pattern.reserve(text.size() + 2);
    bool escaped = false;
    // Example: "50%_off" gives '%50\%\_off%' ESCAPE '\'. Text with none of the three characters
    // gets no ESCAPE clause.
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == escape) {
            pattern += escape;
            escaped = true;
        }
        pattern += c;
    }
    const QString literal = d.stringLiteral(QLatin1Char('%') + pattern + QLatin1Char('%'));
    return escaped ? literal + QStringLiteral(" ESCAPE ") + d.stringLiteral(QString(escape)) : literal;
}

} // namespace

QString comparison(const Dialect& d, const Field& field, Op op, const QString& value)
{
    const TypeClass c = typeClassOf(field.kind);
    // The message depends on the class: binary fields allow only the emptiness tests, and other
    // non-text fields lack "like".
    if (!offers(c, op))
        throw ValueError(c == TypeClass::Binary ? QStringLiteral("图像和文件字段只能查询空值或非空值！  ")
                                                : QStringLiteral("此字段不能模糊匹配！  "));
    // The value is ignored for the two emptiness tests.
    if (!needsValue(op))
        return field.sql + QLatin1Char(' ') + sqlOperator(op);
    if (op == Op::Like)
        return field.sql + QLatin1Char(' ') + d.caseInsensitiveLike() + QLatin1Char(' ') + containsPattern(d, value);
    return field.sql + QLatin1Char(' ') + sqlOperator(op) + QLatin1Char(' ') + literal(d, field.kind, value);
}

QString range(const Dialect& d, const Field& field, const QString& from, const QString& to)
{
    // Both bounds are inclusive and their order is not checked. Either literal may throw before
    // any text is returned.
    return field.sql + QStringLiteral(">=") + literal(d, field.kind, from) + QStringLiteral(" and ") + field.sql
           + QStringLiteral("<=") + literal(d, field.kind, to);
}

QString orderText(const QList<SortKey>& keys)
{
    QStringList terms;
    // Column texts go in as given. They are not quoted here.
    for (const SortKey& k : keys)
        terms << (k.descending ? k.column + QStringLiteral(" DESC") : k.column);
    return terms.join(QLatin1Char(','));
}

} // namespace kesto::QueryCondition
