#pragma once
// Fill-in values of Group Dovi templates: plain text or a floating calendar value (a date,
// a time of day, a date with a time, a range of dates) that belongs to no time zone, with
// the one strict text form every value is stored in and the bridge to instants that date
// editors and formatting need. Plain values; every operation is pure, any thread.

#include "ZentactModel/GroupDovi/GroupDoviEnums.h"
#include "basis/core/Error.h"
#include "basis/time/Date.h"
#include "basis/time/TimeZone.h"

#include <QString>

#include <optional>
#include <variant>

namespace zentact {

class GroupDoviFloatingDate {
public:
  // Nothing unless the Gregorian calendar has that day, in the years 1 to 9999.
  static std::optional<GroupDoviFloatingDate> make(int year, int month, int day);
  int year() const { return year_; }
  int month() const { return month_; }
  int day() const { return day_; }
  auto operator<=>(const GroupDoviFloatingDate&) const = default;

private:
  GroupDoviFloatingDate(int year, int month, int day) : year_(year), month_(month), day_(day) {}
  int year_;
  int month_;
  int day_;
};

class GroupDoviFloatingTime {
public:
  static std::optional<GroupDoviFloatingTime> make(int hour, int minute);
  int hour() const { return hour_; }
  int minute() const { return minute_; }
  bool operator==(const GroupDoviFloatingTime&) const = default;

private:
  GroupDoviFloatingTime(int hour, int minute) : hour_(hour), minute_(minute) {}
  int hour_;
  int minute_;
};

struct GroupDoviFloatingDateTime {
  GroupDoviFloatingDate date;
  GroupDoviFloatingTime time;
  bool operator==(const GroupDoviFloatingDateTime&) const = default;
};

class GroupDoviFloatingDateRange {
public:
  // Nothing when end comes before start; a range of one day is fine.
  static std::optional<GroupDoviFloatingDateRange> make(GroupDoviFloatingDate start,
                                                        GroupDoviFloatingDate end);
  GroupDoviFloatingDate start() const { return start_; }
  GroupDoviFloatingDate end() const { return end_; }
  bool operator==(const GroupDoviFloatingDateRange&) const = default;

private:
  GroupDoviFloatingDateRange(GroupDoviFloatingDate start, GroupDoviFloatingDate end)
      : start_(start), end_(end) {}
  GroupDoviFloatingDate start_;
  GroupDoviFloatingDate end_;
};

class GroupDoviValue {
public:
  using Storage = std::variant<QString, GroupDoviFloatingDate, GroupDoviFloatingTime,
                               GroupDoviFloatingDateTime, GroupDoviFloatingDateRange>;
  GroupDoviValue(QString text) : storage_(std::move(text)) {}
  GroupDoviValue(GroupDoviFloatingDate date) : storage_(date) {}
  GroupDoviValue(GroupDoviFloatingTime time) : storage_(time) {}
  GroupDoviValue(GroupDoviFloatingDateTime dateTime) : storage_(dateTime) {}
  GroupDoviValue(GroupDoviFloatingDateRange range) : storage_(range) {}

  GroupDoviPlaceholderValueType valueType() const {
    return static_cast<GroupDoviPlaceholderValueType>(storage_.index());
  }
  const Storage& storage() const { return storage_; }
  template <typename T>
  const T* get() const {
    return std::get_if<T>(&storage_);
  }
  bool operator==(const GroupDoviValue&) const = default;

private:
  Storage storage_;
};

// A text refused by GroupDoviValueCodec::decode, unchanged, with the type asked for.
class GroupDoviValueCodecError : public basis::Exception {
public:
  GroupDoviValueCodecError(QString text, GroupDoviPlaceholderValueType type);
  const QString& text() const { return text_; }
  GroupDoviPlaceholderValueType type() const { return type_; }

private:
  QString text_;
  GroupDoviPlaceholderValueType type_;
};

namespace GroupDoviValueCodec {
QString encode(const GroupDoviValue& value);
// Strict: ASCII digits, exact lengths, no trimming. Throws GroupDoviValueCodecError.
GroupDoviValue decode(const QString& text, GroupDoviPlaceholderValueType type);
// Dates at 12:00, times on 1 January 2001, date-times as they are, all in the zero-offset
// zone; nothing for text and ranges.
std::optional<basis::Date> utcAnchorDate(const GroupDoviValue& value);
// The minute of the instant as seen in zone; seconds are dropped, not rounded.
std::optional<GroupDoviFloatingDateTime> floatingDateTime(basis::Date instant,
                                                          const basis::TimeZone& zone);
// The fixed zone of zero seconds from GMT in which floating values become instants.
const basis::TimeZone& zeroOffsetZone();
} // namespace GroupDoviValueCodec

} // namespace zentact
