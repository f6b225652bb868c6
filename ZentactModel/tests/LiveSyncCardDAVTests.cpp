#include "ZentactModel/live-sync-guard/CardDAVLiveSyncMutationAuthority.h"
#include "ZentactModel/live-sync-guard/CardDAVLiveSyncPropertyParser.h"
#include "ZentactModel/tests/LiveSyncTestSupport.h"
#include "ZentactModel/tests/ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace zentact;
using Authority = CardDAVLiveSyncMutationAuthority;

using livesynctest::request;

namespace {

const QString kPrefix = QStringLiteral("Zentact Live ");

basis::Url url(const QString& text) {
  return *basis::Url::fromString(text);
}
basis::Url url(const char* text) {
  return url(QString::fromUtf8(text));
}

std::shared_ptr<Authority> authority(std::shared_ptr<DAVLiveSyncNetworkBoundary> boundary = nullptr,
                                     bool markers = false) {
  return Authority::make(kPrefix, {url("https://dav.example/home/")}, std::move(boundary), markers);
}

QByteArray card(const QString& uid) {
  return ("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:X\r\nEND:VCARD\r\n").toUtf8();
}

QByteArray mkcol(const QString& name, const char* extra = "") {
  return (R"(<d:mkcol xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:carddav"><d:set><d:prop>)"
          R"(<d:resourcetype><d:collection/><c:addressbook/></d:resourcetype><d:displayname>)" +
          name + "</d:displayname>" + QString::fromUtf8(extra) + "</d:prop></d:set></d:mkcol>")
      .toUtf8();
}

bool refuses(Authority& a, const net::URLRequest& r) {
  return a.testOnlyValidationError(r).has_value();
}

} // namespace

TEST(LiveSyncCardDAV, PropertyParser) {
  const auto parsed =
      CardDAVLiveSyncPropertyParser::parse(mkcol(QStringLiteral("  Zentact Live A \n")));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->displayName(), QStringLiteral("Zentact Live A"));
  EXPECT_EQ(parsed->propertyNames(),
            (QSet<DAVLiveSyncExpandedName>{{"DAV:", "resourcetype"}, {"DAV:", "displayname"}}));
  const auto patch = CardDAVLiveSyncPropertyParser::parse(QByteArray(
      R"(<d:propertyupdate xmlns:d="DAV:" xmlns:x="urn:x"><d:set><d:prop><d:displayname/></d:prop></d:set>)"
      R"(<d:remove><d:prop><x:color/></d:prop></d:remove><x:prop><x:other/></x:prop></d:propertyupdate>)"));
  ASSERT_TRUE(patch);
  EXPECT_EQ(patch->displayName(), QString());
  EXPECT_EQ(patch->propertyNames(),
            (QSet<DAVLiveSyncExpandedName>{{"DAV:", "displayname"}, {"urn:x", "color"}}));
  EXPECT_FALSE(CardDAVLiveSyncPropertyParser::parse(QByteArray()));
  EXPECT_FALSE(
      CardDAVLiveSyncPropertyParser::parse(QByteArray("<d:prop xmlns:d=\"DAV:\"><d:displayname>")));
}

TEST(LiveSyncCardDAV, VCardUIDs) {
  const std::pair<const char*, std::optional<QString>> cases[] = {
      {"BEGIN:VCARD\r\nUID:zentact-live-\r\n sync-1\r\nEND:VCARD\r\n",
       QStringLiteral("zentact-live-sync-1")},
      {"BEGIN:VCARD\nuid;VALUE=text: abc \nEND:VCARD\n", QStringLiteral("abc")},
      {"BEGIN:VCARD\nUID:a\nUID:a\nEND:VCARD\n", std::nullopt},
      {"BEGIN:VCARD\nitem1.UID:a\nEND:VCARD\n", std::nullopt},
      {"BEGIN:VCARD\nUID:\nEND:VCARD\n", std::nullopt},
      {"\xff\xfe", std::nullopt},
  };
  for (const auto& [body, uid] : cases)
    EXPECT_EQ(Authority::vCardUID(QByteArray(body)), uid) << body;
  EXPECT_FALSE(Authority::vCardUID(std::nullopt));
}

