#pragma once

#include <QDate>
#include <QLineEdit>
#include <QVariant>

class QCalendarWidget;
class QToolButton;

namespace kesto {

// The box of a date or date-time field: text typed freely ("1990-1-2" is read as a date
// when the record is written; an emptied box is no value) and a calendar from the
// button at its right end, which opens on the box's date or on today when it is empty.
// For a date-time field a picked day keeps the time typed (midnight when none).
class DateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit DateBox(bool withTime, QWidget* parent = nullptr);

    // Shows a stored value (a date, a date-time or its text); null shows empty.
    void setValue(const QVariant& value);
    // What the box holds as it would be written: the text, or null when empty.
    QVariant value() const;
    QToolButton* calendarButton() const { return button_; }
    QCalendarWidget* calendar() const { return calendar_; }
    // Opens the calendar under the box; false in a read-only box.
    bool showCalendar();
    // A day picked in the calendar, as a click there does.
    void pickDate(const QDate& day);

Q_SIGNALS:
    // The user typed or picked: the new value().
    void valueEdited(const QVariant& value);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool withTime_;
    QToolButton* button_;
    QCalendarWidget* calendar_ = nullptr;
};

} // namespace kesto
