/*
 * A line edit for date and date-time fields, with an arrow button that pops up a calendar built on
 * first use. Typed text and calendar picks both reach listeners through valueEdited, while
 * setValue fills the box without emitting. The box keeps text only: value() returns the trimmed
 * text untouched and leaves its parsing to whoever writes the record. withTime_ decides whether
 * shown and picked values carry a time part.
 */
#include "runtime/editing/DateBox.h"

#include "core/editing/FieldValues.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QToolButton>

namespace kesto {
namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");
const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

} // namespace

DateBox::DateBox(bool withTime, QWidget* parent) : QLineEdit(parent), withTime_(withTime)
{
    button_ = new QToolButton(this);
    button_->setText(QStringLiteral("▼"));
    button_->setCursor(Qt::ArrowCursor);
    button_->setFocusPolicy(Qt::NoFocus);
    connect(button_, &QToolButton::clicked, this, [this] { showCalendar(); });
    // textEdited fires only for typing, not for setText, so setValue never emits valueEdited.
    connect(this, &QLineEdit::textEdited, this, [this] { Q_EMIT valueEdited(value()); });
}

void DateBox::setValue(const QVariant& v)
{
    QString text;
    if (!v.isNull()) {
        if (v.typeId() == QMetaType::QDateTime)
            text = v.toDateTime().toString(withTime_ ? DateTimeFormat : DateFormat);
        else if (v.typeId() == QMetaType::QDate)
            text = v.toDate().toString(DateFormat) + (withTime_ ? QStringLiteral(" 00:00:00") : QString());
        else
            text = v.toString().replace(QLatin1Char('T'), QLatin1Char(' ')).left(withTime_ ? 19 : 10);
    }
    setText(text);
    setCursorPosition(0);
}

QVariant DateBox::value() const
{
    const QString t = text().trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

bool DateBox::showCalendar()
{
    if (isReadOnly() || !isEnabled())
        return false;
    // Built once and kept as a child of the box; later opens only reposition it.
    if (!calendar_) {
        calendar_ = new QCalendarWidget(this);
        calendar_->setWindowFlags(Qt::Popup);
        calendar_->setGridVisible(true);
        connect(calendar_, &QCalendarWidget::clicked, this, [this](const QDate& d) {
            pickDate(d);
            calendar_->hide();
        });
    }
    // Only the first ten characters are tried as a date, so a time part does not spoil it. Text
    // that is not a date opens on today.
    const auto typed = FieldValues::normalizeDate(text().trimmed().left(10));
    const QDate shown = typed ? QDate::fromString(*typed, DateFormat) : QDate::currentDate();
    calendar_->setSelectedDate(shown);
    calendar_->setCurrentPage(shown.year(), shown.month());
    calendar_->adjustSize();
    calendar_->move(mapToGlobal(QPoint(0, height())));
    calendar_->show();
    return true;
}

void DateBox::pickDate(const QDate& day)
{
    if (!day.isValid() || isReadOnly())
        return;
    QString text = day.toString(DateFormat);
    if (withTime_) {
        const auto typed = FieldValues::normalizeDateTime(this->text().trimmed());
        // The normalized date-time is cut after its first ten characters, so its time part
        // replaces midnight.
        text += typed ? typed->mid(10) : QStringLiteral(" 00:00:00");
    }
    setText(text);
    // setText raises no textEdited, so the pick is announced here.
    Q_EMIT valueEdited(value());
}

void DateBox::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // A square two pixels in from the top and right, at least 8 wide. A 24-pixel-high box gets a
    // 20-pixel button at x = width − 22.
    const int side = std::max(8, height() - 4);
    button_->setGeometry(width() - side - 2, 2, side, side);
}

} // namespace kesto
