#pragma once
// Colour maths on QColor: luminance, moving a text colour far enough from its
// background to stay readable, flattening a translucent colour onto a background,
// brightness, and colours packed as 0xRRGGBB.
//
// Components are read as RGB floats (sRGB, the one RGB space QColor has; extended-range
// colours keep their values outside 0...1). An invalid colour is one that "cannot be
// converted": its luminance is 0 and the functions that need its components return it
// unchanged. Blending by a fraction f mixes every component, alpha included, as
// (1 − f) × colour + f × other.
//
// Pure functions (randomColor() draws from the process's random generator); any thread.

#include <QColor>

#include <cstdint>
#include <optional>

namespace zentact {

// 0.299 R + 0.587 G + 0.114 B; 0 for an invalid colour.
double luminanceValue(const QColor& color);

// `color` moved towards black (on a light background) or white until its luminance
// differs from the background's by `minimumLuminanceDiff`. No background: black when
// `inDarkMode`, else white. Two near-white colours (both at least 0.98) need 0.3 more.
QColor visibleColorAgainst(const QColor& color, const std::optional<QColor>& backgroundColor,
                           bool inDarkMode, double minimumLuminanceDiff);
// The same, keeping the colour on its side of the background (lighter stays lighter)
// where the range allows.
QColor visibleColorPreservingDepth(const QColor& color, const std::optional<QColor>& against,
                                   bool inDarkMode, double minimumLuminanceDiff);
// makeDarker on a light background (luminance above 0.5), else makeLighter.
QColor adjustColorForVisibility(const QColor& color, double backgroundLuminance,
                                double byPercentage, bool inDarkMode);
// Blended with white (black) by the fraction; the other arguments do not change it.
QColor makeLighter(const QColor& color, double against, double byPercentage, bool inDarkMode);
QColor makeDarker(const QColor& color, double against, double byPercentage, bool inDarkMode);

// A translucent colour composited onto the background (none: black in a dark
// appearance, white in a light one); opaque, fully transparent and invalid colours
// come back unchanged.
QColor opaqueColorBlended(const QColor& color, const std::optional<QColor>& backgroundColor,
                          bool appInDarkAppearance);

struct ColorComponents {
  double red = 0, green = 0, blue = 0, alpha = 1;
  bool operator==(const ColorComponents&) const = default;
};
// (0, 0, 0, 1) for an invalid colour.
ColorComponents colorComponents(const QColor& color);

// Brightness moved by `amount` (saturation corrected as lightness changes); an invalid
// colour reads as black.
QColor adjustingBrightness(const QColor& color, double amount);

// 0xRRGGBB: each channel clamped to 0...1, times 255, truncated (0.5 gives 127).
// Extended-range colours are measured in Display P3 first; invalid colours give 0.
std::uint32_t rgbInt(const QColor& color);
// Opaque; bits above 23 are ignored.
QColor colorFromRgbInt(std::uint32_t rgbInt);
// Three uniform draws 0...255 (red, green, blue), opaque.
QColor randomColor();

} // namespace zentact
