#include "ZentactModel/live-sync-guard/GoogleLiveSyncRESTMutationAuthority.h"
#include "ZentactModel/tests/ModelTestSupport.h"

#include <gtest/gtest.h>

using zentact::GoogleLiveSyncRESTMutationAuthority;

TEST(LiveSyncGoogleREST, RequestsAreJudgedInOrder) {
  modeltest::LogRecorder log;
  GoogleLiveSyncRESTMutationAuthority gate(QStringLiteral("Standing"),
                                           QStringLiteral("Live fixture"));
  EXPECT_TRUE(gate.testOnlyScopeViolations().isEmpty());
  const QString generic = QStringLiteral("Refused unapproved Google REST ");
  struct Case {
    const char* method;
    const char* url;
    const char* body;
    const char* refusal; // nullptr: allowed; otherwise the message's start
  };
  const Case cases[] = {
      {"get", "https://www.googleapis.com/calendar/v3/users/me/calendarList", nullptr, nullptr},
      {"POST", "https://www.googleapis.com/calendar/v3/freeBusy", "{}", nullptr},
      {"POST", "https://www.googleapis.com/calendar/v3/freeBusy?x=1", "{}",
       "Refused unapproved Google REST POST mutation at "
       "https://www.googleapis.com/<redacted-path>."},
      {"POST", "https://www.googleapis.com/calendar/v3/calendars",
       R"({"summary":"Standing","description":"Live fixture"})", nullptr},
      {"POST", "https://www.googleapis.com/calendar/v3/calendars",
       R"({"summary":"Live fixture","description":"Standing"})",
       "Refused Google standing-calendar creation with changed or unreadable identity fields."},
      {"POST", "https://www.googleapis.com/calendar/v3/calendars",
       R"({"summary":"Standing","description":"Live fixture","x":1})",
       "Refused Google standing-calendar creation"},
      {"POST", "https://www.googleapis.com/calendar/v3/calendars", "not json",
       "Refused Google standing-calendar creation"},
      {"POST", "https://www.googleapis.com/calendar/v3/calendars",
       R"({"summary":"Label","description":"Dayvex live sync disposable label characterization."})",
       "Refused Google standing-calendar creation"},
      {"POST", "https://www.googleapis.com/tasks/v1/users/@me/lists",
       R"({"title":"Dayvex Live Sync Google Tasks 2026-12-17"})", nullptr},
      {"POST", "https://www.googleapis.com/tasks/v1/users/@me/lists",
       R"({"title":"Dayvex Live Sync Google Tasks "})",
       "Refused Google Tasks list creation with changed or unreadable reserved identity."},
      {"POST", "https://www.googleapis.com/tasks/v1/users/@me/lists?x=1",
       R"({"title":"Dayvex Live Sync Google Tasks 1"})", "Refused unapproved Google REST POST"},
      {"POST", "https://www.googleapis.com/tasks/v1/lists/L1/tasks",
       R"({"title":"Dayvex Live Sync Google Tasks 1"})", "Refused unapproved Google REST POST"},
      {"PATCH", "https://www.googleapis.com/calendar/v3/calendars/c/events/e", R"({"colorId":"3"})",
       "Refused Google event color PATCH without an exact approval."},
      {"PATCH", "https://www.googleapis.com/calendar/v3/calendars/c/events/e",
       R"({"location":"x"})", "Refused Google location PATCH"},
      {"PATCH", "https://www.googleapis.com/calendar/v3/calendars/c/events/e",
       R"({"guestsCanModify":true})", "Refused fixture guest-edit PATCH"},
      {"PATCH", "https://www.googleapis.com/calendar/v3/calendars/c/events/e",
       R"({"transparency":"opaque"})", "Refused Google transparency PATCH"},
      {"PATCH", "https://www.googleapis.com/calendar/v3/calendars/c/events/e",
       R"({"colorId":"3","summary":"s"})", "Refused unapproved Google REST PATCH"},
      {"POST", "https://www.googleapis.com/calendar/v3/calendars/c/events/watch", "{}",
       "Refused Google WebSub mutation; live tests do not create or alter push channels."},
      {"PATCH", "https://www.googleapis.com/calendar/v3/calendars/c/events/watch", "{}",
       "Refused unapproved Google REST PATCH"},
      {"DELETE", "https://WWW.googleapis.com:8443/calendar/v3/calendars/secret-id", nullptr,
       "Refused unapproved Google REST DELETE mutation at "
       "https://www.googleapis.com:8443/<redacted-path>."},
      {"", "https://www.googleapis.com/x", nullptr,
       "Refused unapproved Google REST UNKNOWN mutation at"},
  };
  int refusals = 0;
  for (const Case& c : cases) {
    net::URLRequest r(*basis::Url::fromString(QString::fromUtf8(c.url)));
    r.setHttpMethod(QString::fromUtf8(c.method));
    if (c.body) r.setHttpBody(QByteArray(c.body));
    const auto refusal = gate.testOnlyValidationError(r);
    ASSERT_EQ(refusal.has_value(), c.refusal != nullptr)
        << c.method << " " << c.url << " " << (c.body ? c.body : "");
    if (!refusal) continue;
    ++refusals;
    EXPECT_EQ(refusal->domain(), GoogleLiveSyncRESTMutationAuthority::kErrorDomain);
    EXPECT_EQ(refusal->code(), 1);
    EXPECT_TRUE(refusal->localizedDescription().startsWith(QString::fromUtf8(c.refusal)))
        << refusal->localizedDescription().toStdString();
    EXPECT_FALSE(refusal->localizedDescription().contains("secret-id"));
  }
  EXPECT_EQ(gate.testOnlyScopeViolations().size(), refusals);
  EXPECT_EQ(log.count(QStringLiteral("Google live REST mutation authority: ")), refusals);
}
