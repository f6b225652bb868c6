#pragma once
// ui::Appearance: light or dark, as the application, a window or a view shows it, and
// ui::Color: a colour that is either fixed (a QColor) or dynamic (a colour per
// appearance, resolved where it is drawn).
//
// Inheritance: a view without an appearance of its own shows its superview's, a root
// view its window's, a window without one the application's, and the application
// without one the system's setting (light unless the "AppleInterfaceStyle" global key
// says "Dark"). Setting any of them tells every view whose effective appearance changed
// (viewDidChangeEffectiveAppearance).
//
// The current drawing appearance is what dynamic colours resolve against: the
// application's effective appearance, except inside performAsCurrentDrawingAppearance
// (and while a host paints a view, which makes the view's appearance current).
//
// Main thread only.

#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ui {

class Appearance {
public:
  static constexpr const char* kAqua = "NSAppearanceNameAqua";
  static constexpr const char* kDarkAqua = "NSAppearanceNameDarkAqua";
  static constexpr const char* kVibrantLight = "NSAppearanceNameVibrantLight";
  static constexpr const char* kVibrantDark = "NSAppearanceNameVibrantDark";

  // The appearance of that name; the light one for a name it does not know.
  static Appearance named(const QString& name);
  static Appearance light() { return named(QLatin1String(kAqua)); }
  static Appearance dark() { return named(QLatin1String(kDarkAqua)); }

  const QString& name() const { return name_; }
  bool isDark() const;
  // The first of the names that matches this appearance's kind (light or dark
  // names), the way a caller picks the variant it has; empty when none does.
  QString bestMatch(const std::initializer_list<QString>& names) const;

  // The application's own appearance (none follows the system setting).
  static std::optional<Appearance> applicationAppearance();
  static void setApplicationAppearance(std::optional<Appearance> appearance);
  static Appearance effectiveApplicationAppearance();
  // The system setting, read once from the "AppleInterfaceStyle" global key; tests
  // and the settings window change it.
  static Appearance systemAppearance();
  static void setSystemAppearance(const Appearance& appearance);
  // Reads the global key again (after the desktop's setting changed).
  static void reloadSystemAppearance();

  // The appearance dynamic colours resolve against now.
  static Appearance currentDrawingAppearance();
  // Runs the block with this appearance as the current drawing appearance.
  void performAsCurrentDrawingAppearance(const std::function<void()>& block) const;

  bool operator==(const Appearance&) const = default;

private:
  explicit Appearance(QString name) : name_(std::move(name)) {}
  static Appearance settingAppearance();
  QString name_;
};

// The colour spaces colours convert to. QColor keeps RGB in sRGB; the generic and
// device RGB spaces of the original platform are taken as sRGB here.
enum class ColorSpace { sRGB, genericRGB, deviceRGB, extendedSRGB, genericGray };

// A colour that may differ between appearances.
class Color {
public:
  // The clear colour (transparent black); an absent colour is std::optional<Color>.
  Color() : fixed_(0, 0, 0, 0) {}
  Color(const QColor& color) : fixed_(color) {} // NOLINT: a QColor is a fixed Color
  // A dynamic colour with its light and dark variants.
  static Color dynamic(const QColor& light, const QColor& dark);
  // A dynamic colour from a block that picks per appearance.
  static Color dynamic(std::function<QColor(const Appearance&)> provider);

  bool isDynamic() const { return bool(provider_); }
  // The colour for an appearance.
  QColor resolved(const Appearance& appearance) const;
  // The colour for the current drawing appearance (what a layer stores).
  QColor cgColor() const { return resolved(Appearance::currentDrawingAppearance()); }
  Color withAlphaComponent(double alpha) const;
  // The colour for the current drawing appearance in a colour space; none for a colour
  // that has no components there (an invalid one). Out-of-range components clamp,
  // except in extended sRGB.
  std::optional<QColor> usingColorSpace(ColorSpace space) const;

  // System colours, dynamic where the system's are.
  static Color labelColor();
  static Color secondaryLabelColor();
  static Color tertiaryLabelColor();
  static Color quaternaryLabelColor();
  static Color textColor();
  static Color textBackgroundColor();
  static Color windowBackgroundColor();
  static Color controlBackgroundColor();
  static Color controlColor();
  static Color separatorColor();
  static Color gridColor();
  static Color selectedContentBackgroundColor();
  static Color unemphasizedSelectedContentBackgroundColor();
  static Color controlAccentColor();
  static Color linkColor();
  static Color clearColor() { return Color(); }
  static Color darkGrayColor() { return QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3); }

  // Identity, as the original platform compares colour objects: two fixed colours with
  // equal components, or the same dynamic colour (a copy of it); two dynamic colours
  // made separately differ even when they resolve alike.
  bool operator==(const Color& other) const {
    return provider_ == other.provider_ && (provider_ || fixed_ == other.fixed_);
  }

private:
  QColor fixed_;
  std::shared_ptr<const std::function<QColor(const Appearance&)>> provider_;
};

} // namespace ui
