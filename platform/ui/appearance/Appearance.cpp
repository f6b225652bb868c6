#include "ui/appearance/Appearance.h"

#include "ui/appearance/AppearanceTree.h"
#include "ui/application/GlobalDefaults.h"

#include <algorithm>
#include <vector>

namespace ui {

namespace {

struct AppearanceState {
  std::optional<Appearance> application;
  std::optional<Appearance> system;
  std::vector<Appearance> drawing; // innermost last
};

AppearanceState& state() {
  static AppearanceState s;
  return s;
}

bool isDarkName(const QString& name) {
  return name == QLatin1String(Appearance::kDarkAqua) ||
         name == QLatin1String(Appearance::kVibrantDark) ||
         name == QLatin1String("NSAppearanceNameAccessibilityHighContrastDarkAqua");
}

} // namespace

Appearance Appearance::named(const QString& name) {
  static const QStringList known = {QLatin1String(kAqua), QLatin1String(kDarkAqua),
                                    QLatin1String(kVibrantLight), QLatin1String(kVibrantDark)};
  return Appearance(known.contains(name) ? name : QLatin1String(kAqua));
}

bool Appearance::isDark() const {
  return isDarkName(name_);
}

QString Appearance::bestMatch(const std::initializer_list<QString>& names) const {
  for (const QString& n : names) {
    if (n == name_) return n;
  }
  for (const QString& n : names) {
    if (isDarkName(n) == isDark()) return n;
  }
  return QString();
}

std::optional<Appearance> Appearance::applicationAppearance() {
  return state().application;
}

void Appearance::setApplicationAppearance(std::optional<Appearance> appearance) {
  const Appearance before = effectiveApplicationAppearance();
  state().application = std::move(appearance);
  if (effectiveApplicationAppearance() != before) detail::applicationAppearanceChanged();
}

Appearance Appearance::effectiveApplicationAppearance() {
  if (state().application) return *state().application;
  return systemAppearance();
}

Appearance Appearance::systemAppearance() {
  // Read once: painting asks for it for every view.
  if (!state().system) state().system = settingAppearance();
  return *state().system;
}

Appearance Appearance::settingAppearance() {
  return globalString(QStringLiteral("AppleInterfaceStyle")) == QLatin1String("Dark") ? dark()
                                                                                      : light();
}

void Appearance::reloadSystemAppearance() {
  setSystemAppearance(settingAppearance());
}

void Appearance::setSystemAppearance(const Appearance& appearance) {
  const Appearance before = effectiveApplicationAppearance();
  state().system = appearance;
  if (effectiveApplicationAppearance() != before) detail::applicationAppearanceChanged();
}

Appearance Appearance::currentDrawingAppearance() {
  if (!state().drawing.empty()) return state().drawing.back();
  return effectiveApplicationAppearance();
}

void Appearance::performAsCurrentDrawingAppearance(const std::function<void()>& block) const {
  auto& stack = state().drawing;
  stack.push_back(*this);
  struct Pop {
    std::vector<Appearance>& stack;
    ~Pop() { stack.pop_back(); }
  } pop{stack};
  block();
}

Color Color::dynamic(const QColor& light, const QColor& dark) {
  return dynamic([light, dark](const Appearance& a) { return a.isDark() ? dark : light; });
}

Color Color::dynamic(std::function<QColor(const Appearance&)> provider) {
  Color c;
  c.provider_ =
      std::make_shared<const std::function<QColor(const Appearance&)>>(std::move(provider));
  return c;
}

QColor Color::resolved(const Appearance& appearance) const {
  return provider_ ? (*provider_)(appearance) : fixed_;
}

Color Color::withAlphaComponent(double alpha) const {
  if (!provider_) {
    QColor c = fixed_;
    c.setAlphaF(static_cast<float>(alpha));
    return c;
  }
  auto inner = provider_;
  return dynamic([inner, alpha](const Appearance& a) {
    QColor c = (*inner)(a);
    c.setAlphaF(static_cast<float>(alpha));
    return c;
  });
}

std::optional<QColor> Color::usingColorSpace(ColorSpace space) const {
  const QColor c = cgColor();
  if (!c.isValid()) return std::nullopt;
  switch (space) {
    case ColorSpace::sRGB:
    case ColorSpace::genericRGB:
    case ColorSpace::deviceRGB: {
      const QColor e = c.toExtendedRgb();
      QColor rgb;
      rgb.setRgbF(std::clamp(e.redF(), 0.0f, 1.0f), std::clamp(e.greenF(), 0.0f, 1.0f),
                  std::clamp(e.blueF(), 0.0f, 1.0f), e.alphaF());
      return rgb;
    }
    case ColorSpace::extendedSRGB:
      return c.toExtendedRgb();
    case ColorSpace::genericGray: {
      // The grey of the same luminance.
      const QColor e = c.toRgb();
      const float l =
          std::clamp(0.299f * e.redF() + 0.587f * e.greenF() + 0.114f * e.blueF(), 0.0f, 1.0f);
      QColor grey;
      grey.setRgbF(l, l, l, e.alphaF());
      return grey;
    }
  }
  return std::nullopt;
}

namespace {
QColor grey(int value, double alpha) {
  QColor c(value, value, value);
  c.setAlphaF(static_cast<float>(alpha));
  return c;
}
} // namespace

Color Color::labelColor() {
  return dynamic(grey(0, 0.85), grey(255, 0.85));
}
Color Color::secondaryLabelColor() {
  return dynamic(grey(0, 0.5), grey(255, 0.55));
}
Color Color::tertiaryLabelColor() {
  return dynamic(grey(0, 0.26), grey(255, 0.25));
}
Color Color::quaternaryLabelColor() {
  return dynamic(grey(0, 0.1), grey(255, 0.1));
}
Color Color::textColor() {
  return dynamic(grey(0, 1), grey(255, 1));
}
Color Color::textBackgroundColor() {
  return dynamic(grey(255, 1), grey(30, 1));
}
Color Color::windowBackgroundColor() {
  return dynamic(grey(236, 1), grey(50, 1));
}
Color Color::controlBackgroundColor() {
  return dynamic(grey(255, 1), grey(30, 1));
}
Color Color::controlColor() {
  return dynamic(grey(255, 1), grey(255, 0.25));
}
Color Color::separatorColor() {
  return dynamic(grey(0, 0.1), grey(255, 0.1));
}
Color Color::gridColor() {
  return dynamic(grey(230, 1), grey(26, 1));
}
Color Color::selectedContentBackgroundColor() {
  return dynamic(QColor(0, 100, 225), QColor(0, 88, 208));
}
Color Color::unemphasizedSelectedContentBackgroundColor() {
  return dynamic(grey(220, 1), grey(70, 1));
}
Color Color::controlAccentColor() {
  return dynamic(QColor(0, 122, 255), QColor(10, 132, 255));
}
Color Color::linkColor() {
  return dynamic(QColor(0, 104, 218), QColor(65, 156, 255));
}

} // namespace ui
