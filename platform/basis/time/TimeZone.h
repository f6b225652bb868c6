#pragma once
// basis::TimeZone: a time zone of the tz database (or a fixed offset from GMT), over ICU.
//
// Three zones are different things and are kept apart:
//   - system(): the zone of the machine (TZ, else the /etc/localtime link, else
//     /etc/timezone), read once and kept until resetSystem();
//   - defaultZone(): the process default zone that wall-clock code reads at every use;
//     it is system() until setDefaultZone() replaces it, and resetDefaultZone() returns
//     it to following system();
//   - universal(): the zone named "Universal", one per process (beside gmt() and utc()).
//
// A zone keeps the name it was asked for ("Universal", "US/Eastern" stay as given). An
// unknown name gives no zone (std::nullopt); "Etc/Unknown" is never handed out.
//
// Thread-safety: an immutable value shared by copies; every method and every static may
// be called from any thread.

#include "basis/time/Date.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace basis {

class Locale;
namespace time_detail {
struct IcuAccess;
}

class TimeZone {
public:
  // Localized name styles (TimeZone::localizedName).
  enum class NameStyle {
    standard,
    shortStandard,
    daylightSaving,
    shortDaylightSaving,
    generic,
    shortGeneric
  };

  // The zone of that tz identifier (or a custom "GMT+0530"-style name); none when unknown.
  static std::optional<TimeZone> withIdentifier(const QString& identifier);
  // Abbreviations of the platform's fixed table ("UTC", "GMT", "EST", "CET", ...).
  static std::optional<TimeZone> withAbbreviation(const QString& abbreviation);
  // A fixed offset named "GMT", "GMT+0530", "GMT-0800"; none beyond 18 hours either way.
  static std::optional<TimeZone> forSecondsFromGMT(int seconds);

  static TimeZone system();
  // Forgets the cached system zone so that the next system() reads the machine again.
  static void resetSystem();
  static TimeZone defaultZone();
  static void setDefaultZone(const TimeZone& zone);
  static void resetDefaultZone();
  static TimeZone universal();
  static TimeZone gmt();
  static TimeZone utc();

  // Sorted tz identifiers of locations ("Europe/Berlin"), the platform's known zones.
  static QStringList knownIdentifiers();

  // The identifier or fixed-offset name; also the zone's name.
  QString identifier() const;
  // Short English name at the date ("EST", "EDT", "GMT+1", "UTC").
  QString abbreviation(Date at) const;
  int secondsFromGMT(Date at) const;
  bool isDaylightSavingTime(Date at) const;
  // Seconds that daylight-saving time adds at the date (0 outside it).
  double daylightSavingTimeOffset(Date at) const;
  // The first change of offset strictly after the date; none for fixed zones.
  std::optional<Date> nextDaylightSavingTimeTransition(Date after) const;
  // The name people read, in the locale's language; none when the platform has none.
  std::optional<QString> localizedName(NameStyle style, const Locale& locale) const;
  // "America/New_York (EST) offset -18000" (" (Daylight)" added in summer), at now.
  QString description() const;

  // Same name and same rules (a zone named "UTC" is not equal to one named "GMT").
  bool operator==(const TimeZone& other) const;
  bool operator!=(const TimeZone& other) const { return !(*this == other); }

  struct Impl; // opaque: the ICU zone behind the value

private:
  explicit TimeZone(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<const Impl> impl_;
  friend struct time_detail::IcuAccess;
};

} // namespace basis
