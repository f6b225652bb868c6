#include "ZentactModel/live-sync-guard/DAVLiveSyncRequestTrace.h"

#include <gtest/gtest.h>

using zentact::DAVLiveSyncRequestTrace;

namespace {

net::URLRequest davRequest(const char* method, const char* url, const char* body = nullptr) {
  net::URLRequest r(*basis::Url::fromString(QString::fromUtf8(url)));
  r.setHttpMethod(QString::fromUtf8(method));
  if (body) r.setHttpBody(QByteArray(body));
  return r;
}

} // namespace

TEST(LiveSyncRequestTrace, ClassifiesBodiesAndHeaders) {
  DAVLiveSyncRequestTrace trace;
  trace.testOnlyRecord(
      davRequest("PROPFIND", "https://dav.example/book/",
                 R"(<d:propfind xmlns:d="DAV:"><d:prop><d:getetag/></d:prop></d:propfind>)"));
  trace.testOnlyRecord(
      davRequest("REPORT", "https://dav.example/book/",
                 "<sync-collection xmlns=\"DAV:\"><sync-token>\n  http://s/t/7\n</sync-token>"
                 "<sync-token>second</sync-token></sync-collection>"));
  trace.testOnlyRecord(
      davRequest("REPORT", "https://dav.example/book/",
                 R"(<D:sync-collection xmlns:D="DAV:"><D:sync-token/></D:sync-collection>)"));
  trace.testOnlyRecord(davRequest(
      "REPORT", "https://dav.example/book/",
      R"(<D:sync-collection xmlns:D="DAV:" xmlns:X="urn:x"><D:prop><D:sync-token>n</D:sync-token></D:prop><X:sync-token>x</X:sync-token></D:sync-collection>)"));
  net::URLRequest put = davRequest("put", "HTTPS://DAV.Example:443/book/card.vcf#f",
                                   "BEGIN:VCARD\r\nVERSION:3.0\r\nEND:VCARD\r\n");
  put.setValue(QStringLiteral("\"etag-1\""), QStringLiteral("If-Match"));
  put.setValue(QStringLiteral("text/vcard; charset=utf-8"), QStringLiteral("Content-Type"));
  trace.testOnlyRecord(put);
  trace.testOnlyRecord(davRequest("GET", "http://dav.example:443/a#b"));
  // An external entity is never loaded; the root still names the operation.
  trace.testOnlyRecord(davRequest(
      "PROPFIND", "https://dav.example/",
      R"(<!DOCTYPE x [<!ENTITY e SYSTEM "file:///etc/passwd">]><propfind xmlns="DAV:">&e;</propfind>)"));

  const auto records = trace.records();
  ASSERT_EQ(records.size(), 7);
  EXPECT_EQ(records[0].davOperation, QStringLiteral("propfind"));
  EXPECT_FALSE(records[0].submittedSyncToken);
  EXPECT_EQ(records[1].davOperation, QStringLiteral("sync-collection"));
  EXPECT_EQ(records[1].submittedSyncToken, QStringLiteral("http://s/t/7"));
  EXPECT_EQ(records[2].submittedSyncToken, QString());
  EXPECT_FALSE(records[3].submittedSyncToken);
  EXPECT_EQ(records[4].method, QStringLiteral("PUT"));
  EXPECT_EQ(records[4].davOperation, QStringLiteral("put"));
  EXPECT_EQ(records[4].ifMatchHeader, QStringLiteral("\"etag-1\""));
  EXPECT_EQ(records[4].contentTypeHeader, QStringLiteral("text/vcard; charset=utf-8"));
  EXPECT_EQ(records[4].canonicalURL, QStringLiteral("https://dav.example/book/card.vcf"));
  EXPECT_EQ(records[5].canonicalURL, QStringLiteral("http://dav.example:443/a"));
  EXPECT_EQ(records[6].davOperation, QStringLiteral("propfind"));
}

TEST(LiveSyncRequestTrace, EndpointKinds) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://cal.example/dav/cal/events/ev1.ics", "calendar-resource"},
      {"https://cal.example/dav/cal/events", "calendar-collection"},
      {"https://cal.example/dav/cal/events/", "calendar-collection"},
      {"https://cal.example/dav/principals/user", "principal"},
      {"https://cal.example/", "dav-other"},
      {"https://www.googleapis.com/calendar/v3/calendars/primary/events", "google-calendar-events"},
      {"https://www.googleapis.com/calendar/v3/calendars/primary/events/e1", "calendar-resource"},
      {"https://www.googleapis.com/calendar/v3/users/me/calendarList", "google-calendar-list"},
      {"https://www.googleapis.com/calendar/v3/colors", "google-calendar-colors"},
      {"https://www.googleapis.com/tasks/v1/users/@me/lists", "google-task-lists"},
      {"https://www.googleapis.com/tasks/v1/lists/L1/tasks", "google-tasks"},
      {"https://admin.googleapis.com/admin/directory/v1/customer/my_customer/resources/calendars",
       "google-room-resources"},
  };
  for (const auto& [url, kind] : cases) {
    EXPECT_EQ(DAVLiveSyncRequestTrace::diagnosticEndpointKind(
                  *basis::Url::fromString(QString::fromUtf8(url))),
              QString::fromUtf8(kind))
        << url;
  }
}

TEST(LiveSyncRequestTrace, LabelLinesAndResponses) {
  DAVLiveSyncRequestTrace trace;
  trace.setTestOnlyDiagnosticLabel(QStringLiteral("run-7"));
  testing::internal::CaptureStdout();
  trace.testOnlyRecord(davRequest("DELETE", "https://cal.example/dav/cal/events/ev1.ics"));
  trace.setTestOnlyDiagnosticLabel(std::nullopt);
  trace.testOnlyRecord(davRequest("DELETE", "https://cal.example/dav/cal/events/ev2.ics"));
  EXPECT_EQ(
      testing::internal::GetCapturedStdout(),
      "[live-sync-task-trace] run-7 method=DELETE operation=delete endpoint=calendar-resource\n");

  const auto request = davRequest("delete", "https://cal.example/x");
  trace.testOnlyRecordResponse(request, std::nullopt, QByteArray("ignored"), std::nullopt);
  EXPECT_TRUE(trace.responses().isEmpty());
  trace.testOnlyRecordResponse(request, std::nullopt, std::nullopt,
                               basis::Error(QStringLiteral("net"), -1001));
  trace.testOnlyRecordResponse(request, net::HTTPURLResponse(request.url(), 204, {}), QByteArray(),
                               std::nullopt);
  const auto responses = trace.responses();
  ASSERT_EQ(responses.size(), 2);
  EXPECT_EQ(responses[0].method, QStringLiteral("delete"));
  EXPECT_FALSE(responses[0].response);
  EXPECT_EQ(responses[0].error->code(), -1001);
  EXPECT_EQ(responses[1].response->statusCode(), 204);
  EXPECT_EQ(responses[1].requestURL, QStringLiteral("https://cal.example/x"));
}
