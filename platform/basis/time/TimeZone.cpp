#include "basis/time/TimeZone.h"

#include "basis/time/Locale.h"
#include "basis/time/TimeIcu.h"

#include <unicode/basictz.h>
#include <unicode/simpletz.h>
#include <unicode/strenum.h>
#include <unicode/tztrans.h>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

namespace basis {

using time_detail::aliasOf;
using time_detail::toQString;
using time_detail::toUDate;

struct TimeZone::Impl {
  QString identifier;
  // ICU zones compute offsets in const methods, but some fill caches lazily; one lock per
  // zone keeps concurrent readers of a shared zone apart.
  mutable std::mutex mutex;
  std::unique_ptr<icu::TimeZone> zone;
};

namespace {

const char16_t kUnknownId[] = u"Etc/Unknown";

std::shared_ptr<const TimeZone::Impl> makeImpl(std::unique_ptr<icu::TimeZone> zone,
                                               QString identifier) {
  auto impl = std::make_shared<TimeZone::Impl>();
  impl->identifier = std::move(identifier);
  impl->zone = std::move(zone);
  return impl;
}

// The tz name in a zoneinfo path ("/usr/share/zoneinfo/Europe/Berlin" -> "Europe/Berlin").
QString zoneNameFromPath(const QString& path) {
  static const QString marker = QStringLiteral("zoneinfo/");
  const int at = int(path.lastIndexOf(marker));
  if (at < 0) return {};
  QString name = path.mid(at + marker.size());
  for (const char* prefix : {"posix/", "right/"}) {
    if (name.startsWith(QLatin1String(prefix))) name = name.mid(int(strlen(prefix)));
  }
  return name;
}

// TZ first (a name, ":name" or a zoneinfo path), then the /etc/localtime link, then
// /etc/timezone. A machine that names no known zone runs on GMT.
std::optional<TimeZone> detectSystemZone() {
  QString tz = qEnvironmentVariable("TZ");
  if (tz.startsWith(QLatin1Char(':'))) tz = tz.mid(1);
  if (!tz.isEmpty()) {
    const QString name = tz.startsWith(QLatin1Char('/')) ? zoneNameFromPath(tz) : tz;
    if (auto zone = TimeZone::withIdentifier(name)) return zone;
  }
  const QFileInfo localtime(QStringLiteral("/etc/localtime"));
  if (localtime.isSymLink()) {
    if (auto zone = TimeZone::withIdentifier(zoneNameFromPath(localtime.symLinkTarget())))
      return zone;
  }
  QFile file(QStringLiteral("/etc/timezone"));
  if (file.open(QIODevice::ReadOnly)) {
    if (auto zone = TimeZone::withIdentifier(QString::fromUtf8(file.readLine()).trimmed()))
      return zone;
  }
  return std::nullopt;
}

struct ZoneState {
  std::mutex mutex;
  std::optional<TimeZone> system;
  std::optional<TimeZone> defaultZone;
};
ZoneState& zoneState() {
  static ZoneState state;
  return state;
}

TimeZone namedZone(const char* name) {
  auto zone = TimeZone::withIdentifier(QString::fromLatin1(name));
  if (!zone) std::abort(); // ICU's own data always has these names
  return *zone;
}

} // namespace

std::optional<TimeZone> TimeZone::withIdentifier(const QString& identifier) {
  if (identifier.isEmpty() || identifier == QStringView(kUnknownId)) return std::nullopt;
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(aliasOf(identifier)));
  if (!zone) return std::nullopt;
  icu::UnicodeString id;
  zone->getID(id);
  if (id == icu::UnicodeString(kUnknownId)) return std::nullopt;
  // ICU renames custom offsets ("GMT+0530" becomes "GMT+05:30"); the zone keeps the asked name.
  zone->setID(aliasOf(identifier));
  return TimeZone(makeImpl(std::move(zone), identifier));
}