TEST(LiveSyncCardDAV, ApprovalsNeedTheirEvidence) {
  modeltest::LogRecorder log;
  EXPECT_FALSE(Authority::make(QString(), {url("https://dav.example/home/")}, nullptr, false));
  auto a = authority();
  a->approveAddressBook(url("https://dav.example/home/book"), kPrefix, true, true);
  EXPECT_THROW(
      a->approveAddressBook(url("https://dav.example/home/b2/"), kPrefix + "x", false, true),
      basis::ErrorException);
  EXPECT_THROW(
      a->approveAddressBook(url("https://dav.example/home/b3/"), "Mine " + kPrefix, true, true),
      basis::ErrorException);
  EXPECT_THROW(a->approveAddressBook(url("https://dav.example/home/a/b/"), kPrefix, true, true),
               basis::ErrorException);
  EXPECT_THROW(a->approveAddressBook(url("https://dav.example/home/b4/?x=1"), kPrefix, true, true),
               basis::ErrorException);
  ASSERT_EQ(a->testOnlyScopeViolations().size(), 4);
  EXPECT_EQ(log.count(QStringLiteral("CardDAV live mutation authority: ")), 4);

  a->approveContactResources(url("https://dav.example/home/contacts/"), true, true);
  a->approveContactResource(
      url("https://dav.example/home/contacts/zentact-live-sync-carddav-1.vcf"),
      QStringLiteral("zentact-live-sync-carddav-1"), url("https://dav.example/home/contacts/"));
  for (const auto& [contact, uid, container] :
       {std::tuple{"https://dav.example/home/contacts/x.vcf", "other",
                   "https://dav.example/home/contacts/"},
        std::tuple{"https://dav.example/home/contacts/sub/x.vcf", "zentact-live-sync-carddav-2",
                   "https://dav.example/home/contacts/"},
        std::tuple{"https://dav.example/home/book/x.vcf", "zentact-live-sync-carddav-3",
                   "https://dav.example/home/book/"}}) {
    EXPECT_THROW(a->approveContactResource(url(contact), QString::fromUtf8(uid), url(container)),
                 basis::ErrorException)
        << contact;
  }
  a->approveAddMemberEndpoint(url("https://dav.example/add/member"),
                              url("https://dav.example/home/book/"));
  EXPECT_THROW(a->approveAddMemberEndpoint(url("https://dav.example/add"),
                                           url("https://dav.example/home/none/")),
               basis::ErrorException);
  EXPECT_EQ(
      a->testOnlyApprovedAddressBookURLs(),
      (QSet<QString>{"https://dav.example/home/book/", "https://dav.example/home/contacts/"}));

  const auto resource = url("https://dav.example/home/contacts/server-name.vcf");
  const auto submitted = url("https://dav.example/home/contacts/zentact-live-sync-carddav-1.vcf");
  const auto container = url("https://dav.example/home/contacts/");
  EXPECT_THROW(a->approveSuccessfulPutResource(resource, submitted, "zentact-live-sync-carddav-1",
                                               QString(), container),
               basis::ErrorException);
  a->approveSuccessfulPutResource(resource, submitted, "zentact-live-sync-carddav-1", "different",
                                  container);
  EXPECT_THROW(a->approveServerNormalizedReservedMarkerResource(
                   resource, "u", Authority::kRequiredContactOwnershipMarker, container),
               basis::ErrorException);
  auto markers = authority(nullptr, true);
  markers->approveContactResources(container, true, true);
  markers->approveServerNormalizedReservedMarkerResource(
      resource, "u", Authority::kRequiredContactOwnershipMarker, container);
  EXPECT_THROW(markers->approveServerNormalizedReservedMarkerResource(
                   resource, "u", Authority::kRequiredContactOwnershipMarker.toUpper(), container),
               basis::ErrorException);

  basis::Error error;
  const auto boundary =
      DAVLiveSyncNetworkBoundary::makeLocal(url("http://127.0.0.1:8008/"), &error);
  auto bounded = Authority::make(kPrefix, {url("https://dav.example/home/")}, boundary, false);
  EXPECT_THROW(bounded->approveContactResources(container, true, true), basis::ErrorException);
  EXPECT_EQ(bounded->testOnlyScopeViolations(),
            QStringList{"Refused CardDAV contact-resource approval without ownership, writability, "
                        "boundary, and direct-home evidence."});
  EXPECT_EQ(boundary->testOnlyScopeViolations().size(), 1);
}

