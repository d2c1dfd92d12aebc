#pragma once

#include "core/Error.h"
#include "core/db/DataType.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kesto {

class Dialect;

// The one builder of query conditions: every dialog that filters rows (queries,
// statistics, charts, summary reports, batch modify, multi-table operations) turns a
// field, an operator and a typed value into condition text here. Ordinary values keep
// the familiar shapes (姓名 = '张三', 姓名>='李' and 姓名<='王'); text goes in quoted with
// quotes doubled, numbers only when they read as numbers, dates normalised to ISO text
// (SQLite keeps dates as text, so "2007-9-1" must become 2007-09-01 to compare right),
// and column names are spelled for the backend.
namespace QueryCondition {

// How a field's values are compared. Memo fields compare as text; picture and file
// fields can only be tested for being empty.
enum class TypeClass { Text, Date, Other, Binary };
TypeClass typeClassOf(FieldKind kind);
// From a TypeName ("ftString", ...); an unknown or empty name is text.
TypeClass typeClassOf(const QString& typeName);
FieldKind fieldKindOf(const QString& typeName);

enum class Op { Equal, NotEqual, Greater, Less, GreaterEqual, LessEqual, Like, IsNull, IsNotNull };

struct OperatorChoice {
    QString caption; // "等于", ...
    Op op;
};
// The operators offered for a class, by position: text nine (with "模糊匹配" at 6),
// dates and other eight, pictures and files only "空值" and "非空值".
const QList<OperatorChoice>& operatorsFor(TypeClass typeClass);
QStringList operatorCaptions(TypeClass typeClass);
bool needsValue(Op op); // all but the two emptiness tests

// A value the field cannot take; nothing runs and the text is shown (caption "警告  ").
class ValueError : public Error {
public:
    using Error::Error;
};

// A column as the statement spells it, with the kind of its values.
struct Field {
    QString sql;
    FieldKind kind = FieldKind::String;
};
Field column(const Dialect& d, const QString& name, FieldKind kind);
// "a1.<name>": a column of a joined table under its alias.
Field qualifiedColumn(const Dialect& d, const QString& alias, const QString& name, FieldKind kind);

// "<C> <op> <literal>", "<C> like '%v%'" (the backend's case-insensitive like) or
// "<C> is null" / "<C> is not null". Raises ValueError for a value the field cannot
// take or an operator its class does not offer.
QString comparison(const Dialect& d, const Field& field, Op op, const QString& value);
// "<C>>=<a> and <C><=<b>" with both literals checked like comparison().
QString range(const Dialect& d, const Field& field, const QString& from, const QString& to);
// The value as a literal of the field's class: text quoted, a checked number, a
// normalised date. Raises ValueError.
QString literal(const Dialect& d, FieldKind kind, const QString& value);

// "<C1>,<C2> DESC": sort keys joined with "," and no blank.
struct SortKey {
    QString column; // as the statement spells it
    bool descending = false;
};
QString orderText(const QList<SortKey>& keys);

} // namespace QueryCondition
} // namespace kesto
