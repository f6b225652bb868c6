#include "ZentactModel/live-sync-guard/DAVLiveSyncNetworkBoundary.h"
#include "ZentactModel/live-sync-guard/DAVLiveSyncResourceIdentity.h"
#include "ZentactModel/tests/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <unordered_set>

using zentact::DAVLiveSyncNetworkBoundary;
using zentact::DAVLiveSyncResourceIdentity;

namespace {

basis::Url url(const char* text) {
  auto u = basis::Url::fromString(QString::fromUtf8(text));
  EXPECT_TRUE(u) << text;
  return *u;
}

DAVLiveSyncResourceIdentity identity(const char* text, bool isCollection) {
  auto id = DAVLiveSyncResourceIdentity::make(url(text), isCollection);
  EXPECT_TRUE(id) << text;
  return *id;
}

const QString kICloudReason =
    QStringLiteral("the endpoint is not an iCloud HTTPS host on port 443");
const QString kGoogleReason =
    QStringLiteral("the endpoint is not an approved Google HTTPS host on port 443");
const QString kLocalReason =
    QStringLiteral("the scheme, hostname spelling, or port differs from the exact approved origin");

} // namespace

TEST(LiveSyncResourceIdentity, SpellingsOfOneResourceAreEqual) {
  const auto upper = identity("HTTPS://DAV.Example.COM:443/Book/card.vcf#frag", false);
  const auto lower = identity("https://dav.example.com/Book/card.vcf", false);
  EXPECT_EQ(upper, lower);
  EXPECT_EQ(upper.hashValue(), lower.hashValue());
  EXPECT_EQ(upper.origin(), QStringLiteral("https://dav.example.com"));
  EXPECT_EQ(upper.canonicalValue(), QStringLiteral("https://dav.example.com/Book/card.vcf"));
  EXPECT_EQ(upper.segments(), (QStringList{QStringLiteral("Book"), QStringLiteral("card.vcf")}));

  const auto plain = identity("http://dav.example.com:443/x", false);
  EXPECT_EQ(plain.port(), 443);
  EXPECT_EQ(plain.origin(), QStringLiteral("http://dav.example.com:443"));

  EXPECT_EQ(identity("https://h/a%2db/", true), identity("https://h/a-b/", true));
  EXPECT_EQ(identity("https://h/a%2fb", false), identity("https://h/a%2Fb", false));
  EXPECT_EQ(identity("https://h/a%2fb", false).path(), QStringLiteral("/a%2Fb"));
  EXPECT_NE(identity("https://h/a%2Fb", false), identity("https://h/a/b", false));
  EXPECT_NE(identity("https://h/p?x=%41", false), identity("https://h/p?x=A", false));

  std::unordered_set<DAVLiveSyncResourceIdentity> set{identity("https://h/book", true)};
  EXPECT_TRUE(set.contains(identity("https://H/book/", true)));
}

TEST(LiveSyncResourceIdentity, CollectionsPathsAndSegments) {
  const auto with = identity("https://h/books/home/", true);
  EXPECT_EQ(with, identity("https://h/books/home", true));
  EXPECT_EQ(with.path(), QStringLiteral("/books/home/"));
  EXPECT_EQ(with.segments(), (QStringList{QStringLiteral("books"), QStringLiteral("home")}));
  EXPECT_NE(identity("https://h/books/home/", false), identity("https://h/books/home", false));

  EXPECT_EQ(identity("https://h", true).path(), QStringLiteral("/"));
  EXPECT_TRUE(identity("https://h", true).segments().isEmpty());
  EXPECT_EQ(identity("https://h", false).path(), QString());
  EXPECT_TRUE(identity("https://h", false).segments().isEmpty());
  EXPECT_EQ(identity("https://h/a//b", false).segments(),
            (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));

  EXPECT_FALSE(DAVLiveSyncResourceIdentity::make(url("a/b"), false));
  EXPECT_FALSE(DAVLiveSyncResourceIdentity::make(url("mailto:someone@example.com"), false));
}

TEST(LiveSyncResourceIdentity, PercentEncodingTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"%41", "A"},   {"%7e", "~"},   {"%40", "@"}, {"%2f", "%2F"}, {"%e2%82%ac", "%E2%82%AC"},
      {"%zz", "%zz"}, {"a%4", "a%4"}, {"%", "%"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(DAVLiveSyncResourceIdentity::normalizedPercentEncoding(QString::fromUtf8(in)),
              QString::fromUtf8(out))
        << in;
  }
}

