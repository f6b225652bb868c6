// Graph mailbox settings, custom time-zone definitions and the profile e-mail collection.

#include "GraphTestSupport.h"
#include "ZentactModel/MicrosoftGraph/MSGraphMailbox.h"

using namespace zentact;
using namespace zentact::testing;

TEST(GraphMailboxSettings, SelectedReplyAndStoredForm) {
  ScopedTestClock clock;
  const auto settings = MSGraphMailboxSettings::fromData(R"({"@odata.context":"ctx",
      "timeZone":"W. Europe Standard Time","workingHours":{"daysOfWeek":["monday"],
      "startTime":"08:00:00.0000000","timeZone":{"name":"Pacific Standard Time"}}})");
  EXPECT_EQ(settings.timeZone, QStringLiteral("W. Europe Standard Time"));
  EXPECT_EQ(settings.fetchDate, clock.clock().now());
  EXPECT_EQ(encoded(settings),
            json(R"({"@odata.context":"ctx","timeZone":"W. Europe Standard Time"})"));
  clock.clock().advance(10);
  const auto restored = MSGraphMailboxSettings::fromData(settings.jsonData());
  EXPECT_EQ(restored.timeZone, settings.timeZone);
  EXPECT_EQ(restored.fetchDate, clock.clock().now());
  EXPECT_EQ(encoded(MSGraphMailboxSettings::fromData("{}")), json("{}"));
}

TEST(GraphMailboxSettings, NestedMembers) {
  const char* full = R"json({"automaticRepliesSetting":{"status":"scheduled",
      "scheduledStartDateTime":{"dateTime":"2024-05-01T08:00:00.0000000","timeZone":"UTC"}},
      "language":{"locale":"en-US","displayName":"English (United States)"},"dateFormat":"M/d/yyyy"})json";
  const auto settings = MSGraphMailboxSettings::fromData(full);
  EXPECT_EQ(settings.automaticRepliesSetting->scheduledStartDateTime->dateTime,
            QStringLiteral("2024-05-01T08:00:00.0000000"));
  EXPECT_FALSE(settings.automaticRepliesSetting->externalAudience);
  EXPECT_EQ(encoded(settings), json(full));
  EXPECT_FALSE(MSGraphMailboxSettings::fromData(R"({"language":null})").language);
  for (const char* bad :
       {R"({"timeZone":3})", R"({"language":[]})", R"({"automaticRepliesSetting":{"status":1}})"})
    EXPECT_THROW(MSGraphMailboxSettings::fromData(bad), basis::CodingException) << bad;
  const auto zone = MSGraphTimeZone::fromData(R"({"name":"Custom","bias":-60,
      "standardOffset":{"time":"03:00:00","dayOccurrence":5,"dayOfWeek":"sunday","month":10},
      "daylightOffset":{"time":"02:00:00","month":3}})");
  EXPECT_FALSE(zone.daylightOffset->daylightBias);
  EXPECT_EQ(zone.standardOffset->dayOccurrence, 5);
  EXPECT_THROW(MSGraphTimeZone::fromData(R"({"bias":"-60"})"), basis::CodingException);
}

TEST(GraphEmailCollection, BookkeepingMembers) {
  ScopedTestClock clock(basis::Date(700000000.75));
  const auto reply = MSGraphEmailCollection::fromData(R"({"@odata.context":"ctx","value":[
      {"address":"Jane@Example.com","isSearchable":true,"createdDateTime":"2024-01-01T00:00:00Z",
       "createdBy":{"user":{"displayName":"Jane"}},"source":{"type":["User"]}},{}]})");
  EXPECT_FALSE(reply.notSupported);
  EXPECT_EQ(reply.fetchDate, clock.clock().now());
  EXPECT_FALSE(reply.authenticatedLogin);
  EXPECT_EQ(encoded(reply.value->at(1)), json("{}"));

  auto kept = reply;
  kept.authenticatedLogin = QStringLiteral("jane@example.com");
  const nlohmann::json stored = encoded(kept);
  EXPECT_EQ(stored["notSupported"], false);
  EXPECT_EQ(stored["fetchDate"], "2023-03-08T20:26:40Z");
  const auto restored = MSGraphEmailCollection::fromData(kept.jsonData());
  EXPECT_EQ(restored.authenticatedLogin, kept.authenticatedLogin);
  EXPECT_EQ(restored.value->front().createdBy->user->displayName, QStringLiteral("Jane"));
  EXPECT_EQ(restored.fetchDate, basis::Date(700000000));

  const auto past = MSGraphEmailCollection::fromData(R"({"fetchDate":"","notSupported":null})");
  EXPECT_EQ(past.fetchDate, basis::Date::distantPast());
  EXPECT_FALSE(past.notSupported);
  EXPECT_EQ(encoded(past)["fetchDate"], nullptr);
  EXPECT_EQ(MSGraphEmailCollection::fromData(past.jsonData()).fetchDate, clock.clock().now());
  for (const char* bad : {R"({"value":[{"isSearchable":"yes"}]})",
                          R"({"value":[{"source":{"type":"User"}}]})", R"({"fetchDate":"later"})"})
    EXPECT_THROW(MSGraphEmailCollection::fromData(bad), basis::CodingException) << bad;
  EXPECT_FALSE(MSGraphDataSource::fromData("{}").type);
}
