#pragma once
// basis::Date: an instant, as double seconds since the reference date
// 2001-01-01T00:00:00Z (Unix time 978307200). Plain value, any thread.

#include <compare>

namespace basis {

class Date {
public:
  static constexpr double kUnixOffset = 978307200.0;

  constexpr Date() = default;
  constexpr explicit Date(double secondsSinceReferenceDate) : seconds_(secondsSinceReferenceDate) {}

  static constexpr Date fromUnix(double unixSeconds) { return Date(unixSeconds - kUnixOffset); }
  // Now, on the installed basis::Clock (tests install a TestClock).
  static Date now();
  // Far outside any real date, as the platform defines them (year 1 and year 4001).
  static constexpr Date distantPast() { return Date(-63114076800.0); }
  static constexpr Date distantFuture() { return Date(63113904000.0); }

  constexpr double secondsSinceReferenceDate() const { return seconds_; }
  constexpr double unixTime() const { return seconds_ + kUnixOffset; }
  constexpr double timeIntervalSince(Date other) const { return seconds_ - other.seconds_; }
  constexpr Date addingTimeInterval(double seconds) const { return Date(seconds_ + seconds); }

  constexpr auto operator<=>(const Date&) const = default;

private:
  double seconds_ = 0;
};

} // namespace basis
