#include "ZentactModel/live-sync-guard/CalDAVLiveSyncMutationAuthority.h"
#include "ZentactModel/live-sync-guard/CalDAVLiveSyncPayloads.h"
#include "ZentactModel/tests/LiveSyncTestSupport.h"
#include "ZentactModel/tests/ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace zentact;
namespace cp = zentact::caldavpayloads;

using livesynctest::request;

namespace {

basis::Url url(const char* text) {
  return *basis::Url::fromString(QString::fromUtf8(text));
}

const QByteArray kTask =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:task-1\r\nSUMMARY:Standing\r\nEND:"
    "VTODO\r\nEND:VCALENDAR\r\n";
const QByteArray kInvitation =
    "BEGIN:VCALENDAR\nBEGIN:VTIMEZONE\nTZID:X\nEND:VTIMEZONE\nBEGIN:VEVENT\nUID:ev-1\nEND:VEVENT\n"
    "BEGIN:VEVENT\nUID:ev-1\nRECURRENCE-ID:20260101T000000Z\nEND:VEVENT\nEND:VCALENDAR\n";
const QByteArray kCounter =
    "BEGIN:VCALENDAR\r\nmethod:counter\r\nBEGIN:VEVENT\r\nUID:ev-1\r\nORGANIZER: "
    "MAILTO:org@example.com \r\n"
    "ATTENDEE;PARTSTAT=ACCEPTED:mailto:me@example.com\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

} // namespace

TEST(LiveSyncCalDAV, PayloadChecks) {
  EXPECT_TRUE(cp::isStandingTaskPayload(kTask, "task-1", "Standing"));
  // Lone CR line ends, a folded value (space and tab continuations) and a lower-case name
  // with a parameter read like the plain body.
  EXPECT_TRUE(
      cp::isStandingTaskPayload("begin:vcalendar\rBEGIN:VTODO\r\n\r\nuid;X=1:ta\r "
                                "sk\n\t-1\rSUMMARY:Standing\rEND:VTODO\rEND:VCALENDAR\r",
                                "task-1", "Standing"));
  for (const QByteArray& bad :
       {QByteArray(kTask).replace("END:VTODO", "BEGIN:VALARM\r\nEND:VALARM\r\nEND:VTODO"),
        QByteArray(kTask).replace("VERSION:2.0", "UID:task-1"), QByteArray(" folded\r\n") + kTask,
        QByteArray(kTask).replace("UID:task-1", "UID:task-1 "),
        QByteArray(kTask).append("X:1\r\n")}) {
    EXPECT_FALSE(cp::isStandingTaskPayload(bad, "task-1", "Standing")) << bad.toStdString();
  }
  EXPECT_TRUE(cp::isExactEventPayload(kInvitation, "ev-1"));
  EXPECT_FALSE(cp::isExactEventPayload(
      QByteArray(kInvitation).replace("UID:ev-1\nRECURRENCE", "RECURRENCE"), "ev-1"));
  EXPECT_TRUE(cp::isExactCounterPayload(kCounter, "ev-1", "org@example.com", "me@example.com"));
  EXPECT_FALSE(cp::isExactCounterPayload(kInvitation, "ev-1", "org@example.com", "me@example.com"));
  EXPECT_FALSE(cp::isExactCounterPayload(kCounter, "ev-1", "other@example.com", "me@example.com"));
  EXPECT_FALSE(
      cp::isExactCounterPayload(QByteArray(kCounter).replace("method:counter", "METHOD:REPLY"),
                                "ev-1", "org@example.com", "me@example.com"));

  const auto names = cp::parseDisplayNames(
      R"(<C:mkcalendar xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><D:set><D:prop><D:displayname>
        Live A </D:displayname><displayname>no</displayname></D:prop></D:set><D:displayname/></C:mkcalendar>)");
  EXPECT_EQ(names, (QStringList{QStringLiteral("Live A"), QString()}));
  EXPECT_FALSE(cp::parseDisplayNames("<D:displayname xmlns:D=\"DAV:\">"));
}

TEST(LiveSyncCalDAV, KeysAndHomes) {
  EXPECT_EQ(CalDAVLiveSyncMutationAuthority::calendarResourceKey(
                url("HTTPS://Cal.Example:443/u/me%40x.com/Cal%2F1?q=1#f")),
            QStringLiteral("https://cal.example/u/me@x.com/Cal%2F1?q=1"));
  EXPECT_EQ(CalDAVLiveSyncMutationAuthority::calendarResourceKey(url("http://cal.example:80/a")),
            QStringLiteral("http://cal.example:80/a"));
}

