#pragma once

#include "core/query/JoinSelection.h"
#include "core/workspace/TableFields.h"

#include <QDialog>

class QComboBox;
class QListWidget;
class QPushButton;

namespace kesto {

class Database;

// "联合查询设置" (TSetUniteForm): fields from several tables of the information system,
// joined through the associations of the first table. "确定" opens the join once to
// check it; a join the database refuses, or a missing association, is reported and the
// dialog stays.
class TSetUniteForm : public QDialog {
    Q_OBJECT
public:
    TSetUniteForm(Database& db, const QString& system, const QString& dataIniPath, QWidget* parent = nullptr);

    QComboBox* tableBox() const { return tables_; }
    QListWidget* columnList() const { return columns_; }
    QListWidget* chosenList() const { return chosen_; }
    QPushButton* okButton() const { return ok_; }

    void chooseTable(const QString& table);
    void addSelected();
    void addAll();
    void removeSelected();
    void removeAll();
    bool confirm();

    // After "确定": the join's lines and its columns as field lists.
    const QStringList& lines() const { return lines_; }
    const TableFields& fields() const { return fields_; }
    const JoinSelection& selection() const { return selection_; }

private:
    void add(const QString& column);

    Database& db_;
    QString system_;
    QString iniPath_;
    JoinSelection selection_;
    QComboBox* tables_;
    QListWidget* columns_;
    QListWidget* chosen_;
    QPushButton* ok_;
    QStringList lines_;
    TableFields fields_;
};

} // namespace kesto
