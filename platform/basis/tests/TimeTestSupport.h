#pragma once
// Helpers for the time tests: instants written as UTC fields, and scoped changes of the
// environment, the process default zone and the current locale.

#include "basis/time/Date.h"
#include "basis/time/Locale.h"
#include "basis/time/TimeZone.h"

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace timetest {

// Days from 1970-01-01 to a proleptic Gregorian civil date (H. Hinnant's algorithm),
// independent of the code under test.
constexpr long long daysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + (long long)doe - 719468;
}

// The instant of these UTC wall-clock fields.
constexpr basis::Date utc(long long y, unsigned mo, unsigned d, int h = 0, int mi = 0,
                          double s = 0) {
  return basis::Date::fromUnix(double(daysFromCivil(y, mo, d)) * 86400.0 + h * 3600.0 + mi * 60.0 +
                               s);
}

inline basis::TimeZone zone(const char* name) {
  auto z = basis::TimeZone::withIdentifier(QString::fromLatin1(name));
  if (!z) throw std::runtime_error(std::string("no zone ") + name);
  return *z;
}

// Sets (or, with nullptr, unsets) environment variables; restores them at the end.
class ScopedEnv {
public:
  ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name);
      saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
      if (value)
        setenv(name, value, 1);
      else
        unsetenv(name);
    }
    basis::TimeZone::resetSystem();
  }
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
    basis::TimeZone::resetSystem();
  }

private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class ScopedDefaultZone {
public:
  explicit ScopedDefaultZone(const basis::TimeZone& zone) { basis::TimeZone::setDefaultZone(zone); }
  ~ScopedDefaultZone() { basis::TimeZone::resetDefaultZone(); }
};

class ScopedCurrentLocale {
public:
  explicit ScopedCurrentLocale(const char* identifier) {
    basis::Locale::setCurrent(basis::Locale(QString::fromLatin1(identifier)));
  }
  ~ScopedCurrentLocale() { basis::Locale::resetCurrent(); }
};

} // namespace timetest