TEST(LiveSyncCalDAV, RequestsPermitsAndRecording) {
  modeltest::LogRecorder log;
  CalDAVLiveSyncMutationAuthority gate(QStringLiteral("Live "), nullptr,
                                       {QStringLiteral("https://cal.example/home/")},
                                       {QStringLiteral("https://cal.example/home/cal")},
                                       {QStringLiteral("https://cal.example/outbox/")});
  gate.setStandingResourcePermit(
      {url("https://cal.example/tasks/standing.ics"), "task-1", "Standing"});
  gate.addExactEventResourcePermit({url("https://cal.example/home/cal/inv.ics"), "ev-1"});
  gate.addExactCounterPermit(
      {url("https://cal.example/counter"), "ev-1", "me@example.com", "org@example.com"});
  const QList<std::pair<QString, QString>> ical{{"Content-Type", "text/calendar; charset=utf-8"}};
  const QByteArray mkcal =
      R"(<C:mkcalendar xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><D:set><D:prop><D:displayname>Live new</D:displayname></D:prop></D:set></C:mkcalendar>)";

  struct Case {
    net::URLRequest request;
    const char* refusal;
  };
  const Case cases[] = {
      {request("propfind", "https://anywhere.example/"), nullptr},
      {request("", "https://cal.example/x"), "Refused unclassified CalDAV write method UNKNOWN."},
      {request("PATCH", "https://cal.example/x"),
       "Refused unclassified CalDAV write method PATCH."},
      {request("PROPPATCH", "https://cal.example/home/cal/inv.ics"),
       "Refused exact invitation mutation; the permit allows only PUT or DELETE."},
      {request("DELETE", "https://cal.example/home/cal/inv.ics"), nullptr},
      {request("PUT", "https://cal.example/home/cal/inv.ics", kInvitation, ical), nullptr},
      {request("PUT", "https://cal.example/home/cal/inv.ics", kInvitation),
       "Refused exact invitation PUT without a text/calendar body."},
      {request("PUT", "https://cal.example/tasks/standing.ics", kTask,
               {{"If-None-Match", " * "}, ical[0]}),
       nullptr},
      {request("PUT", "https://cal.example/tasks/standing.ics", kTask,
               {{"If-None-Match", "*"}, {"If-Match", "\"e\""}, ical[0]}),
       "Refused standing VTODO overwrite; the request must use If-None-Match: * without If-Match."},
      {request("DELETE", "https://cal.example/tasks/standing.ics"),
       "Refused standing VTODO mutation; the permit allows only create-if-absent PUT."},
      {request("POST", "https://cal.example/counter", kCounter,
               {{"Originator", "MAILTO:Me@example.com"},
                {"Recipient", "mailto:org@example.com"},
                ical[0]}),
       nullptr},
      {request("POST", "https://cal.example/counter", kCounter,
               {{"Originator", " mailto:me@example.com"},
                {"Recipient", "mailto:org@example.com"},
                ical[0]}),
       "Refused exact COUNTER POST with changed scheduling identities."},
      {request("MKCALENDAR", "https://cal.example/home/new", mkcal), nullptr},
      {request("MKCALENDAR", "https://cal.example/home/a/new", mkcal),
       "Refused CalDAV MKCALENDAR outside the approved home-set or reserved display-name prefix: "
       "https://cal.example/home/a/new/."},
      {request("PUT", "https://cal.example/home/cal/e.ics"), nullptr},
      {request("PUT", "https://cal.example/home/calendar2/e.ics"), nullptr},
      {request("PUT", "https://cal.example/home/cal"),
       "Refused CalDAV PUT outside approved test hrefs: https://cal.example/home/cal."},
      {request("PROPPATCH", "https://cal.example/home/cal"), nullptr},
      {request("MOVE", "https://cal.example/home/cal/a.ics", std::nullopt,
               {{"Destination", "/home/cal/b.ics"}}),
       nullptr},
      {request("MOVE", "https://cal.example/home/cal/a.ics"),
       "Refused CalDAV MOVE without an absolute resolvable Destination header."},
      {request("MOVE", "https://cal.example/home/cal/a.ics", std::nullopt,
               {{"Destination", "https://other.example/b.ics"}}),
       "Refused CalDAV MOVE destination outside approved test hrefs: https://other.example/b.ics."},
      {request("POST", "https://cal.example/outbox/"), nullptr},
      {request("POST", "https://cal.example/inbox/"),
       "Refused CalDAV POST outside approved test hrefs: https://cal.example/inbox/."},
  };
  int refusals = 0;
  for (const Case& c : cases) {
    const auto refusal = gate.testOnlyValidationError(c.request);
    ASSERT_EQ(refusal.has_value(), c.refusal != nullptr)
        << c.request.httpMethod().toStdString() << " "
        << c.request.url().absoluteString().toStdString();
    if (refusal) {
      ++refusals;
      EXPECT_EQ(refusal->localizedDescription(), QString::fromUtf8(c.refusal));
      EXPECT_EQ(refusal->domain(), CalDAVLiveSyncMutationAuthority::kErrorDomain);
    }
  }
  EXPECT_EQ(gate.testOnlyScopeViolations().size(), refusals);
  EXPECT_EQ(log.count(QStringLiteral("CalDAV live mutation scope: ")), refusals);

  EXPECT_TRUE(gate.testOnlyValidationError(request("PUT", "https://cal.example/home/new/e.ics")));
  gate.testOnlyRecordSuccessfulMutation(
      request("MKCALENDAR", "https://cal.example/home/new", mkcal));
  EXPECT_FALSE(gate.testOnlyValidationError(request("PUT", "https://cal.example/home/new/e.ics")));
  EXPECT_TRUE(gate.testOnlyValidationError(request("PUT", "https://cal.example/home/new/")));
  EXPECT_FALSE(gate.testOnlyValidationError(request("DELETE", "https://cal.example/home/new/")));
}
