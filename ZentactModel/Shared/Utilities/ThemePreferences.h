#pragma once
// The user's choice of colour theme for each system appearance: which theme to show
// while the system is light and which while it is dark, kept as the texts "light" and
// "dark" under "themeForSystemLight" and "themeForSystemDark". Until a choice is stored,
// the older single preference ("alwaysUseMode", else "alarmsAlwaysUseMode") decides,
// and the first stored choice writes the pair it gave so that nothing changes silently.
//
// "ThemePreferencesDidChange" is posted on the default centre, on the caller's thread,
// whenever the effective pair changes. Relies on the defaults' own thread safety.

#include "basis/defaults/UserDefaults.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace zentact {

enum class AppearanceTheme : std::int64_t { light = 0, dark = 1 };

// The application-wide appearance choice of the older preference and of the presets.
enum class AppAppearanceStyle : std::int64_t { followSystem = 0, alwaysDark = 1, alwaysLight = 2 };

inline const QString kAppearanceNameAqua = QStringLiteral("NSAppearanceNameAqua");
inline const QString kAppearanceNameDarkAqua = QStringLiteral("NSAppearanceNameDarkAqua");

class ThemePreferences {
public:
  inline static const QString kLightThemeKey = QStringLiteral("themeForSystemLight");
  inline static const QString kDarkThemeKey = QStringLiteral("themeForSystemDark");
  inline static const QString kDidChangeNotification = QStringLiteral("ThemePreferencesDidChange");

  explicit ThemePreferences(std::shared_ptr<basis::UserDefaults> defaults);
  // Over the standard defaults.
  static ThemePreferences& shared();

  AppearanceTheme themeForSystemAppearance(AppearanceTheme systemAppearance) const;
  void setTheme(AppearanceTheme theme, AppearanceTheme systemAppearance);
  // None when no override is needed (the chosen theme is the system's own).
  std::optional<QString> appearanceNameForSystemAppearance(AppearanceTheme systemAppearance) const;
  void applyPreset(std::int64_t style);
  // False for values above 2.
  bool matchesPreset(std::int64_t style) const;

private:
  bool hasStoredThemeChoice() const;
  std::pair<AppearanceTheme, AppearanceTheme> currentPair() const;
  void storeTheme(AppearanceTheme theme, AppearanceTheme systemAppearance);
  void postIfChanged(const std::pair<AppearanceTheme, AppearanceTheme>& before);

  std::shared_ptr<basis::UserDefaults> defaults_;
};

} // namespace zentact
