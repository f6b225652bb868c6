#pragma once
// Hex text to and from QColor, in sRGB. A component becomes a byte by clamping below
// at 0, scaling by 255 and rounding halves away from zero (above 1 gives 255); a
// component that is not finite fails the conversion.
//
// Pure functions; any thread.

#include "Hexhue/ColorHex.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>

namespace zentact::ColorHex {

// The colour of the canonical text under the policy; none when canonicalize() gives
// none (text that does not parse, alpha 0).
std::optional<QColor> colorFromSRGBHex(const QString& text, AlphaPolicy alphaPolicy);
// retain: #RRGGBB when opaque, #RRGGBBAA when translucent, none when transparent;
// flatten and drop: canonicalize() of the #RRGGBBAA text. None for an invalid colour.
std::optional<QString> srgbHexString(const QColor& color, AlphaPolicy alphaPolicy);
// The opaque colour of the text flattened onto white.
std::optional<QColor> srgbOpaqueColor(const QString& text);
// The declarative views' colour text: #RRGGBB when opaque, #RRGGBBAA otherwise, the empty
// text for an invalid or fully transparent colour.
QString hex(const QColor& color);
// The colour the text spells, alpha as written; none when it does not parse or its
// alpha is 0.
std::optional<QColor> colorFromHex(const QString& text);

} // namespace zentact::ColorHex

namespace zentact {

// The entry points callers use with a preserve-alpha flag: retain when set, drop when
// clear. A missing text gives none.
struct ColorHexBridge {
  static std::optional<std::uint32_t> rgbIntDroppingAlpha(const std::optional<QString>& hex);
  static QString hexString(std::uint32_t rgbInt, bool includingAlpha);
  static std::optional<QColor> color(const std::optional<QString>& srgbHex, bool preservingAlpha);
  static std::optional<QString> srgbHexString(const QColor& color, bool preservingAlpha);
};

} // namespace zentact
