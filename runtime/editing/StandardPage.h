#pragma once

#include "core/config/FormSettings.h"
#include "core/editing/PageLayout.h"
#include "core/workspace/TableFields.h"
#include "runtime/editing/FieldBoxes.h"
#include "runtime/editing/RecordPage.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QToolButton;

namespace kesto {

// The page of the open table: one right-aligned label and one input box per field,
// inside a scrollable page area. The box of each field suits its type and input style:
// a text box, an editable drop-down ("单选下拉框"), a text box with a pick list that
// appends ("多选下拉框"), date, date-time and time editors with a calendar, and
// read-only boxes for memo, picture and file fields whose content shows in a viewer
// under the box while it has the focus.
//
// The page holds the values of one record in memory. showRecord() puts a record in
// without marking anything; what the user changes afterwards is changedValues(), which
// the record editor writes at "写入". The layout variables start from DataSettings and
// change with the "界面调整" commands; settings() hands them back for the main window to
// store when it closes.
class StandardPage : public RecordPage {
    Q_OBJECT
public:
    explicit StandardPage(QWidget* parent = nullptr);
    ~StandardPage() override;

    // Drops the previous boxes and builds one per field, then lays the page out.
    void build(const TableFields& fields, const DataSettings& settings);
    const TableFields& fields() const { return fields_; }
    int fieldCount() const { return int(boxes_.size()); }

    // Master-detail view: fixed columns instead of the automatic layout.
    void setFixedColumns(bool on);
    bool fixedColumns() const { return fixedColumns_; }
    // Lays the page out by the current rule; the automatic layout keeps the previous
    // positions when the page area is lower than two rows.
    void layoutPage();
    // The height at which every box shows without scrolling when the page is `width`
    // wide, by the current rule: for a view that shares its room with other panes.
    int preferredHeight(int width) const override;

    // Entry system: boxes editable, drop-down lists offered. Query system: read only.
    void setEntryMode(bool on) override;
    bool entryMode() const override { return entry_; }

    // Where the drop-down choices come from when a box is shown (the dictionary, read
    // afresh); without one the choices of the field lists are used.
    void setChoicesProvider(std::function<QStringList(int field)> provider) override;

    // --- the record in memory ---
    void showRecord(const QVariantList& values) override; // nothing marked changed
    // The same record read again after its own write: nothing marked changed, and an
    // enlarged memo stays open for the next key.
    void refreshRecord(const QVariantList& values) override;
    void clearRecord() override;                          // an empty record (a new one)
    QVariant value(int field) const override;
    QVariantList values() const override { return values_; }
    // Sets a value as if typed (marked changed); the box shows it.
    void setValue(int field, const QVariant& value) override;
    QVariantMap changedValues() const override; // field name -> value
    bool isModified() const override { return !changed_.isEmpty(); }

    // --- controls, for the window and tests ---
    QLabel* label(int field) const { return labels_.value(field); }
    QWidget* box(int field) const override { return boxes_.value(field); }
    QWidget* panel() const { return panel_; }
    QToolButton* fileButton(int field) const;   // blob fields and "文件名"
    QToolButton* listButton(int field) const;   // multi-choice fields
    QListWidget* choiceList() const { return choiceList_; }
    QPlainTextEdit* memoViewer() const { return memoViewer_; }
    QLabel* pictureViewer() const { return pictureViewer_; }
    int currentBox() const { return current_; }
    // The picture field "图片" acts on: the one whose box had the focus last, at first
    // the table's first picture field.
    int pictureField() const override { return pictureField_; }
    // What a box getting the focus does: the viewers and lists of its field appear.
    void enterBox(int field);
    // Shows the multi-choice list under the box, filled with the field's choices.
    void showChoiceList(int field);
    // Picks an item of the shown list: appends it to the field (see choiceAppended).
    void pickChoice(const QString& item);
    // Opens the enlarged memo or picture window of a field (modeless, owned by the page).
    QWidget* openEnlarged(int field) override;

    // --- layout variables and "界面调整" ---
    const DataSettings& settings() const { return settings_; }
    PageMetrics metrics() const;
    // The numeric commands ask through Messenger::input with the current value as the
    // default; an empty answer changes nothing, an answer that is not a whole number or
    // lies outside the variable's range (LayoutRanges) is reported and changes nothing.
    // They return whether the value changed. Values read from the settings are brought
    // into the same ranges when the page is built.
    bool askLabelWidth();
    bool askEditWidth();
    bool askRowInterval();
    bool askLabelEditInte();
    bool askLeftMargin();
    bool askTopMargin();
    // "文本框列数" ("设置整体列数"): a count of 1 or less changes nothing.
    bool setColumns(int count, int interval);
    void setLabelFont(const QFont& font);
    void setEditFont(const QFont& font);
    void setEditColor(const QColor& color);
    void setEdit3D(bool on);
    void setFormColor(const QColor& color);
    // The same commands with their dialogs, for the "界面调整" menu: "文本框列数",
    // "标题栏字体", "文本框字体", "文本框颜色", "默认色" and "自定义" under "背景色".
    // A column count that is not a whole number is reported and changes nothing.
    bool columnsCommand();
    bool labelFontCommand();
    bool editFontCommand();
    bool editColorCommand();
    void defaultFormColorCommand();
    bool formColorCommand();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeBox(int field);
    void showInBox(int field);
    void onBoxChanged(int field, const QVariant& value);
    void hideOverlays();
    void placeViewer(QWidget* viewer, int field, int height);
    QStringList choicesOf(int field) const;
    void applyGeometry(const PageGeometry& g);
    void relayoutAfterChange();
    void fitContent();
    void applyEditLook();
    // A whole number within `range`; anything else is reported and is no answer.
    std::optional<int> askNumber(const QString& caption, const QString& prompt, int current, LayoutRange range);
    static QString rangeText(const QString& what, LayoutRange range);
    static DataSettings boundedLayout(DataSettings s);
    QString kindOf(int field) const { return fields_.typeNames.value(field); }

    TableFields fields_;
    DataSettings settings_;
    QWidget* content_ = nullptr;
    QWidget* panel_ = nullptr;
    QList<QLabel*> labels_;
    QList<QWidget*> boxes_;
    QList<FieldBox> fieldBoxes_;
    QListWidget* choiceList_ = nullptr;
    QPlainTextEdit* memoViewer_ = nullptr;
    QLabel* pictureViewer_ = nullptr;
    QVariantList values_;
    QList<int> changed_;
    int current_ = -1;
    int pictureField_ = -1;
    int listField_ = -1;
    bool fixedColumns_ = false;
    bool entry_ = true;
    bool filling_ = false; // showing values: box signals are not user changes
    QFont labelFont_;
    QFont editFont_;
    std::function<QStringList(int)> choicesProvider_;
};

} // namespace kesto
