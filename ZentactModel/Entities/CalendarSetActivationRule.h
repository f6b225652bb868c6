#pragma once
// CalendarSetActivationRule: when a smart group (a saved set of books) is to become
// active: from a time of day on chosen weekdays, or on arriving at or leaving a place.
// Default rules, a validity test, a normalisation that drops the half a rule's kind does
// not use, the activity test, the region to watch, and a JSON form. No operation of the
// system stores rules in a smart group or evaluates them yet; this is the type for
// whoever does.
//
// A plain value; any thread.

#include "VantoCore/Location/Coordinate.h"
#include "ZentactModel/Shared/Utilities/Weekday.h"
#include "basis/values/JsonCoding.h"

#include "DXCalendarDate/DXCalendarDate.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace zentact {

// A circle on the earth around a centre, with the notifications asked of a watcher.
struct CircularRegion {
  LocationCoordinate2D center;
  double radius = 0; // metres
  QString identifier;
  bool notifyOnEntry = false;
  bool notifyOnExit = false;
  // Great-circle distance from the centre at most the radius.
  bool contains(LocationCoordinate2D coordinate) const;
};

struct CalendarSetActivationRule {
  enum class ActivationType : int { time = 0, location = 1 };
  enum class LocationProximityType : int { arriving = 0, leaving = 1 };
  enum class DaysType : int { workingDays = 0, weekends = 1, everyday = 2, custom = 3 };
  struct Coordinate {
    double latitude = 0;
    double longitude = 0;
    double radius = 0;
    bool operator==(const Coordinate&) const = default;
  };
  // -1 for a part not given.
  struct TimeComponents {
    long long hour = -1;
    long long minute = -1;
    bool operator==(const TimeComponents&) const = default;
    // This time of the moment's day (seconds 0), in the moment's own zone.
    DXCalendarDate date(const DXCalendarDate& relativeTo) const;
  };

  ActivationType type = ActivationType::time;
  std::optional<QList<Weekday>> days;
  std::optional<TimeComponents> atTime;
  DaysType daysType = DaysType::custom;
  std::optional<Coordinate> location;
  std::optional<LocationProximityType> locationOriginType;
  // Free text about the place; no test reads it and equality ignores it.
  std::optional<QString> locationDetails;

  // A location rule at (0, 0, radius 0) on arriving (days ignored); any other kind with
  // the days and an unset time (-1, -1).
  static CalendarSetActivationRule newDefaultRules(ActivationType type, const QList<Weekday>& days);
  bool isValid(bool strict) const;
  // A complete rule drops the half its kind does not use.
  void finalize();
  // The moment and the place are asked for only when the test needs them; no moment
  // means now in the current zone.
  bool shouldBeActive(const std::function<std::optional<DXCalendarDate>()>& moment,
                      const std::function<std::optional<LocationCoordinate2D>()>& place) const;
  // At least 100 metres (the custom radius when given, else the stored one); entry and
  // exit notifications only without a custom radius. None without a place.
  std::optional<CircularRegion> locationRegion(const QString& identifier,
                                               std::optional<double> customRadius) const;

  bool operator==(const CalendarSetActivationRule& other) const;
};

// Localized names ("Time", "Arriving", "Working Days", …; the empty text for custom).
QString description(CalendarSetActivationRule::ActivationType type);
QString description(CalendarSetActivationRule::LocationProximityType type);
QString description(CalendarSetActivationRule::DaysType type);
// None outside the enumerations' values.
std::optional<CalendarSetActivationRule::ActivationType> activationTypeFromRawValue(long long v);
std::optional<CalendarSetActivationRule::LocationProximityType> locationProximityTypeFromRawValue(
    long long v);
std::optional<CalendarSetActivationRule::DaysType> daysTypeFromRawValue(long long v);

// JSON: "type", "days", "atTime" {"hour","minute"}, "daysType", "location"
// {"latitude","longitude","radius"}, "locationOriginType", "locationDetails", in this
// order; "type" and "daysType" always, the rest only when set. Decoding fails for a
// missing required key, a value of the wrong kind or a number outside its enumeration.
void jsonEncode(basis::JsonEncoder& out, const CalendarSetActivationRule& rule);
void jsonDecode(const basis::JsonDecoder& in, CalendarSetActivationRule& rule);

} // namespace zentact
