#pragma once
// basis::Locale: a language with optional script and region, and the cultural data that
// ICU holds for it (week rules, measurement system, separators, display names).
//
// The user's locale comes from the environment: LC_ALL, else LC_MESSAGES, else LANG
// ("de_DE.UTF-8" gives de_DE; "C" and "POSIX" give en_US_POSIX), else the first entry of
// LANGUAGE. current() is that locale unless a test or the application set another.
// Machine text (ISO dates, stored numbers) uses enUSPOSIX(), never current().
//
// Thread-safety: an immutable value shared by copies; every method and every static may
// be called from any thread.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace basis {

namespace time_detail {
struct IcuAccess;
}

class Locale {
public:
  // "en_US", "de-DE", "zh_Hant_TW", "fr"; the identifier is kept as given.
  explicit Locale(const QString& identifier);

  static Locale enUSPOSIX();
  // The locale of the environment, read at each call.
  static Locale system();
  // system() unless setCurrent() installed another.
  static Locale current();
  static void setCurrent(const Locale& locale);
  static void resetCurrent();
  // Language tags the user prefers, most preferred first ("de-DE", "en"): LANGUAGE's
  // entries, then the language of the locale; never empty ("en-US" when nothing is set).
  static QStringList preferredLanguages();
  // Upper-case two-letter ISO 3166 region codes that ICU knows.
  static QStringList isoRegionCodes();

  QString identifier() const;
  // ISO 639 code ("en"); empty for the root locale.
  QString languageCode() const;
  // ISO 3166 code ("US"); none when the identifier names no region.
  std::optional<QString> regionCode() const;
  // ISO 15924 code ("Hant"); none when the identifier names no script.
  std::optional<QString> scriptCode() const;

  // Display names in this locale's language; none when ICU has no name for the code.
  std::optional<QString> localizedStringForIdentifier(const QString& identifier) const;
  std::optional<QString> localizedStringForLanguageCode(const QString& languageCode) const;
  std::optional<QString> localizedStringForRegionCode(const QString& regionCode) const;

  // False only for the US customary system (the UK counts as metric).
  bool usesMetricSystem() const;
  // 1 = Sunday ... 7 = Saturday, from the locale's region.
  int firstWeekday() const;
  // Days of the first week that must fall in the new year (1 in the US, 4 in Germany).
  int minimumDaysInFirstWeek() const;
  QString decimalSeparator() const;
  QString groupingSeparator() const;

  bool operator==(const Locale& other) const { return identifier() == other.identifier(); }
  bool operator!=(const Locale& other) const { return !(*this == other); }

private:
  struct Impl;
  std::shared_ptr<const Impl> impl_;
  friend struct time_detail::IcuAccess;
};

} // namespace basis
