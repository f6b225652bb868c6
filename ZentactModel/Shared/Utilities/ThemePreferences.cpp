#include "ThemePreferences.h"

#include "basis/notify/NotificationCenter.h"

namespace zentact {

namespace {

const QString kLegacyModeKey = QStringLiteral("alwaysUseMode");
const QString kLegacyAlarmsModeKey = QStringLiteral("alarmsAlwaysUseMode");

const QString& keyFor(AppearanceTheme systemAppearance) {
  return systemAppearance == AppearanceTheme::dark ? ThemePreferences::kDarkThemeKey
                                                   : ThemePreferences::kLightThemeKey;
}

QString textOf(AppearanceTheme theme) {
  return theme == AppearanceTheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

} // namespace

ThemePreferences::ThemePreferences(std::shared_ptr<basis::UserDefaults> defaults)
    : defaults_(std::move(defaults)) {}

ThemePreferences& ThemePreferences::shared() {
  static ThemePreferences preferences(basis::UserDefaults::standard());
  return preferences;
}

bool ThemePreferences::hasStoredThemeChoice() const {
  return !defaults_->objectForKey(kLightThemeKey).isNull() ||
         !defaults_->objectForKey(kDarkThemeKey).isNull();
}

AppearanceTheme ThemePreferences::themeForSystemAppearance(AppearanceTheme systemAppearance) const {
  if (hasStoredThemeChoice()) {
    const basis::Value stored = defaults_->objectForKey(keyFor(systemAppearance));
    const QString* text = stored.stringIf();
    if (text && *text == QLatin1String("light")) return AppearanceTheme::light;
    if (text && *text == QLatin1String("dark")) return AppearanceTheme::dark;
    return systemAppearance;
  }
  const QString& legacyKey =
      defaults_->objectForKey(kLegacyModeKey).isNull() ? kLegacyAlarmsModeKey : kLegacyModeKey;
  switch (defaults_->integerForKey(legacyKey)) {
    case 1:
      return AppearanceTheme::dark;
    case 2:
      return AppearanceTheme::light;
    default:
      return systemAppearance;
  }
}

std::pair<AppearanceTheme, AppearanceTheme> ThemePreferences::currentPair() const {
  return {themeForSystemAppearance(AppearanceTheme::light),
          themeForSystemAppearance(AppearanceTheme::dark)};
}

void ThemePreferences::storeTheme(AppearanceTheme theme, AppearanceTheme systemAppearance) {
  defaults_->set(keyFor(systemAppearance), textOf(theme));
}

void ThemePreferences::postIfChanged(const std::pair<AppearanceTheme, AppearanceTheme>& before) {
  if (currentPair() != before)
    basis::NotificationCenter::defaultCenter().post(kDidChangeNotification, this);
}

void ThemePreferences::setTheme(AppearanceTheme theme, AppearanceTheme systemAppearance) {
  const auto before = currentPair();
  if (!hasStoredThemeChoice()) {
    storeTheme(before.first, AppearanceTheme::light);
    storeTheme(before.second, AppearanceTheme::dark);
  }
  storeTheme(theme, systemAppearance);
  postIfChanged(before);
}

std::optional<QString> ThemePreferences::appearanceNameForSystemAppearance(
    AppearanceTheme systemAppearance) const {
  const AppearanceTheme theme = themeForSystemAppearance(systemAppearance);
  if (theme == systemAppearance) return std::nullopt;
  return theme == AppearanceTheme::dark ? kAppearanceNameDarkAqua : kAppearanceNameAqua;
}

void ThemePreferences::applyPreset(std::int64_t style) {
  const auto before = currentPair();
  storeTheme(style == 1 ? AppearanceTheme::dark : AppearanceTheme::light, AppearanceTheme::light);
  storeTheme(style != 2 ? AppearanceTheme::dark : AppearanceTheme::light, AppearanceTheme::dark);
  postIfChanged(before);
}

bool ThemePreferences::matchesPreset(std::int64_t style) const {
  if (style > 2) return false;
  const auto [light, dark] = currentPair();
  return (light == AppearanceTheme::dark) == (style == 1) &&
         (dark == AppearanceTheme::dark) == (style != 2);
}

} // namespace zentact
