#include "ZentactModel/Entities/CalendarSetActivationRule.h"

#include "basis/time/TimeZone.h"
#include "basis/values/Json.h"

#include <gtest/gtest.h>

using namespace zentact;
using Rule = CalendarSetActivationRule;

namespace {

DXCalendarDate at(long long day, long long hour, long long minute) {
  // January 2024: the 15th is a Monday.
  return DXCalendarDate::dateWithYear(2024, 1, day, hour, minute, 30, false,
                                      basis::TimeZone::defaultZone());
}

Rule mondayAtNine() {
  Rule rule = Rule::newDefaultRules(Rule::ActivationType::time, {Weekday::monday});
  rule.atTime = Rule::TimeComponents{9, 0};
  return rule;
}

bool activeAt(const Rule& rule, const DXCalendarDate& moment) {
  return rule.shouldBeActive([&] { return std::optional(moment); }, [] { return std::nullopt; });
}

bool activeAtPlace(const Rule& rule, LocationCoordinate2D place) {
  return rule.shouldBeActive([] { return std::nullopt; }, [&] { return std::optional(place); });
}

} // namespace

TEST(CalendarSetActivationRule, ValidityAndNormalisation) {
  Rule time = Rule::newDefaultRules(Rule::ActivationType::time, {Weekday::monday});
  EXPECT_TRUE(time.isValid(false));
  EXPECT_FALSE(time.isValid(true)) << "an unset time";
  time.atTime = Rule::TimeComponents{9, 0};
  EXPECT_TRUE(time.isValid(true));

  Rule place = Rule::newDefaultRules(Rule::ActivationType::location, {Weekday::monday});
  EXPECT_FALSE(place.days);
  EXPECT_FALSE(place.isValid(true)) << "radius 0";
  EXPECT_TRUE(place.isValid(false));

  Rule empty = Rule::newDefaultRules(Rule::ActivationType::time, {});
  EXPECT_FALSE(empty.isValid(false));
  empty.location = Rule::Coordinate{1, 2, 3};
  const Rule before = empty;
  empty.finalize();
  EXPECT_EQ(empty, before);
  EXPECT_TRUE(empty.location);

  place.location->radius = 50;
  place.days = QList{Weekday::friday};
  place.atTime = Rule::TimeComponents{8, 0};
  place.finalize();
  EXPECT_FALSE(place.days);
  EXPECT_FALSE(place.atTime);

  time.location = Rule::Coordinate{1, 2, 3};
  time.locationOriginType = Rule::LocationProximityType::leaving;
  time.locationDetails = QStringLiteral("office");
  time.finalize();
  EXPECT_FALSE(time.location);
  EXPECT_FALSE(time.locationOriginType);
  EXPECT_EQ(time.locationDetails, QStringLiteral("office"));
}

TEST(CalendarSetActivationRule, ActiveFromTheTimeOnItsDays) {
  const Rule rule = mondayAtNine();
  EXPECT_FALSE(activeAt(rule, at(15, 8, 59)));
  EXPECT_TRUE(activeAt(rule, at(15, 9, 0)));
  EXPECT_TRUE(activeAt(rule, at(15, 17, 0)));
  EXPECT_FALSE(activeAt(rule, at(16, 10, 0))) << "a Tuesday";
  Rule noTime = rule;
  noTime.atTime.reset();
  bool asked = false;
  EXPECT_FALSE(noTime.shouldBeActive(
      [&] {
        asked = true;
        return std::optional(at(15, 10, 0));
      },
      {}));
  EXPECT_FALSE(asked) << "the moment is not evaluated";

  const auto nine = Rule::TimeComponents{9, 30}.date(at(15, 17, 45));
  EXPECT_EQ(nine.dateAndTimeComponents().hour, 9);
  EXPECT_EQ(nine.dateAndTimeComponents().minute, 30);
  EXPECT_EQ(nine.dateAndTimeComponents().second, 0);
}

TEST(CalendarSetActivationRule, PlacesAndRegions) {
  Rule rule = Rule::newDefaultRules(Rule::ActivationType::location, {});
  rule.location = Rule::Coordinate{48.0, 11.0, 20};
  // 50 metres north of the centre: inside the 100-metre minimum.
  const LocationCoordinate2D near{48.0 + 50.0 / 111195.0, 11.0};
  const LocationCoordinate2D far{48.01, 11.0};
  EXPECT_TRUE(activeAtPlace(rule, near));
  EXPECT_FALSE(activeAtPlace(rule, far));
  rule.locationOriginType = Rule::LocationProximityType::leaving;
  EXPECT_TRUE(activeAtPlace(rule, far));
  rule.locationOriginType.reset();
  EXPECT_FALSE(activeAtPlace(rule, near));

  const auto custom = rule.locationRegion(QStringLiteral("R"), 250.0);
  EXPECT_EQ(custom->radius, 250.0);
  EXPECT_FALSE(custom->notifyOnEntry || custom->notifyOnExit);
  const auto stored = rule.locationRegion(QStringLiteral("R"), std::nullopt);
  EXPECT_EQ(stored->radius, 100.0);
  EXPECT_TRUE(stored->notifyOnEntry && stored->notifyOnExit);
  EXPECT_FALSE(Rule().locationRegion(QStringLiteral("R"), std::nullopt));
}

TEST(CalendarSetActivationRule, EqualityAndJSON) {
  Rule a = mondayAtNine();
  Rule b = a;
  b.locationDetails = QStringLiteral("x");
  EXPECT_EQ(a, b);
  a.atTime = Rule::TimeComponents{9, 30};
  b.atTime = Rule::TimeComponents{9, 30};
  EXPECT_EQ(a, b);
  b.atTime = Rule::TimeComponents{10, 30};
  EXPECT_NE(a, b);
  b.atTime = Rule::TimeComponents{9, 45};
  EXPECT_NE(a, b);

  EXPECT_EQ(basis::encodeJson(Rule()).dump(), R"({"type":0,"daysType":3})");
  Rule full = Rule::newDefaultRules(Rule::ActivationType::location, {});
  full.locationDetails = QStringLiteral("home");
  const auto json = basis::encodeJson(full);
  const Rule back = basis::decodeJson<Rule>(json);
  EXPECT_EQ(back, full);
  EXPECT_EQ(back.locationDetails, QStringLiteral("home"));

  EXPECT_THROW(basis::decodeJson<Rule>(basis::Json::parse(R"({"type":0})")),
               basis::CodingException);
  EXPECT_THROW(basis::decodeJson<Rule>(basis::Json::parse(R"({"type":0,"daysType":4})")),
               basis::CodingException);
}
