#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTableView;

namespace kesto {

class Database;
class SystemTablePicker;
class DictionaryModel;

// "修改字段附加设置": the calculation type, input style and drop-down choices of the
// fields of an existing table. The boxes beside the grid show its current row; a row's
// edits are stored when the cursor leaves it and by "确定".
class TReFieldForm : public QDialog {
    Q_OBJECT
public:
    explicit TReFieldForm(Database& db, QWidget* parent = nullptr);

    QString table() const;

    void editRow();  // "修改"
    void confirm();  // "确定": checks every row, stores, closes
    // A click on a grid row.
    void rowClicked(int row);

    QComboBox* systemBox() const;
    QComboBox* tableBox() const;
    QTableView* grid() const { return grid_; }
    DictionaryModel* model() const { return model_; }
    QLineEdit* typeEdit() const { return type_; }
    QComboBox* cTypeBox() const { return cType_; }
    QComboBox* styleBox() const { return style_; }
    QPlainTextEdit* choicesEdit() const { return choices_; }
    void setCurrentRow(int row);
    int currentRow() const;

private:
    void tableChosen();
    void showRow();
    void takeEdits();
    void store();
    void updateChoiceAccess();

    Database& db_;
    SystemTablePicker* picker_;
    QTableView* grid_;
    DictionaryModel* model_;
    QLineEdit* type_;
    QComboBox* cType_;
    QComboBox* style_;
    QPlainTextEdit* choices_;
    bool syncing_ = false;
    bool dirty_ = false;
};

} // namespace kesto
