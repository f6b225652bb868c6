#pragma once
// Colour members on the interface's colours: luminance, readable text colours,
// flattening onto a background, packing as 0xRRGGBB, a few fixed or random colours,
// and the dark-appearance tests. The maths is Hexhue's (on QColor); these take a
// ui::Color, which is resolved for the current drawing appearance first.
//
// Pure (random() draws from the process's generator); main thread, where the current
// drawing appearance lives.

#include "ui/appearance/Appearance.h"

#include <cstdint>
#include <optional>

namespace zentact {

struct ColorComponents;

double luminanceValue(const ui::Color& color);
ui::Color visibleColorAgainst(const ui::Color& color,
                              const std::optional<ui::Color>& backgroundColor, bool inDarkMode,
                              double minimumLuminanceDiff);
ui::Color visibleColorPreservingDepth(const ui::Color& color,
                                      const std::optional<ui::Color>& against, bool inDarkMode,
                                      double minimumLuminanceDiff);
ui::Color adjustColorForVisibility(const ui::Color& color, double backgroundLuminance,
                                   double byPercentage, bool inDarkMode);
ui::Color makeLighter(const ui::Color& color, double against, double byPercentage, bool inDarkMode);
ui::Color makeDarker(const ui::Color& color, double against, double byPercentage, bool inDarkMode);
// Over no background: black when the application shows a dark appearance, else white.
ui::Color getOpaqueColor(const ui::Color& color, const std::optional<ui::Color>& background);
ColorComponents getColorComponents(const ui::Color& color);
std::optional<ui::Color> adjustingBrightness(const ui::Color& color, double amount);
std::uint32_t rgbInt(const ui::Color& color);
// Packed colours back and random colours are Hexhue's colorFromRgbInt() and
// randomColor(): a QColor is a fixed ui::Color.

// The grey of a control's background in a dark appearance, white in a light one (of the
// application's appearance at the time of the call).
ui::Color themedControlBackgroundColor();
bool isIncreaseContrastAccessibilityOn();
bool differentiateWithoutColorAccessibilityOn();

// Whether the application shows a dark appearance now.
bool isAppInDarkAppearance();
// Whether the appearance is a dark one (best match of aqua and dark aqua).
bool isDarkMode(const ui::Appearance& appearance);

} // namespace zentact