TEST(LiveSyncResourceIdentity, LastSegmentTests) {
  const auto card = identity("https://h/book/card%2Evcf", false);
  EXPECT_TRUE(card.lastSegmentEquals(QStringLiteral("card.vcf")));
  EXPECT_TRUE(
      identity("https://h/book/card.vcf", false).lastSegmentEquals(QStringLiteral("card.vcf")));
  EXPECT_TRUE(card.lastSegmentHasPrefix(QStringLiteral("car")));
  EXPECT_FALSE(card.lastSegmentHasPrefix(QString()));
  const auto odd = identity("https://h/book/a%20b", false);
  for (const QString& bad :
       {QStringLiteral("a b"), QStringLiteral("a%"), QStringLiteral("book/")}) {
    EXPECT_FALSE(odd.lastSegmentHasPrefix(bad)) << bad.toStdString();
  }
  EXPECT_FALSE(identity("https://h/", false).lastSegmentHasPrefix(QStringLiteral("a")));
}

TEST(LiveSyncNetworkBoundary, PoliciesJudgeTheOrigin) {
  struct Case {
    const char* url;
    const char* reason; // nullptr: allowed
  };
  const auto icloud = DAVLiveSyncNetworkBoundary::iCloudHTTPSHostSuffix();
  const Case icloudCases[] = {
      {"https://p12-contacts.icloud.com/123/carddavhome/", nullptr},
      {"https://a.b.c.icloud.com/", nullptr},
      {"https://ICLOUD.COM:443/", nullptr},
      {"http://contacts.icloud.com/", "ic"},
      {"https://contacts.icloud.com:8443/", "ic"},
      {"https://evilicloud.com/", "ic"},
      {"https://contacts.icloud.com.evil.net/", "ic"},
  };
  for (const Case& c : icloudCases) {
    const auto error = icloud->testOnlyValidationError(url(c.url));
    ASSERT_EQ(error.has_value(), c.reason != nullptr) << c.url;
    if (error) {
      EXPECT_TRUE(error->localizedDescription().contains(kICloudReason)) << c.url;
    }
  }

  const auto google = DAVLiveSyncNetworkBoundary::googleHTTPSHosts();
  for (const QString& host : DAVLiveSyncNetworkBoundary::googleServiceHosts()) {
    EXPECT_FALSE(
        google->testOnlyValidationError(*basis::Url::fromString("https://" + host + "/x")));
    EXPECT_FALSE(
        google->testOnlyValidationError(*basis::Url::fromString("https://" + host + ":443/")));
  }
  EXPECT_EQ(DAVLiveSyncNetworkBoundary::googleServiceHosts().size(), 7);
  for (const char* refused : {"https://googleapis.com/", "https://other.googleapis.com/",
                              "https://people.googleapis.com:444/"}) {
    const auto error = google->testOnlyValidationError(url(refused));
    ASSERT_TRUE(error) << refused;
    EXPECT_EQ(error->domain(), DAVLiveSyncNetworkBoundary::kErrorDomain);
    EXPECT_EQ(error->code(), 1);
    EXPECT_TRUE(error->localizedDescription().endsWith("; " + kGoogleReason + ".")) << refused;
  }
}

TEST(LiveSyncNetworkBoundary, LocalOriginIsExact) {
  basis::Error error;
  const auto local =
      DAVLiveSyncNetworkBoundary::makeLocal(url("http://127.0.0.1:8008/any/path"), &error);
  ASSERT_TRUE(local);
  EXPECT_FALSE(local->testOnlyValidationError(url("HTTP://127.0.0.1:8008/other?q=1")));
  for (const char* refused :
       {"http://localhost:8008/", "http://127.0.0.1/", "https://127.0.0.1:8008/"}) {
    const auto refusal = local->testOnlyValidationError(url(refused));
    ASSERT_TRUE(refusal) << refused;
    EXPECT_TRUE(refusal->localizedDescription().contains(kLocalReason));
  }

  for (const char* unusable : {"http://127.0.0.1/", "http://example.com:80/", "ftp://127.0.0.1:21/",
                               "http://user:pw@localhost:8008/", "http://user@localhost:8008/"}) {
    basis::Error failure;
    EXPECT_FALSE(DAVLiveSyncNetworkBoundary::makeLocal(url(unusable), &failure)) << unusable;
    EXPECT_EQ(failure.code(), 2);
    EXPECT_EQ(failure.domain(), DAVLiveSyncNetworkBoundary::kErrorDomain);
  }
}

