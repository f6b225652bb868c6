#pragma once
// Colours as packed 0xRRGGBB integers, the standard palette of twenty that new address
// books take their colours from in a fixed cycle, and symbolic colour names.
//
// Any thread; the two palette cursors are process-wide atomic counters.

#include <QColor>
#include <QString>

#include <cstdint>

namespace zentact {

// Packed 0xRRGGBB; components clamped to 0-1 and truncated; 0 for an invalid colour.
std::uint32_t rgbIntFromColor(const QColor& color);
QColor colorFromRGBInt(std::uint32_t rgb);
// The palette colour at the cursor; the cursor then advances, wrapping after entry 19.
QColor nextStandardColor();
// Blue, red, green, purple, magenta and black first; then nextStandardColor().
QColor nextPrimaryColor();
// The name of the first symbolic-map entry with that colour; "custom" when unnamed or absent.
QString symbolicColorNameFromRGB(std::uint32_t rgb);
// The colour of the first palette entry of that exact name; 0xFFFFFF when none.
std::uint32_t rgbFromSymbolicColorName(const QString& name);
// Hue, saturation and value (0-1) of the colour in sRGB; false for an invalid colour.
bool getHSVFromColor(const QColor& color, float& hue, float& saturation, float& value);

} // namespace zentact
