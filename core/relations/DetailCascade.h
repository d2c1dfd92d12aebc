#pragma once

#include "core/editing/RecordStore.h"
#include "core/editing/WriteHooks.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace kesto {

// The related rows that belong to a record: deleting an order deletes its lines, and a
// line its batches, in the order's transaction. Each goes through its own table's rules
// (the stock a line took is given back, its own batches go with it), so nothing stays
// hidden in stock or turns up under the next order that gets the same number.
class DetailCascade : public WriteHooks {
public:
    struct Detail {
        QString masterField;  // the record's field the link matches
        QString detailField;  // the related table's field
        std::shared_ptr<RecordStore> store;
        std::shared_ptr<WriteHooks> hooks; // the related table's rules, its own cascade included
        std::vector<std::shared_ptr<WriteHooks>> owned; // what `hooks` runs
        std::shared_ptr<DetailCascade> below; // the related table's own related rows
    };

    void add(Detail detail) { details_.append(std::move(detail)); }
    bool isEmpty() const { return details_.isEmpty(); }
    void afterWrite(Database& db, const Write& w) override;

    // How many related rows (all levels below) go with the record `row` (by column name).
    qint64 count(Database& db, const QVariantMap& row) const;
    // "确实要删除吗?  ", saying how many related rows go with it when there are any.
    static QString question(qint64 dependents);

private:
    QList<Detail> details_;
};

} // namespace kesto
