#pragma once

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QVariant>
#include <QVariantMap>
#include <functional>

namespace kesto {

// What the record editor needs of the page that shows the current record, whichever
// page it is: the standard page of labelled boxes or a designed custom screen. The page
// holds the values of one record in memory, field by field in the table's field order;
// what the user changes is changedValues(), which the editor writes at "写入" with the
// table's rules and hooks.
class RecordPage : public QScrollArea {
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;

    // Entry system: boxes editable. Query system: read only.
    virtual void setEntryMode(bool on) = 0;
    virtual bool entryMode() const = 0;
    // Where the drop-down choices come from when a box is shown (the dictionary, read
    // afresh); without one the choices of the field lists are used.
    virtual void setChoicesProvider(std::function<QStringList(int field)> provider) = 0;

    virtual void showRecord(const QVariantList& values) = 0; // nothing marked changed
    // The same record read again after its own write: nothing marked changed, and an
    // enlarged memo stays open for the next key.
    virtual void refreshRecord(const QVariantList& values) = 0;
    virtual void clearRecord() = 0; // an empty record (a new one)
    virtual QVariant value(int field) const = 0;
    virtual QVariantList values() const = 0;
    // Sets a value as if typed (marked changed); the boxes of the field show it.
    virtual void setValue(int field, const QVariant& value) = 0;
    virtual QVariantMap changedValues() const = 0; // field name -> value
    virtual bool isModified() const = 0;

    // The box that shows a field (the first, when several do), or null.
    virtual QWidget* box(int field) const = 0;
    // The picture field "图片" acts on, or -1.
    virtual int pictureField() const = 0;
    // Opens the enlarged memo or picture window of a field (modeless, owned by the page).
    virtual QWidget* openEnlarged(int field) = 0;
    // The height that shows every box at this width (a designed screen has its own size).
    virtual int preferredHeight(int width) const
    {
        (void)width;
        return (widget() ? widget()->sizeHint().height() : 0) + 2 * frameWidth();
    }

Q_SIGNALS:
    // The user changed a box; the record should go into edit mode.
    void edited(int field);
    // An item was appended to a multi-choice field: the record is written at once.
    void choiceAppended(int field);
    // The enlarged memo changed in the entry system: the record is written at once.
    void writeRequested(int field);
    void boxFocused(int field);
    // The file button (or a double-click) of a blob field, or of "文件名".
    void fileRequested(int field);
    void documentRequested(int field);

protected:
    // The enlarged window of a memo or picture field holding `value`, or null for other
    // kinds. An enlarged memo writes into the record it was opened for (in the entry
    // system, at once); closeEnlarged() closes it when the page shows another record,
    // so its typing can never land in that one.
    QWidget* enlarge(int field, const QString& typeName, const QVariant& value, bool entry);
    void closeEnlarged();

private:
    QList<QPointer<QWidget>> enlarged_;
};

} // namespace kesto
