#pragma once

#include "core/workspace/TableFields.h"
#include "formdesigner/template/FormTemplate.h"
#include "runtime/editing/FieldBoxes.h"
#include "runtime/editing/RecordPage.h"

#include <QList>
#include <QVariantList>

class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace kesto {

// A table's record shown through a designed screen (a form template) in place of the
// standard page: labels, single-line boxes, multi-line boxes and pictures at their
// stored places on an area of the stored size and colour. Each box shows the field it
// is bound to; the boxes are those of the standard page for the field's style (drop-
// downs, the multi-choice list, date editors, file buttons), so a record entered here
// is the same record. Like the standard page it holds the record in memory and hands
// the changes to the record editor.
//
// A box bound to a field the table does not have stays empty and read only and never
// writes. A rectangle stored inside out is shown normalised.
class CustomPage : public RecordPage {
    Q_OBJECT
public:
    explicit CustomPage(QWidget* parent = nullptr);
    ~CustomPage() override;

    // Drops the previous screen and builds the template's; `edit3D` is the window's
    // sunken-box setting.
    void build(const form::FormTemplate& screen, const TableFields& fields, bool edit3D);
    const form::FormTemplate& screen() const { return screen_; }
    const TableFields& fields() const { return fields_; }
    QWidget* panel() const { return panel_; }

    void setEntryMode(bool on) override;
    bool entryMode() const override { return entry_; }
    void setChoicesProvider(std::function<QStringList(int field)> provider) override;

    void showRecord(const QVariantList& values) override;
    void refreshRecord(const QVariantList& values) override;
    void clearRecord() override;
    QVariant value(int field) const override { return values_.value(field); }
    QVariantList values() const override { return values_; }
    void setValue(int field, const QVariant& value) override;
    QVariantMap changedValues() const override;
    bool isModified() const override { return !changed_.isEmpty(); }
    QWidget* box(int field) const override;
    int pictureField() const override { return pictureField_; }
    QWidget* openEnlarged(int field) override;

    // --- the screen's controls, in template order ---
    const QList<QLabel*>& labels() const { return labels_; }
    const QList<QWidget*>& editBoxes() const { return edits_; }
    const QList<QPlainTextEdit*>& memoBoxes() const { return memos_; }
    const QList<QLabel*>& pictureBoxes() const { return pictures_; }
    QListWidget* choiceList() const { return choiceList_; }
    // What an edit box getting the focus does (the field's list and choices are readied).
    void enterBox(int field);
    void pickChoice(const QString& item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Shown {
        QWidget* widget;
        FieldBox box; // single-line boxes; null for memos and pictures
    };
    void clear();
    QWidget* makeEdit(const form::FormElement& e, const QFont& font);
    void showField(int field);
    void onBoxChanged(int field, const QVariant& value);
    QStringList choicesOf(int field) const;
    int fieldOf(QObject* widget) const;
    void applyFill(QWidget* w, const form::FormElement& e);

    form::FormTemplate screen_;
    TableFields fields_;
    QWidget* panel_ = nullptr;
    QListWidget* choiceList_ = nullptr;
    QList<QLabel*> labels_;
    QList<QWidget*> edits_;
    QList<QPlainTextEdit*> memos_;
    QList<QLabel*> pictures_;
    QList<QList<Shown>> shown_; // by field: every control that shows it
    QVariantList values_;
    QList<int> changed_;
    int pictureField_ = -1;
    int listField_ = -1;
    bool entry_ = true;
    bool edit3D_ = true;
    bool filling_ = false;
    std::function<QStringList(int)> choicesProvider_;
};

} // namespace kesto
