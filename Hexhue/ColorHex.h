#pragma once
// ColorHex: colours as hexadecimal text ("#RRGGBB", "#RRGGBBAA") and as packed
// integers (0xRRGGBB), without any colour type.
//
// Reading text: white space and line ends are trimmed, one leading '#' is dropped, and
// 3, 4, 6 or 8 hexadecimal digits (either case) remain: 3 and 4 digits stand for
// doubled digits (F is FF), 4 and 8 carry an alpha. Anything else does not parse.
// Writing text: '#' and two upper-case digits per component.
//
// Pure functions; any thread.

#include <QString>

#include <cstdint>
#include <optional>

namespace zentact::ColorHex {

struct Components {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;
  // The text carried an alpha part (4 or 8 digits).
  bool hasExplicitAlpha = false;

  // #RRGGBBAA when the text carried alpha, else #RRGGBB.
  QString canonicalHex() const;
  QString opaqueHex() const;
  bool operator==(const Components&) const = default;
};

enum class AlphaPolicy {
  // Keep an alpha part when the text has one.
  retain,
  // Composite over white and write opaque.
  flatten,
  // Ignore alpha.
  drop
};

struct RGBA {
  std::uint8_t red, green, blue, alpha;
  bool operator==(const RGBA&) const = default;
};

QString hexString(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha);
QString hexString(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
std::optional<Components> components(const QString& text);
// None also when the alpha is 0.
std::optional<RGBA> parse(const QString& text);
// Whether the trimmed text without one leading '#' has 4 or 8 characters (not parsed).
bool hasAlpha(const QString& text);
// True for blank text and for text that parses with an explicit alpha of 0.
bool representsNoColor(const QString& text);
// None for text that does not parse and for an alpha of 0, under every policy.
std::optional<QString> canonicalize(const QString& text, AlphaPolicy alphaPolicy);
// #RRGGBB, or #RRGGBBFF with includingAlpha; bits above 23 are ignored.
QString hexString(std::uint32_t rgbInt, bool includingAlpha);
// The colour flattened onto white, packed; none when the text does not parse or its
// alpha is 0.
std::optional<std::uint32_t> rgbInt(const QString& text);
// Red, green and blue as written, packed; an alpha of 0 still gives a value.
std::optional<std::uint32_t> rgbIntDroppingAlpha(const QString& text);

} // namespace zentact::ColorHex