std::optional<TimeZone> TimeZone::withAbbreviation(const QString& abbreviation) {
  static const std::map<QString, const char*> table = {{"ADT", "America/Halifax"},
                                                       {"AKDT", "America/Juneau"},
                                                       {"AKST", "America/Juneau"},
                                                       {"ART", "America/Argentina/Buenos_Aires"},
                                                       {"AST", "America/Halifax"},
                                                       {"BDT", "Asia/Dhaka"},
                                                       {"BRST", "America/Sao_Paulo"},
                                                       {"BRT", "America/Sao_Paulo"},
                                                       {"BST", "Europe/London"},
                                                       {"CAT", "Africa/Harare"},
                                                       {"CDT", "America/Chicago"},
                                                       {"CEST", "Europe/Paris"},
                                                       {"CET", "Europe/Paris"},
                                                       {"CLST", "America/Santiago"},
                                                       {"CLT", "America/Santiago"},
                                                       {"COT", "America/Bogota"},
                                                       {"CST", "America/Chicago"},
                                                       {"EAT", "Africa/Addis_Ababa"},
                                                       {"EDT", "America/New_York"},
                                                       {"EEST", "Europe/Athens"},
                                                       {"EET", "Europe/Athens"},
                                                       {"EST", "America/New_York"},
                                                       {"GMT", "GMT"},
                                                       {"GST", "Asia/Dubai"},
                                                       {"HKT", "Asia/Hong_Kong"},
                                                       {"HST", "Pacific/Honolulu"},
                                                       {"ICT", "Asia/Bangkok"},
                                                       {"IRST", "Asia/Tehran"},
                                                       {"IST", "Asia/Kolkata"},
                                                       {"JST", "Asia/Tokyo"},
                                                       {"KST", "Asia/Seoul"},
                                                       {"MDT", "America/Denver"},
                                                       {"MSD", "Europe/Moscow"},
                                                       {"MSK", "Europe/Moscow"},
                                                       {"MST", "America/Denver"},
                                                       {"NZDT", "Pacific/Auckland"},
                                                       {"NZST", "Pacific/Auckland"},
                                                       {"PDT", "America/Los_Angeles"},
                                                       {"PET", "America/Lima"},
                                                       {"PHT", "Asia/Manila"},
                                                       {"PKT", "Asia/Karachi"},
                                                       {"PST", "America/Los_Angeles"},
                                                       {"SGT", "Asia/Singapore"},
                                                       {"UTC", "UTC"},
                                                       {"WAT", "Africa/Lagos"},
                                                       {"WEST", "Europe/Lisbon"},
                                                       {"WET", "Europe/Lisbon"},
                                                       {"WIT", "Asia/Jakarta"}};
  const auto it = table.find(abbreviation);
  if (it == table.end()) return std::nullopt;
  return withIdentifier(QString::fromLatin1(it->second));
}

std::optional<TimeZone> TimeZone::forSecondsFromGMT(int seconds) {
  if (seconds < -18 * 3600 || seconds > 18 * 3600) return std::nullopt;
  QString name = QStringLiteral("GMT");
  if (seconds != 0) {
    const int magnitude = std::abs(seconds);
    name += QLatin1Char(seconds < 0 ? '-' : '+');
    name += QStringLiteral("%1%2")
                .arg(magnitude / 3600, 2, 10, QLatin1Char('0'))
                .arg(magnitude / 60 % 60, 2, 10, QLatin1Char('0'));
  }
  auto zone = std::make_unique<icu::SimpleTimeZone>(seconds * 1000, aliasOf(name));
  return TimeZone(makeImpl(std::move(zone), name));
}

TimeZone TimeZone::system() {
  auto& state = zoneState();
  {
    std::lock_guard lock(state.mutex);
    if (state.system) return *state.system;
  }
  // Detected outside the lock: withIdentifier() does not need it and file reads are slow.
  const TimeZone detected = detectSystemZone().value_or(gmt());
  std::lock_guard lock(state.mutex);
  if (!state.system) state.system = detected;
  return *state.system;
}

void TimeZone::resetSystem() {
  auto& state = zoneState();
  std::lock_guard lock(state.mutex);
  state.system.reset();
}

TimeZone TimeZone::defaultZone() {
  {
    auto& state = zoneState();
    std::lock_guard lock(state.mutex);
    if (state.defaultZone) return *state.defaultZone;
  }
  return system();
}

void TimeZone::setDefaultZone(const TimeZone& zone) {
  auto& state = zoneState();
  std::lock_guard lock(state.mutex);
  state.defaultZone = zone;
}

void TimeZone::resetDefaultZone() {
  auto& state = zoneState();
  std::lock_guard lock(state.mutex);
  state.defaultZone.reset();
}

TimeZone TimeZone::universal() {
  static const TimeZone zone = namedZone("Universal");
  return zone;
}

TimeZone TimeZone::gmt() {
  static const TimeZone zone = namedZone("GMT");
  return zone;
}

TimeZone TimeZone::utc() {
  static const TimeZone zone = namedZone("UTC");
  return zone;
}

