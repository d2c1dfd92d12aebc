#pragma once

#include "core/metadata/SqlDataTables.h"
#include "devplatform/dialogs/DefinitionDialog.h"

#include <QStyle>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace kesto {

// "设置SQL数据表": browses the records of `SQLMemo` one at a time. "增加" starts a new
// record, "编辑" the shown one, "写入" posts it with its catalogue entries. Typing into
// the shown record and pressing "写入" edits it, as a record navigator does.
class SqlDataTableDialog : public DefinitionDialog {
    Q_OBJECT
public:
    SqlDataTableDialog(Database& db, QWidget* parent = nullptr);

    enum class Mode { Browse, Insert, Edit };
    Mode mode() const { return mode_; }
    const QList<SqlDataTable>& records() const { return records_; }
    // The shown record, -1 when there is none (or a new one is being entered).
    int currentRecord() const { return current_; }
    void showRecord(int index);

    QComboBox* systemChoice() const { return system_; }
    QLineEdit* tableBox() const { return table_; }
    QComboBox* sourceChoice() const { return source_; }
    QCheckBox* enterableBox() const { return enterable_; }
    QPlainTextEdit* sqlBox() const { return sql_; }
    QToolButton* firstButton() const { return first_; }
    QToolButton* priorButton() const { return prior_; }
    QToolButton* nextButton() const { return next_; }
    QToolButton* lastButton() const { return last_; }
    QLabel* positionLabel() const { return position_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* writeButton() const { return write_; }

private:
    QToolButton* navigatorButton(QStyle::StandardPixmap icon, const QString& tip);
    void readRecords();
    void clearBoxes();
    void fillSources();
    SqlDataTable recordInBoxes() const;
    void writeRecord();
    void deleteRecord();
    void updateNavigator();
    SqlDataTables tables() const;

    QList<SqlDataTable> records_;
    int current_ = -1;
    Mode mode_ = Mode::Browse;

    QComboBox* system_;
    QLineEdit* table_;
    QComboBox* source_;
    QCheckBox* enterable_;
    QPlainTextEdit* sql_;
    QToolButton* first_;
    QToolButton* prior_;
    QToolButton* next_;
    QToolButton* last_;
    QLabel* position_;
    QPushButton* add_;
    QPushButton* edit_;
    QPushButton* delete_;
    QPushButton* write_;
};

} // namespace kesto
