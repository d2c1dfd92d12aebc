#pragma once

#include "core/metadata/FieldEntry.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace kesto {

class Database;
class SystemTablePicker;
class DictionaryModel;

// "修改数据库表结构": adds and drops single columns of a table of an information system,
// each together with its dictionary row. The grid's cells write into the dictionary, and
// a new field name or type changes the column with it, so the two stay in step.
class TReDBForm : public QDialog {
    Q_OBJECT
public:
    explicit TReDBForm(Database& db, QWidget* parent = nullptr);

    // The table chosen, empty before one is.
    QString table() const;

    void addField();  // "增加字段"
    void dropField(); // "删除字段": the column of the dictionary row under the cursor

    QComboBox* systemBox() const;
    QComboBox* tableBox() const;
    QTableView* grid() const { return grid_; }
    DictionaryModel* model() const { return model_; }
    QLineEdit* positionEdit() const { return position_; }
    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* sizeEdit() const { return size_; }
    QComboBox* typeBox() const { return type_; }
    QComboBox* cTypeBox() const { return cType_; }
    QComboBox* styleBox() const { return style_; }
    QPlainTextEdit* choicesEdit() const { return choices_; }

private:
    void reload();
    void storeRow(int row);

    Database& db_;
    SystemTablePicker* picker_;
    QTableView* grid_;
    DictionaryModel* model_;
    QLineEdit* position_;
    QLineEdit* name_;
    QLineEdit* size_;
    QComboBox* type_;
    QComboBox* cType_;
    QComboBox* style_;
    QPlainTextEdit* choices_;
    QList<FieldEntry> stored_; // the rows as the dictionary holds them
};

} // namespace kesto