QStringList TimeZone::knownIdentifiers() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::StringEnumeration> ids(icu::TimeZone::createTimeZoneIDEnumeration(
      UCAL_ZONE_TYPE_CANONICAL_LOCATION, nullptr, nullptr, status));
  QStringList result;
  if (U_FAILURE(status) || !ids) return result;
  while (const icu::UnicodeString* id = ids->snext(status)) {
    if (U_FAILURE(status)) break;
    result.append(toQString(*id));
  }
  std::sort(result.begin(), result.end());
  return result;
}

QString TimeZone::identifier() const {
  return impl_->identifier;
}

namespace {
struct Offsets {
  int raw = 0;
  int dst = 0;
};
Offsets offsetsAt(const TimeZone::Impl& impl, Date at) {
  UErrorCode status = U_ZERO_ERROR;
  Offsets result;
  std::lock_guard lock(impl.mutex);
  impl.zone->getOffset(toUDate(at), false, result.raw, result.dst, status);
  if (U_FAILURE(status)) return {};
  return result;
}
} // namespace

int TimeZone::secondsFromGMT(Date at) const {
  const Offsets offsets = offsetsAt(*impl_, at);
  return (offsets.raw + offsets.dst) / 1000;
}

bool TimeZone::isDaylightSavingTime(Date at) const {
  return offsetsAt(*impl_, at).dst != 0;
}

double TimeZone::daylightSavingTimeOffset(Date at) const {
  return offsetsAt(*impl_, at).dst / 1000.0;
}

std::optional<Date> TimeZone::nextDaylightSavingTimeTransition(Date after) const {
  std::lock_guard lock(impl_->mutex);
  const auto* basic = dynamic_cast<const icu::BasicTimeZone*>(impl_->zone.get());
  if (!basic) return std::nullopt;
  icu::TimeZoneTransition transition;
  if (!basic->getNextTransition(toUDate(after), false, transition)) return std::nullopt;
  return time_detail::dateFromUDate(transition.getTime());
}

QString TimeZone::abbreviation(Date at) const {
  const bool daylight = isDaylightSavingTime(at);
  icu::UnicodeString name;
  std::lock_guard lock(impl_->mutex);
  impl_->zone->getDisplayName(daylight, icu::TimeZone::SHORT, icu::Locale("en_US"), name);
  return toQString(name);
}

std::optional<QString> TimeZone::localizedName(NameStyle style, const Locale& locale) const {
  icu::TimeZone::EDisplayType type = icu::TimeZone::LONG;
  bool daylight = false;
  switch (style) {
    case NameStyle::standard:
      type = icu::TimeZone::LONG;
      break;
    case NameStyle::shortStandard:
      type = icu::TimeZone::SHORT;
      break;
    case NameStyle::daylightSaving:
      type = icu::TimeZone::LONG;
      daylight = true;
      break;
    case NameStyle::shortDaylightSaving:
      type = icu::TimeZone::SHORT;
      daylight = true;
      break;
    case NameStyle::generic:
      type = icu::TimeZone::LONG_GENERIC;
      break;
    case NameStyle::shortGeneric:
      type = icu::TimeZone::SHORT_GENERIC;
      break;
  }
  icu::UnicodeString name;
  std::lock_guard lock(impl_->mutex);
  impl_->zone->getDisplayName(daylight, type, time_detail::IcuAccess::locale(locale), name);
  if (name.isEmpty()) return std::nullopt;
  return toQString(name);
}

QString TimeZone::description() const {
  const Date now = Date::now();
  QString text = impl_->identifier + QStringLiteral(" (") + abbreviation(now) +
                 QStringLiteral(") offset ") + QString::number(secondsFromGMT(now));
  if (isDaylightSavingTime(now)) text += QStringLiteral(" (Daylight)");
  return text;
}

bool TimeZone::operator==(const TimeZone& other) const {
  if (impl_ == other.impl_) return true;
  if (impl_->identifier != other.impl_->identifier) return false;
  std::scoped_lock lock(impl_->mutex, other.impl_->mutex);
  return impl_->zone->hasSameRules(*other.impl_->zone);
}

namespace time_detail {
std::unique_ptr<icu::TimeZone> IcuAccess::zone(const TimeZone& zone) {
  std::lock_guard lock(zone.impl_->mutex);
  return std::unique_ptr<icu::TimeZone>(zone.impl_->zone->clone());
}
} // namespace time_detail

} // namespace basis
