#include "CalendarSetActivationRule.h"

#include "basis/bundle/Bundle.h"
#include "basis/time/TimeZone.h"

#include <QUuid>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zentact {

namespace {

using Rule = CalendarSetActivationRule;

constexpr double kMinimumRegionRadius = 100.0;
constexpr double kEarthRadius = 6371008.8; // mean radius, metres

QString localized(const char* english) {
  return basis::Bundle::main().localizedString(QString::fromLatin1(english));
}

bool hasDaysToUse(const Rule& rule) {
  return rule.days && !(rule.daysType == Rule::DaysType::custom && rule.days->isEmpty());
}

bool isSetTime(const Rule::TimeComponents& time) {
  return time.hour >= 0 && time.minute >= 0;
}

bool isCompleteLocation(const Rule& rule) {
  return rule.location && rule.locationOriginType && rule.location->radius > 0;
}

template <class E>
std::optional<E> enumFromRaw(long long value, long long last) {
  if (value < 0 || value > last) return std::nullopt;
  return static_cast<E>(value);
}

template <class E>
E decodeEnum(const basis::JsonDecoder& in, std::optional<E> (*fromRaw)(long long)) {
  const auto raw = in.get<long long>();
  const auto value = fromRaw(raw);
  if (!value) in.fail(QStringLiteral("no case numbered %1").arg(raw));
  return *value;
}

} // namespace

bool CircularRegion::contains(LocationCoordinate2D coordinate) const {
  const auto radians = [](double degrees) { return degrees * std::numbers::pi / 180.0; };
  const double dLat = radians(coordinate.latitude - center.latitude);
  const double dLon = radians(coordinate.longitude - center.longitude);
  const double a = std::pow(std::sin(dLat / 2), 2) + std::cos(radians(center.latitude)) *
                                                         std::cos(radians(coordinate.latitude)) *
                                                         std::pow(std::sin(dLon / 2), 2);
  const double distance = 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
  return distance <= radius;
}

DXCalendarDate Rule::TimeComponents::date(const DXCalendarDate& relativeTo) const {
  basis::DateComponents parts = relativeTo.dateAndTimeComponents();
  parts.hour = hour;
  parts.minute = minute;
  parts.second = 0;
  return DXCalendarDate::dateWithComponents(parts, false, relativeTo.timeZone());
}

Rule Rule::newDefaultRules(ActivationType type, const QList<Weekday>& days) {
  Rule rule;
  rule.type = type;
  if (type == ActivationType::location) {
    rule.location = Coordinate{};
    rule.locationOriginType = LocationProximityType::arriving;
  } else {
    rule.days = days;
    rule.atTime = TimeComponents{};
  }
  return rule;
}

bool Rule::isValid(bool strict) const {
  if (type == ActivationType::location) {
    if (!location || !locationOriginType) return false;
    return location->radius > 0 || !strict;
  }
  if (!hasDaysToUse(*this)) return false;
  if (strict && atTime) return isSetTime(*atTime);
  return true;
}

void Rule::finalize() {
  if (type == ActivationType::location) {
    if (isCompleteLocation(*this)) {
      days.reset();
      atTime.reset();
    }
    return;
  }
  if (hasDaysToUse(*this) && (!atTime || isSetTime(*atTime))) {
    location.reset();
    locationOriginType.reset();
  }
}

bool Rule::shouldBeActive(const std::function<std::optional<DXCalendarDate>()>& moment,
                          const std::function<std::optional<LocationCoordinate2D>()>& place) const {
  if (type == ActivationType::location) {
    const auto where = place ? place() : std::nullopt;
    if (!where || !location) return false;
    CircularRegion region{{location->latitude, location->longitude},
                          std::max(location->radius, kMinimumRegionRadius),
                          QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                          true,
                          true};
    if (!locationOriginType) return false;
    const bool inside = region.contains(*where);
    return *locationOriginType == LocationProximityType::arriving ? inside : !inside;
  }
  if (!days || !atTime) return false;
  const auto given = moment ? moment() : std::nullopt;
  const DXCalendarDate now =
      given ? *given
            : DXCalendarDate::calendarDateWithDate(std::nullopt, basis::TimeZone::defaultZone());
  const auto weekday = weekdayFromRawValue(now.dayOfWeek());
  if (!weekday || !days->contains(*weekday)) return false;
  basis::DateComponents parts = now.dateAndTimeComponents();
  parts.hour = atTime->hour;
  parts.minute = atTime->minute;
  const DXCalendarDate start =
      DXCalendarDate::dateWithComponents(parts, false, basis::TimeZone::defaultZone());
  return now.asDateAsIs() >= start.asDateAsIs();
}

