#pragma once

#include "core/metadata/Rules.h"
#include "devplatform/dialogs/DefinitionDialog.h"

class QComboBox;
class QLayout;
class QListWidget;
class QPushButton;

namespace kesto {

// What the three field-rule dialogs share: the top panel "选择信息系统" and
// "选择数据库表" (the system's tables by key), the list of the table's current entries
// and the buttons "确定", "新建", "删除", "关闭". Choosing a table reads its field
// dictionary and then its entries.
class RuleDialog : public DefinitionDialog {
    Q_OBJECT
public:
    QComboBox* systemChoice() const { return system_; }
    QComboBox* tableChoice() const { return table_; }
    QListWidget* entryList() const { return entries_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* newEntryButton() const { return new_; }
    QPushButton* deleteButton() const { return delete_; }

protected:
    RuleDialog(Database& db, const QString& caption, QWidget* parent);

    // Puts the dialog's own controls between the top panel and the list.
    void finishLayout(QLayout* controls);
    // The dictionary of the chosen table (empty when none is chosen or it cannot be read).
    virtual void fieldsRead(const QList<DictionaryField>& fields) = 0;
    virtual QStringList entryLines() const = 0;
    void readEntries();

    QString chosenSystem() const { return chosen(system_); }
    QString chosenTable() const { return chosen(table_); }
    static Rules rules();

private:
    QComboBox* system_;
    QComboBox* table_;
    QListWidget* entries_;
    QPushButton* ok_;
    QPushButton* new_;
    QPushButton* delete_;
    QGridLayout* top_;
};

} // namespace kesto