TEST(LiveSyncNetworkBoundary, RefusalsAreRecordedAndOnlyRedactedTextIsLogged) {
  modeltest::LogRecorder log;
  const auto google = DAVLiveSyncNetworkBoundary::googleHTTPSHosts();

  const auto userinfo =
      google->testOnlyValidationError(url("https://me:secret@people.googleapis.com/v1/x"));
  ASSERT_TRUE(userinfo);
  EXPECT_EQ(userinfo->localizedDescription(),
            QStringLiteral("Refused DAV URL outside the live network boundary: "
                           "https://people.googleapis.com/v1/x; URL userinfo is forbidden."));
  const auto relative = google->testOnlyValidationError(url("/v1/people"));
  ASSERT_TRUE(relative);
  EXPECT_TRUE(relative->localizedDescription().endsWith("; the URL is not absolute."));
  EXPECT_TRUE(google->testOnlyValidationError(url("https:///path")));
  google->testOnlyValidationError(url("https://evil.example:8443/private/path?token=abc"));

  const QStringList full = google->testOnlyScopeViolations();
  const QStringList redacted = google->testOnlyDiagnosticViolations();
  ASSERT_EQ(full.size(), 4);
  ASSERT_EQ(redacted.size(), 4);
  EXPECT_TRUE(full[3].contains("/private/path?token=abc"));
  EXPECT_EQ(redacted[3],
            "Refused DAV URL outside the live network boundary: "
            "https://evil.example:8443/<redacted-path>; " +
                kGoogleReason + ".");
  EXPECT_EQ(redacted[1],
            "Refused DAV URL outside the live network boundary: <redacted-url>; "
            "the URL is not absolute.");
  const QStringList lines = log.lines();
  ASSERT_EQ(lines.size(), 4);
  for (const QString& line : lines) {
    EXPECT_TRUE(line.startsWith("DAV live network boundary: "));
    EXPECT_FALSE(line.contains("secret") || line.contains("token=") || line.contains("/v1/x"));
  }

  EXPECT_FALSE(google->testOnlyAllowsURLWithoutRecording(url("https://evil.example/")));
  EXPECT_TRUE(google->testOnlyAllowsURLWithoutRecording(url("https://people.googleapis.com/")));
  EXPECT_EQ(google->testOnlyScopeViolations().size(), 4);
  EXPECT_EQ(log.lines().size(), 4);
}

TEST(LiveSyncNetworkBoundary, MoveDestinations) {
  basis::Error error;
  const auto local = DAVLiveSyncNetworkBoundary::makeLocal(url("http://127.0.0.1:8008/"), &error);
  ASSERT_TRUE(local);
  struct Case {
    const char* method;
    const char* destination; // nullptr: no header
    const char* refusal;     // nullptr: allowed
  };
  const Case cases[] = {
      {"MOVE", "/book/new.vcf", nullptr},
      {"move", "http://127.0.0.1:8008/book/new.vcf", nullptr},
      {"MOVE", "http://other.example:8008/new.vcf",
       "Refused DAV MOVE destination outside the live network boundary: "
       "http://other.example:8008/new.vcf; the scheme, hostname spelling, or port differs from "
       "the exact approved origin."},
      {"move", "https://other.example/x", "Refused DAV MOVE destination"},
      {"MOVE", nullptr, "Refused DAV MOVE without a resolvable Destination header."},
      {"MOVE", "not a url", "Refused DAV MOVE without a resolvable Destination header."},
      {"PUT", "http://other.example/x", nullptr},
  };
  for (const Case& c : cases) {
    net::URLRequest request(url("http://127.0.0.1:8008/book/old.vcf"));
    request.setHttpMethod(QString::fromUtf8(c.method));
    if (c.destination)
      request.setValue(QString::fromUtf8(c.destination), QStringLiteral("Destination"));
    const auto refusal = local->testOnlyValidationError(request);
    ASSERT_EQ(refusal.has_value(), c.refusal != nullptr)
        << c.method << " " << (c.destination ? c.destination : "-");
    if (refusal) {
      EXPECT_TRUE(refusal->localizedDescription().startsWith(QString::fromUtf8(c.refusal)))
          << refusal->localizedDescription().toStdString();
    }
  }
}
