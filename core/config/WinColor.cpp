/*
 * Turns the stored colour encoding into a QColor and back: a plain code splits its low three bytes
 * into red, green and blue, while a system code maps its index byte to a role of the current
 * palette.
 */
#include "core/config/WinColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace kesto {

QColor WinColor::toQColor() const
{
    if (!isSystem())
        return QColor(code & 0xFF, (code >> 8) & 0xFF, (code >> 16) & 0xFF);
    // Only a QGuiApplication has an application palette; without one a default QPalette supplies
    // the colours.
    const QPalette pal = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::palette()
                                                                                      : QPalette();
    switch (code & 0xFF) {
    case 5: // window background
        return pal.color(QPalette::Base);
    case 8: // window text
        return pal.color(QPalette::Text);
    case 13: // highlight
        return pal.color(QPalette::Highlight);
    case 14:
        return pal.color(QPalette::HighlightedText);
    case 15: // button face
    default:
        return pal.color(QPalette::Button);
    }
}

WinColor WinColor::fromQColor(const QColor& c)
{
    return {std::int32_t(c.red() | (c.green() << 8) | (c.blue() << 16))};
}

} // namespace kesto
