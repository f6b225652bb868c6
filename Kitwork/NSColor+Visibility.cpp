#include "Kitwork/NSColor+Visibility.h"

#include "Hexhue/ColorVisibility.h"
#include "ui/application/GlobalDefaults.h"

namespace zentact {
namespace {

std::optional<QColor> resolve(const std::optional<ui::Color>& color) {
  if (!color) return std::nullopt;
  return color->cgColor();
}

} // namespace

double luminanceValue(const ui::Color& color) {
  return luminanceValue(color.cgColor());
}

ui::Color visibleColorAgainst(const ui::Color& color,
                              const std::optional<ui::Color>& backgroundColor, bool inDarkMode,
                              double minimumLuminanceDiff) {
  return visibleColorAgainst(color.cgColor(), resolve(backgroundColor), inDarkMode,
                             minimumLuminanceDiff);
}

ui::Color visibleColorPreservingDepth(const ui::Color& color,
                                      const std::optional<ui::Color>& against, bool inDarkMode,
                                      double minimumLuminanceDiff) {
  return visibleColorPreservingDepth(color.cgColor(), resolve(against), inDarkMode,
                                     minimumLuminanceDiff);
}

ui::Color adjustColorForVisibility(const ui::Color& color, double backgroundLuminance,
                                   double byPercentage, bool inDarkMode) {
  return adjustColorForVisibility(color.cgColor(), backgroundLuminance, byPercentage, inDarkMode);
}

ui::Color makeLighter(const ui::Color& color, double against, double byPercentage,
                      bool inDarkMode) {
  return makeLighter(color.cgColor(), against, byPercentage, inDarkMode);
}

ui::Color makeDarker(const ui::Color& color, double against, double byPercentage, bool inDarkMode) {
  return makeDarker(color.cgColor(), against, byPercentage, inDarkMode);
}

ui::Color getOpaqueColor(const ui::Color& color, const std::optional<ui::Color>& background) {
  return opaqueColorBlended(color.cgColor(), resolve(background), isAppInDarkAppearance());
}

ColorComponents getColorComponents(const ui::Color& color) {
  return colorComponents(color.cgColor());
}

std::optional<ui::Color> adjustingBrightness(const ui::Color& color, double amount) {
  const QColor adjusted = adjustingBrightness(color.cgColor(), amount);
  if (!adjusted.isValid()) return std::nullopt;
  return ui::Color(adjusted);
}

std::uint32_t rgbInt(const ui::Color& color) {
  return rgbInt(color.cgColor());
}

ui::Color themedControlBackgroundColor() {
  if (isAppInDarkAppearance())
    return ui::Color(QColor::fromRgbF(0.37169036f, 0.37661955f, 0.38515007f, 1.0f));
  return ui::Color(QColor(255, 255, 255));
}

bool isIncreaseContrastAccessibilityOn() {
  return ui::AccessibilityDisplayOptions::current().increaseContrast;
}

bool differentiateWithoutColorAccessibilityOn() {
  return ui::AccessibilityDisplayOptions::current().differentiateWithoutColor;
}

bool isAppInDarkAppearance() {
  return isDarkMode(ui::Appearance::effectiveApplicationAppearance());
}

bool isDarkMode(const ui::Appearance& appearance) {
  QString match = appearance.bestMatch(
      {QLatin1String(ui::Appearance::kAqua), QLatin1String(ui::Appearance::kDarkAqua)});
  if (match.isEmpty()) match = QLatin1String(ui::Appearance::kAqua);
  return match == QLatin1String(ui::Appearance::kDarkAqua);
}

} // namespace zentact
