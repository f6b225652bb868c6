// The CardDAV sync's rules that need no server: hrefs and identities, the server-kind
// rules, reading properties out of parsed answers, and group names.

#include "Vcardine/VCard.h"
#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncErrorReason.h"
#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncTask.h"
#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncTaskSupport.h"
#include "basis/url/Url.h"

#include <gtest/gtest.h>

namespace {

using namespace zentact;
using Dict = basis::Value::Dictionary;
using Array = basis::Value::Array;

TEST(CardDAVRules, HomeSetPathsAndHrefs) {
  struct Row {
    const char* text;
    std::optional<QString> normalized;
  } rows[] = {
      {"addressbooks/user", QStringLiteral("/addressbooks/user/")},
      {" /a/b/ ", QStringLiteral("/a/b/")},
      {"/a?x=1", QStringLiteral("/a?x=1")}, // a query keeps its end
      {"https://h/a", QStringLiteral("https://h/a/")},
      {"   ", std::nullopt},
  };
  for (const auto& row : rows)
    EXPECT_EQ(CardDAVSyncTask::normalizedHomeSetPathFromString(QString::fromUtf8(row.text)),
              row.normalized)
        << row.text;

  EXPECT_EQ(CardDAVSyncTask::uidFromHREF(QStringLiteral("/book/ABC%20D.vcf?x=1")),
            QStringLiteral("ABC D"));
  EXPECT_EQ(CardDAVSyncTask::uidFromHREF(QStringLiteral("/book/a.vcf?x?y")), QStringLiteral("a"))
      << "the cut is made at the last question mark";
  EXPECT_EQ(CardDAVSyncTaskSupport::remoteIDForContactHREF(QStringLiteral("/book/x.vcf")),
            QStringLiteral("x.vcf"));
}

TEST(CardDAVRules, BestUserAddress) {
  const QStringList both = {QStringLiteral("mailto:ann@example.com"), QStringLiteral("urn:uuid:1")};
  EXPECT_EQ(CardDAVSyncTask::bestUserAddressFromSet(both, {}, std::nullopt),
            QStringLiteral("urn:uuid:1"));
  EXPECT_EQ(CardDAVSyncTask::bestUserAddressFromSet(both, {}, QStringLiteral("ann")),
            QStringLiteral("ann@example.com"));
  EXPECT_EQ(
      CardDAVSyncTask::bestUserAddressFromSet(both, {QStringLiteral("URN:UUID:1")}, std::nullopt),
      std::nullopt)
      << "the chosen address is left out and no other is tried";
}

TEST(CardDAVRules, LocalNetworkHosts) {
  for (const char* host :
       {"LOCALHOST", "printer.local", "10.1.2.3", "172.31.0.1", "169.254.9.9", "127.0.0.1"})
    EXPECT_TRUE(CardDAVSyncTask::hostIsLocalNetworkCardDAV(QString::fromUtf8(host))) << host;
  for (const char* host : {"172.32.0.1", "192.169.0.1", "10.1.2", "10.1.2.256", "10.1.2.a", ""})
    EXPECT_FALSE(CardDAVSyncTask::hostIsLocalNetworkCardDAV(QString::fromUtf8(host))) << host;
}

TEST(CardDAVRules, AuthorizationDomain) {
  auto domain = [](const char* url) {
    return CardDAVSyncTask::authorizationDomainForURL(
        *basis::Url::fromString(QString::fromUtf8(url)));
  };
  EXPECT_EQ(domain("http://127.0.0.1:5232"), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(domain("https://dav.example.com"), QStringLiteral("example.com"));
}

TEST(CardDAVRules, URLsFromParts) {
  EXPECT_EQ(CardDAVSyncTaskSupport::urlForDomain(QStringLiteral("h"), QStringLiteral("/p"), 8443,
                                                 false, true),
            QStringLiteral("https://h:8443/p"));
  EXPECT_EQ(
      CardDAVSyncTaskSupport::urlForDomain(QStringLiteral("h"), std::nullopt, 443, true, true),
      QStringLiteral("https://h:443"));
  EXPECT_EQ(
      CardDAVSyncTaskSupport::urlForDomain(QStringLiteral("h"), std::nullopt, 80, false, false),
      QStringLiteral("http://h"));
  EXPECT_EQ(CardDAVSyncTaskSupport::urlForDomain(QStringLiteral("h"), QStringLiteral("https://o/x"),
                                                 443, false, true),
            QStringLiteral("https://o/x"));
  EXPECT_EQ(CardDAVSyncTaskSupport::urlForDomain(QStringLiteral("h"), QStringLiteral("/x"), 5232,
                                                 true, false),
            QStringLiteral("http://h:5232/x"));
  EXPECT_TRUE(CardDAVSyncTaskSupport::pathIsEqualToPath(QStringLiteral("http://h/a/b/"),
                                                        QStringLiteral("http://h/a/b")));
  EXPECT_FALSE(
      CardDAVSyncTaskSupport::pathIsEqualToPath(QStringLiteral("/a/"), QStringLiteral("/a/")))
      << "bare paths have no host";
}

TEST(CardDAVRules, TagsAsGroupCards) {
  struct Row {
    basis::Value option;
    const char* dav;
    bool iCloud;
    bool expected;
  } rows[] = {
      {basis::Value(), "1, 2, nextcloud-checksum-update", false,
       false}, // Nextcloud keeps categories
      {basis::Value(false), "1, 2, nextcloud-checksum-update", false, true},
      {basis::Value(true), "", true, true}, // iCloud always
      {basis::Value(true), "", false, false},
      {basis::Value(), "", false, true},
  };
  for (const auto& row : rows)
    EXPECT_EQ(CardDAVSyncTaskSupport::tagsSyncAsGroupVCards(row.option, QString::fromUtf8(row.dav),
                                                            row.iCloud, false, false),
              row.expected)
        << row.dav;
}

TEST(CardDAVRules, PropertiesOutOfAnswers) {
  const Dict response{
      {QStringLiteral("href"), QStringLiteral("/b/")},
      {QStringLiteral("status"), 200},
      {QStringLiteral("propstat"), Array{Dict{{QStringLiteral("getetag"), QStringLiteral("\"1\"")},
                                              {QStringLiteral("property status"), 200}},
                                         Dict{{QStringLiteral("displayname"), QString()},
                                              {QStringLiteral("property status"), 404}}}}};
  basis::Value value;
  EXPECT_EQ(CardDAVSyncTaskSupport::getPropertyStatusAndValue(&value, QStringLiteral("getetag"),
                                                              response),
            200);
  EXPECT_EQ(value.toString(), QStringLiteral("\"1\""));
  basis::Value untouched(QStringLiteral("kept"));
  EXPECT_EQ(CardDAVSyncTaskSupport::getPropertyStatusAndValue(
                &untouched, QStringLiteral("displayname"), response),
            0)
      << "an empty element gives no status";
  EXPECT_EQ(untouched.toString(), QStringLiteral("kept"));
  EXPECT_EQ(CardDAVSyncTaskSupport::getPropertyStatusAndValue(&untouched, QStringLiteral("owner"),
                                                              response),
            200)
      << "a property the answer does not name takes the response's status";
  const Dict results{
      {QStringLiteral("headers"), Dict{{QStringLiteral("etag"), QStringLiteral("W/\"2\"")}}}};
  EXPECT_EQ(CardDAVSyncTaskSupport::valueForHeader(QStringLiteral("ETag"), results),
            QStringLiteral("W/\"2\""));
}

TEST(CardDAVRules, CollectionTypes) {
  auto response = [](Array types) {
    return Dict{
        {QStringLiteral("href"), QStringLiteral("/My%20Book")},
        {QStringLiteral("propstat"), Array{Dict{{QStringLiteral("resourcetype"), types},
                                                {QStringLiteral("property status"), 200}}}}};
  };
  std::optional<QString> sharing;
  EXPECT_EQ(CardDAVSyncTask::collectionTypeFromResponseDict(
                response({QStringLiteral("collection"), cardDAVName("addressbook"),
                          calendarServerName("shared")}),
                &sharing, nullptr),
            cardDAVName("addressbook"));
  EXPECT_EQ(sharing, calendarServerName("shared"));
  EXPECT_EQ(CardDAVSyncTask::collectionTypeFromResponseDict(
                response({QStringLiteral("collection"), calendarServerName("shared")}), &sharing,
                nullptr),
            std::nullopt);
}

TEST(CardDAVRules, GroupNames) {
  EXPECT_TRUE(CardDAVSyncTask::groupTitleMatchesCommaSeparatedLastName(
      QStringLiteral("Smith, Jones"), QStringLiteral("Smith|&|Jones")));
  EXPECT_FALSE(CardDAVSyncTask::groupTitleMatchesCommaSeparatedLastName(QStringLiteral("Smith"),
                                                                        QStringLiteral("Smith")));
  EXPECT_FALSE(CardDAVSyncTask::groupTitleMatchesCommaSeparatedLastName(QStringLiteral("A, B"),
                                                                        std::nullopt));
  auto usable = [](const char* text) {
    return CardDAVSyncTask::groupVCardHasUsableName(
        *vcard::VCard::firstvCardFromString(QString::fromUtf8(text)));
  };
  EXPECT_FALSE(usable("BEGIN:VCARD\r\nVERSION:3.0\r\nFN: \r\nN: ; ; ; ; \r\nEND:VCARD\r\n"));
  EXPECT_TRUE(usable("BEGIN:VCARD\r\nVERSION:3.0\r\nFN: \r\nN:;;;Dr;\r\nEND:VCARD\r\n"));
  EXPECT_EQ(CardDAVSyncTask::changeOpToString(4), QStringLiteral("MOVE"));
  EXPECT_EQ(CardDAVSyncTask::changeOpToString(7), QStringLiteral("UNKNOWN"));
}

TEST(CardDAVRules, ICloudRejectionReasons) {
  const QByteArray both("CARD IS WHITELISTED; incomingVcardSize=900000");
  const QByteArray large("\xff\xfe incomingVcardSize too big");
  struct Row {
    long long status;
    QByteArray body;
    bool iCloud;
    bool group;
    std::optional<QString> expected;
  } rows[] = {
      {403, both, true, false,
       CardDAVSyncErrorReason::protectedCardText()}, // the first marker wins
      {403, both, false, false, std::nullopt},       // iCloud only
      {412, both, true, false, std::nullopt},        // 403 only
      {403, large, true, true,
       QStringLiteral(
           "iCloud rejected changes because this tag is too large to update. Split it into smaller "
           "tags (or remove members) and try again.")},
      {403, large, true, false,
       QStringLiteral("iCloud rejected changes because this card is too large to update. Reduce "
                      "large fields or "
                      "attachments and try again.")},
      {403, QByteArray(), true, false, std::nullopt},
  };
  for (const auto& row : rows)
    EXPECT_EQ(
        CardDAVSyncErrorReason::reasonForHTTPStatus(row.status, row.body, row.iCloud, row.group),
        row.expected)
        << row.status << " " << row.body.toStdString();
}

} // namespace