TEST(LiveSyncCardDAV, RequestsAndRecording) {
  auto a = authority();
  const auto book = url("https://dav.example/home/book/");
  const auto container = url("https://dav.example/home/contacts/");
  a->approveContactResources(container, true, true);
  a->approveAddMemberEndpoint(url("https://dav.example/home/contacts/;add-member"), container);

  struct Case {
    net::URLRequest request;
    const char* refusal; // nullptr: allowed
  };
  const QString newUID = QStringLiteral("zentact-live-sync-carddav-new");
  const Case before[] = {
      {request("propfind", "https://elsewhere.example/"), nullptr},
      {request("", "https://dav.example/x"),
       "Refused unsupported CardDAV live-test mutation method UNKNOWN."},
      {request("patch", "https://dav.example/x"),
       "Refused unsupported CardDAV live-test mutation method PATCH."},
      {request("MKCOL", "https://dav.example/home/book/", mkcol(kPrefix + "B")), nullptr},
      {request("MKCOL", "https://dav.example/home/book/",
               mkcol(kPrefix + "B", R"(<x:y xmlns:x="urn:x"/>)")),
       "Refused CardDAV MKCOL"},
      {request("MKCOL", "https://dav.example/home/book/", mkcol("Other")), "Refused CardDAV MKCOL"},
      {request("MKCOL", "https://dav.example/home/a/book/", mkcol(kPrefix + "B")),
       "Refused CardDAV MKCOL"},
      {request("PUT", "https://dav.example/home/contacts/zentact-live-sync-carddav-new.vcf",
               card(newUID), {{"If-None-Match", "*"}}),
       nullptr},
      {request("PUT", "https://dav.example/home/contacts/zentact-live-sync-carddav-new.vcf",
               card(newUID), {{"If-None-Match", "*"}, {"If-Match", "\"e\""}}),
       "Refused CardDAV PUT"},
      {request("PUT", "https://dav.example/home/contacts/other.vcf", card(newUID),
               {{"If-None-Match", "*"}}),
       "Refused CardDAV PUT"},
      {request("POST", "https://dav.example/home/contacts/;add-member", card(newUID)), nullptr},
      {request("POST", "https://dav.example/home/contacts/;add-member", card("plain")),
       "Refused CardDAV POST outside an approved DAV:add-member endpoint or reserved vCard UID "
       "(endpoint-approved=true, uid-present=true, uid-reserved=false)."},
      {request("POST", "https://dav.example/other", QByteArray("x")),
       "Refused CardDAV POST outside an approved DAV:add-member endpoint or reserved vCard UID "
       "(endpoint-approved=false, uid-present=false, uid-reserved=false)."},
      {request("MOVE", "https://dav.example/home/contacts/a.vcf"),
       "Refused CardDAV MOVE without approved source and destination resources."},
  };
  for (const Case& c : before) {
    const auto refusal = a->testOnlyValidationError(c.request);
    ASSERT_EQ(refusal.has_value(), c.refusal != nullptr)
        << c.request.httpMethod().toStdString() << " "
        << c.request.url().absoluteString().toStdString();
    if (refusal) {
      EXPECT_TRUE(refusal->localizedDescription().startsWith(QString::fromUtf8(c.refusal)));
    }
  }

  // A created book becomes a test book; a created card becomes an approved resource.
  a->testOnlyRecordSuccessfulMutation(
      request("MKCOL", "https://dav.example/home/book/", mkcol(kPrefix + "B")));
  EXPECT_FALSE(refuses(
      *a,
      request(
          "PROPPATCH", "https://dav.example/home/book",
          QByteArray(
              R"(<d:propertyupdate xmlns:d="DAV:"><d:set><d:prop><d:displayname>N</d:displayname></d:prop></d:set></d:propertyupdate>)"))));
  EXPECT_TRUE(refuses(
      *a,
      request(
          "PROPPATCH", "https://dav.example/home/book/",
          QByteArray(
              R"(<d:propertyupdate xmlns:d="DAV:"><d:set><d:prop/></d:set></d:propertyupdate>)"))));
  EXPECT_FALSE(refuses(
      *a, request("PUT", "https://dav.example/home/book/anything.vcf", QByteArray("no uid"))));
  const char* created = "https://dav.example/home/contacts/zentact-live-sync-carddav-new.vcf";
  a->testOnlyRecordSuccessfulMutation(
      request("PUT", created, card(newUID), {{"If-None-Match", "*"}}));
  EXPECT_FALSE(refuses(*a, request("PUT", created, card(newUID), {{"If-Match", "\"e\""}})));

  const char* moved = "https://dav.example/home/contacts/zentact-live-sync-carddav-moved.vcf";
  const auto move =
      request("MOVE", created, std::nullopt, {{"Destination", QString::fromUtf8(moved)}});
  EXPECT_FALSE(refuses(*a, move));
  a->testOnlyRecordSuccessfulMutation(move);
  EXPECT_TRUE(refuses(*a, request("DELETE", created)));
  EXPECT_FALSE(refuses(*a, request("MOVE", "https://dav.example/home/book/a.vcf", std::nullopt,
                                   {{"Destination", "/home/book/b.vcf"}})));
  EXPECT_FALSE(refuses(*a, request("DELETE", "https://dav.example/home/book/")));
  EXPECT_FALSE(refuses(*a, request("DELETE", "https://dav.example/home/book/x.vcf")));
  EXPECT_FALSE(refuses(*a, request("DELETE", moved)));
  a->testOnlyRecordSuccessfulMutation(request("DELETE", moved));
  EXPECT_TRUE(refuses(*a, request("DELETE", moved)));
}