std::optional<CircularRegion> Rule::locationRegion(const QString& identifier,
                                                   std::optional<double> customRadius) const {
  if (!location) return std::nullopt;
  const double radius = std::max(customRadius.value_or(location->radius), kMinimumRegionRadius);
  const bool notify = !customRadius;
  return CircularRegion{
      {location->latitude, location->longitude}, radius, identifier, notify, notify};
}

bool Rule::operator==(const Rule& other) const {
  return type == other.type && days == other.days && atTime == other.atTime &&
         location == other.location && locationOriginType == other.locationOriginType &&
         daysType == other.daysType;
}

QString description(Rule::ActivationType type) {
  return type == Rule::ActivationType::time ? localized("Time") : localized("Location");
}

QString description(Rule::LocationProximityType type) {
  return type == Rule::LocationProximityType::arriving ? localized("Arriving")
                                                       : localized("Leaving");
}

QString description(Rule::DaysType type) {
  switch (type) {
    case Rule::DaysType::workingDays:
      return localized("Working Days");
    case Rule::DaysType::weekends:
      return localized("Weekends");
    case Rule::DaysType::everyday:
      return localized("Everyday");
    case Rule::DaysType::custom:
      return QString();
  }
  return QString();
}

std::optional<Rule::ActivationType> activationTypeFromRawValue(long long v) {
  return enumFromRaw<Rule::ActivationType>(v, 1);
}

std::optional<Rule::LocationProximityType> locationProximityTypeFromRawValue(long long v) {
  return enumFromRaw<Rule::LocationProximityType>(v, 1);
}

std::optional<Rule::DaysType> daysTypeFromRawValue(long long v) {
  return enumFromRaw<Rule::DaysType>(v, 3);
}

void jsonEncode(basis::JsonEncoder& out, const Rule::TimeComponents& time) {
  out.set("hour", time.hour);
  out.set("minute", time.minute);
}

void jsonDecode(const basis::JsonDecoder& in, Rule::TimeComponents& time) {
  time.hour = in.get<long long>("hour");
  time.minute = in.get<long long>("minute");
}

void jsonEncode(basis::JsonEncoder& out, const Rule::Coordinate& place) {
  out.set("latitude", place.latitude);
  out.set("longitude", place.longitude);
  out.set("radius", place.radius);
}

void jsonDecode(const basis::JsonDecoder& in, Rule::Coordinate& place) {
  place.latitude = in.get<double>("latitude");
  place.longitude = in.get<double>("longitude");
  place.radius = in.get<double>("radius");
}

void jsonEncode(basis::JsonEncoder& out, const Rule& rule) {
  out.set("type", static_cast<int>(rule.type));
  out.setIfPresent("days", rule.days);
  out.setIfPresent("atTime", rule.atTime);
  out.set("daysType", static_cast<int>(rule.daysType));
  out.setIfPresent("location", rule.location);
  if (rule.locationOriginType)
    out.set("locationOriginType", static_cast<int>(*rule.locationOriginType));
  out.setIfPresent("locationDetails", rule.locationDetails);
}

void jsonDecode(const basis::JsonDecoder& in, Rule& rule) {
  rule.type = decodeEnum(in.child("type"), activationTypeFromRawValue);
  rule.days = in.getIfPresent<QList<Weekday>>("days");
  rule.atTime = in.getIfPresent<Rule::TimeComponents>("atTime");
  rule.daysType = decodeEnum(in.child("daysType"), daysTypeFromRawValue);
  rule.location = in.getIfPresent<Rule::Coordinate>("location");
  rule.locationOriginType.reset();
  if (in.contains("locationOriginType") && !in.child("locationOriginType").isNull())
    rule.locationOriginType =
        decodeEnum(in.child("locationOriginType"), locationProximityTypeFromRawValue);
  rule.locationDetails = in.getIfPresent<QString>("locationDetails");
}

} // namespace zentact
