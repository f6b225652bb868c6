#pragma once
// VCardDateFormatter: the date formatter handed to every parse and generate call.
// Only date-time values use it: they set its pattern and zone and format their
// components with it. The caller owns it; the reader makes one per card. Digits are
// always ASCII and the calendar Gregorian, whatever the user's locale.
//
// Patterns know the letters the vCard forms need: yyyy, MM, dd, HH, mm, ss, Z (+0530)
// and ZZZZZ (+05:30, Z for a zero offset), with literal text in single quotes.
//
// Thread-safety: one thread at a time.

#include <QString>

#include <optional>

namespace zentact::vcard {

// The zone of date components: UTC, or a fixed offset east of UTC.
struct VCardTimeZone {
  bool utc = false;
  int offsetSeconds = 0;
  static VCardTimeZone universal() { return {true, 0}; }
  static VCardTimeZone fixed(int seconds) { return {false, seconds}; }
  bool operator==(const VCardTimeZone&) const = default;
};

// Broken-down date and time; each field may be absent.
struct VCardDateComponents {
  std::optional<int> year, month, day, hour, minute, second;
  std::optional<VCardTimeZone> zone;
  bool operator==(const VCardDateComponents&) const = default;
};

class VCardDateFormatter {
public:
  VCardDateFormatter() = default;

  const QString& dateFormat() const { return pattern_; }
  void setDateFormat(const QString& pattern) { pattern_ = pattern; }
  // The zone the Z letters write; none writes them as UTC (the values set a pattern
  // with Z letters only for components that carry a zone).
  const std::optional<VCardTimeZone>& timeZone() const { return zone_; }
  void setTimeZone(std::optional<VCardTimeZone> zone) { zone_ = zone; }

  // Formats fields that are already expressed in the formatter's zone; absent fields
  // count as 0 (year 2000, month and day 1 when absent).
  QString stringFromFields(const VCardDateComponents& fields) const;

private:
  QString pattern_;
  std::optional<VCardTimeZone> zone_;
};

} // namespace zentact::vcard
