#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kesto {

class Dialect;
struct TableFields;

// The "分类查询" tree: a root "全部", one branch per drop-down field (by its display
// name) and one leaf per choice.
struct NavigatorBranch {
    QString field; // column name, for the filter
    QString alias; // caption
    QStringList values;
};

QList<NavigatorBranch> navigatorBranches(const TableFields& fields);

// The filter of a clicked choice: `<field> ='<value>'` with the value escaped, so a
// value holding a quote filters correctly.
QString navigatorFilter(const Dialect& dialect, const QString& field, const QString& value);

} // namespace kesto
