#pragma once

#include <QColor>
#include <cstdint>

namespace kesto {

// A colour in the stored encoding of the configuration files: 0x00BBGGRR, where a
// negative value (high byte 0xFF) names a system colour by its index.
struct WinColor {
    std::int32_t code = 0;

    static constexpr std::int32_t ButtonFace = -16777201; // 0xFF00000F
    static constexpr std::int32_t Window = -16777211;     // 0xFF000005
    static constexpr std::int32_t White = 0xFFFFFF;
    static constexpr std::int32_t SkyBlue = 0xF0CAA6;
    static constexpr std::int32_t Navy = 0x800000;
    static constexpr std::int32_t Black = 0;

    bool isSystem() const { return code < 0; }
    // System colours are taken from the application palette of the moment.
    QColor toQColor() const;
    static WinColor fromQColor(const QColor& c);
    bool operator==(const WinColor&) const = default;
};

} // namespace kesto
