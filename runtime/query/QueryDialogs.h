#pragma once

#include "core/query/QueryFields.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace kesto {

class ConfigFile;
class Database;
class ValueBox;

// What a query dialog hands back to the main window.
struct QueryRequest {
    QString condition;      // empty: nothing to run
    QString order;          // the advanced query's sort
    bool firstLetter = false;
    QString displayName;    // of the field the first-letter search scans
    int field = -1;
    QString value;          // the typed initials
};

// The dialogs share these: the fields, the database for value lists, the settings file
// they remember choices in and the table naming its sections.
struct QueryContext {
    Database& db;
    QueryFields fields;
    QString table;
    QString settingsPath; // the program folder's sys.ini
};

// "单项查询" (TQueryForm3): one field, one operator, one value; "按照拼音首字符查找".
class TQueryForm3 : public QDialog {
    Q_OBJECT
public:
    TQueryForm3(const QueryContext& context, QWidget* parent = nullptr);
    QComboBox* fieldBox() const { return field_; }
    QComboBox* operatorBox() const { return op_; }
    ValueBox* valueBox() const { return value_; }
    QCheckBox* firstLetterBox() const { return firstLetter_; }
    QPushButton* okButton() const { return ok_; }
    const QueryRequest& request() const { return request_; }

private:
    void fieldChosen(int field);
    void confirm();

    QueryContext context_;
    QComboBox* field_;
    QComboBox* op_;
    ValueBox* value_;
    QCheckBox* firstLetter_;
    QPushButton* ok_;
    QueryRequest request_;
};

// "范围查询" (TQueryForm4): one field between a start and an end value.
class TQueryForm4 : public QDialog {
    Q_OBJECT
public:
    TQueryForm4(const QueryContext& context, QWidget* parent = nullptr);
    QComboBox* fieldBox() const { return field_; }
    ValueBox* fromBox() const { return from_; }
    ValueBox* toBox() const { return to_; }
    QPushButton* okButton() const { return ok_; }
    const QueryRequest& request() const { return request_; }

private:
    void confirm();

    QueryContext context_;
    QComboBox* field_;
    ValueBox* from_;
    ValueBox* to_;
    QPushButton* ok_;
    QueryRequest request_;
};

// "一般查询" (TQueryForm2): up to four fields with a value each, joined with "and",
// exact or fuzzy.
class TQueryForm2 : public QDialog {
    Q_OBJECT
public:
    TQueryForm2(const QueryContext& context, QWidget* parent = nullptr);
    QComboBox* fieldBox(int row) const { return fields_.value(row); }
    ValueBox* valueBox(int row) const { return values_.value(row); }
    QRadioButton* fuzzyButton() const { return fuzzy_; }
    QCheckBox* firstLetterBox() const { return firstLetter_; }
    QPushButton* okButton() const { return ok_; }
    const QueryRequest& request() const { return request_; }

private:
    void confirm();

    QueryContext context_;
    QList<QComboBox*> fields_;
    QList<ValueBox*> values_;
    QRadioButton* fuzzy_;
    QCheckBox* firstLetter_;
    QPushButton* ok_;
    QueryRequest request_;
};

// Shows a warning with the query dialogs' caption.
void queryWarning(const QString& text);

} // namespace kesto
