#pragma once

#include <QObject>
#include <QStringList>

class QComboBox;
class QGridLayout;
class QWidget;

namespace kesto {

// Four sort rows of a field box and a "方式" box ("升序"/"降序"), as the advanced query
// and the sort dialog show them: a row may be set only after the one above, a field
// only once (the refused choice is undone with its message).
class SortRows : public QObject {
    Q_OBJECT
public:
    // `names` are offered by `captions`; `columns` spell them for the statement.
    SortRows(const QStringList& captions, const QStringList& columns, QWidget* parent, QGridLayout* into, int firstRow,
             const QStringList& rowLabels);

    QComboBox* fieldBox(int row) const { return fields_.value(row); }
    QComboBox* directionBox(int row) const { return directions_.value(row); }
    void setEnabledRows(int count);
    void clear();
    bool firstSet() const;
    // "C1,C2 DESC" over the set rows in order.
    QString orderText() const;

private:
    void chosen(int row, int field);

    QStringList columns_;
    QList<QComboBox*> fields_;
    QList<QComboBox*> directions_;
};

} // namespace kesto
