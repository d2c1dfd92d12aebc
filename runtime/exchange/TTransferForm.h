#pragma once

#include "core/db/RowKey.h"

#include <QDialog>

class QComboBox;
class QListWidget;

namespace kesto {

class Database;

// "转移记录到其它数据表中": the current record of the open table moved into a table of a
// permitted information system that has columns of the same names.
class TTransferForm : public QDialog {
    Q_OBJECT
public:
    // `systems`: the user's permitted systems; `key`: the current record of `table`.
    TTransferForm(Database& db, const QStringList& systems, QString table, RowKey key, QWidget* parent = nullptr);

    QComboBox* systemBox() const { return system_; }
    QListWidget* tableList() const { return tables_; }

    // "确定": nothing without a chosen table; true when the record moved (the dialog
    // then closes). A failure is shown and the record stays where it was.
    bool transfer();

private:
    Database& db_;
    QString table_;
    RowKey key_;
    QComboBox* system_;
    QListWidget* tables_;
};

} // namespace kesto
