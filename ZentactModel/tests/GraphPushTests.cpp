// Graph photo metadata and photo batches, push subscriptions and their batches, change
// notifications and shared users.

#include "GraphTestSupport.h"
#include "ZentactModel/MicrosoftGraph/MSGraphPush.h"

#include "basis/data/Base64.h"

using namespace zentact;
using namespace zentact::testing;

TEST(GraphPhotoMetadata, HelpersAndEquality) {
  ScopedTestClock clock;
  const auto photo = MSGraphPhotoMetadata::fromData(
      R"({"@odata.context":"c","@odata.mediaContentType":"IMAGE/JPEG","@odata.mediaEtag":"W/\"1\"",
          "id":"240X240","height":240,"width":240})");
  EXPECT_TRUE(photo.isJPEG());
  EXPECT_FALSE(photo.isPNG());
  EXPECT_FALSE(photo.isLargePhoto());
  EXPECT_TRUE(photo.hasValidPhoto());
  EXPECT_EQ(photo.approximateByteSize(), 240 * 240 * 4);
  EXPECT_EQ(photo.fetchDate, clock.clock().now());
  EXPECT_FALSE(photo.isStale(0));
  clock.clock().advance(0.5);
  EXPECT_TRUE(photo.isStale(0));
  EXPECT_FALSE(photo.isStale(86400));
  EXPECT_EQ(encoded(photo), json(R"({"@odata.context":"c","@odata.mediaContentType":"IMAGE/JPEG",
      "@odata.mediaEtag":"W/\"1\"","id":"240X240","height":240,"width":240})"));

  MSGraphPhotoMetadata other = photo;
  other.odataContext.reset();
  other.fetchDate = basis::Date(0);
  EXPECT_EQ(other, photo);
  other.odataMediaEtag.reset();
  EXPECT_NE(other, photo);

  MSGraphPhotoMetadata wide;
  wide.id = QStringLiteral("x");
  wide.width = 301;
  wide.height = 1;
  EXPECT_TRUE(wide.isLargePhoto());
  wide.height = 0;
  EXPECT_FALSE(wide.hasValidPhoto());
  wide.width = std::numeric_limits<long long>::max();
  wide.height = 2;
  EXPECT_FALSE(wide.approximateByteSize());
  EXPECT_THROW(MSGraphPhotoMetadata::fromData(R"({"id":"x","height":1})"), basis::CodingException);
}

TEST(GraphPhotoBatch, BodiesAreToldApart) {
  const QByteArray jpeg("\xFF\xD8\xFF\xE0 jpeg bytes", 15);
  const QByteArray jpegText = basis::base64Encode(jpeg);
  const QByteArray batch = R"({"responses":[
      {"id":"1","status":200,"body":")" +
                           jpegText + R"("},
      {"id":"2","status":200,"body":"<!DOCTYPE html><html></html>"},
      {"id":"3","status":200,"body":"text with <body> inside"},
      {"id":"4","status":200,"body":"not base64 at all"},
      {"id":"5","status":200,"body":"abcd"},
      {"id":"6","status":404,"body":{"error":{"code":"ItemNotFound","message":"m"},"extra":1}},
      {"id":"7","status":404,"body":null},
      {"id":"8","status":500}]})";
  auto reply = MSGraphBatchPhotoResponse::fromData(batch);
  const auto& r = *reply.responses;
  ASSERT_EQ(r.size(), 8u);
  EXPECT_EQ(std::get<MSGraphPhotoResponseBody::Photo>(r[0].body->value).bytes, jpeg);
  EXPECT_TRUE(std::holds_alternative<MSGraphPhotoResponseBody::Html>(r[1].body->value));
  EXPECT_TRUE(std::holds_alternative<MSGraphPhotoResponseBody::Html>(r[2].body->value));
  EXPECT_TRUE(std::holds_alternative<MSGraphPhotoResponseBody::Html>(r[3].body->value));
  EXPECT_EQ(std::get<MSGraphPhotoResponseBody::Photo>(r[4].body->value).bytes,
            *basis::base64Decode(QByteArrayView("abcd")));
  EXPECT_EQ(std::get<MSGraphError>(r[5].body->value).error.code, QStringLiteral("ItemNotFound"));
  EXPECT_FALSE(r[6].body);
  EXPECT_EQ(encoded(r[0]),
            unordered(ojson(R"({"id":"1","status":200,"body":")" + jpegText + "\"}")));
  EXPECT_THROW(MSGraphBatchPhotoResponse::fromData(R"({"responses":[{"id":"1","body":7}]})"),
               basis::CodingException);
  EXPECT_THROW(MSGraphBatchPhotoResponse::fromData(R"({"responses":[{"id":"1","headers":[]}]})"),
               basis::CodingException);
}

TEST(GraphPhotoBatch, FailuresWithoutABodyGetOne) {
  struct Row {
    std::optional<long long> status;
    bool hasBody;
    const char* code; // nullptr: left unchanged
  };
  const Row rows[] = {
      {404, false, "ItemNotFound"}, {500, false, "UnknownError"},   {399, false, nullptr},
      {429, true, nullptr},         {std::nullopt, false, nullptr},
  };
  for (const Row& row : rows) {
    MSGraphPhotoResponse reply;
    reply.status = row.status;
    if (row.hasBody) reply.body = MSGraphPhotoResponseBody{MSGraphPhotoResponseBody::Html{}};
    reply.fillMissingErrorBody();
    if (!row.code) {
      EXPECT_EQ(bool(reply.body), row.hasBody);
      if (reply.body) {
        EXPECT_TRUE(std::holds_alternative<MSGraphPhotoResponseBody::Html>(reply.body->value));
      }
      continue;
    }
    const auto& error = std::get<MSGraphError>(reply.body->value).error;
    EXPECT_EQ(error.code, QLatin1String(row.code));
    if (*row.status == 500) {
      EXPECT_TRUE(error.message.endsWith(u"500"));
    }
  }
}

TEST(GraphSubscription, ExpirationIsRequiredAndLocalFieldsStayLocal) {
  auto subscription =
      MSGraphPushSubscription::fromData(R"({"expirationDateTime":"2024-05-01T10:00:00.1234567Z"})");
  EXPECT_FALSE(subscription.id || subscription.resource || subscription.includeResourceData);
  EXPECT_EQ(encoded(subscription), json(R"({"expirationDateTime":"2024-05-01T10:00:00Z"})"));
  subscription.transErrorStatus = 409;
  subscription.transErrorCode = QStringLiteral("Conflict");
  subscription.applicationID = QStringLiteral("app");
  subscription.notificationURL = QStringLiteral("https://relay/a/token");
  subscription.creatorID = QStringLiteral("me");
  subscription.latestSupportedTLSVersion = QStringLiteral("v1_2");
  EXPECT_EQ(encoded(subscription), json(R"({"expirationDateTime":"2024-05-01T10:00:00Z",
      "applicationId":"app","notificationUrl":"https://relay/a/token","creatorId":"me",
      "latestSupportedTlsVersion":"v1_2"})"));
  EXPECT_FALSE(MSGraphPushSubscription::fromData(subscription.jsonData()).transErrorStatus);
  EXPECT_THROW(MSGraphPushSubscription::fromData(R"({"id":"s"})"), basis::CodingException);
  EXPECT_THROW(MSGraphPushSubscription::fromData(R"({"expirationDateTime":"soon"})"),
               basis::CodingException);
  const auto past = MSGraphPushSubscription::fromData(R"({"expirationDateTime":""})");
  EXPECT_EQ(past.expirationDateTime, basis::Date::distantPast());
  EXPECT_EQ(encoded(past), json(R"({"expirationDateTime":null})"));
  EXPECT_THROW(MSGraphPushSubscription::fromData(past.jsonData()), basis::CodingException);
  const auto stored = MSGraphPushSubscription::fromString(
      QString::fromUtf8(subscription.jsonData()), basis::TextEncoding::UTF8);
  EXPECT_EQ(stored.notificationURL, subscription.notificationURL);
}

TEST(GraphSubscription, BatchReplies) {
  const auto batch = MSGraphBatchSubscriptionResponse::fromData(R"({"responses":[
      {"id":"1","status":201,"body":{"id":"sub","expirationDateTime":"2024-05-01T10:00:00Z"}},
      {"id":"2","status":404,"body":{"error":{"code":"c","message":"m"},"expirationDateTime":"2024-05-01T10:00:00Z"}},
      {"id":"3","status":502,"body":""},
      {"id":"4","status":204,"body":null}]})");
  const auto& r = *batch.responses;
  EXPECT_EQ(std::get<MSGraphPushSubscription>(r[0].body->value).id, QStringLiteral("sub"));
  EXPECT_TRUE(std::holds_alternative<MSGraphError>(r[1].body->value));
  EXPECT_EQ(std::get<MSGraphSubscriptionResponseBody::Html>(r[2].body->value).text, QString());
  EXPECT_FALSE(r[3].body);
  EXPECT_THROW(MSGraphBatchSubscriptionResponse::fromData(
                   R"({"responses":[{"body":{"error":{"code":"c"}}}]})"),
               basis::CodingException);
  EXPECT_FALSE(MSGraphBatchSubscriptionResponse::fromData("{}").responses);
  EXPECT_TRUE(MSGraphBatchSubscriptionResponse::fromData(R"({"responses":[]})").responses->empty());
}

TEST(GraphNotification, Envelope) {
  const char* envelope = R"({"aps":{"content-available":1},"value":[
      {"subscriptionId":"s1","changeType":"updated","clientState":"acct+me@example.com",
       "resource":"Users/x/Contacts/y","tenantId":"t",
       "subscriptionExpirationDateTime":"2024-05-03T10:00:00Z",
       "resourceData":{"@odata.type":"#Microsoft.Graph.Contact","@odata.id":"Users/x","id":"y",
                       "@odata.etag":"W/\"1\""}}],"serviceID":"acct"})";
  const auto notification = MSGraphPushNotification::fromData(envelope);
  EXPECT_EQ(notification.aps.contentAvailable, 1);
  const auto& payload = notification.value.front();
  EXPECT_EQ(payload.resourceData->odataID, QStringLiteral("Users/x"));
  EXPECT_EQ(payload.resourceData->id, QStringLiteral("y"));
  EXPECT_EQ(encoded(notification), json(envelope));
  EXPECT_TRUE(
      MSGraphPushNotification::fromData(R"({"aps":{},"value":[],"serviceID":"a"})").value.empty());
  for (const char* bad : {R"({"aps":{},"value":[]})", R"({"aps":{},"value":[],"serviceId":"a"})",
                          R"({"aps":{},"value":[{"changeType":"updated"}],"serviceID":"a"})",
                          R"({"aps":{},"value":[{"subscriptionId":"s"}],"serviceID":"a"})"})
    EXPECT_THROW(MSGraphPushNotification::fromData(bad), basis::CodingException) << bad;
  const auto minimal =
      MSGraphPushNotificationPayload::fromData(R"({"subscriptionId":"s","changeType":"created"})");
  EXPECT_EQ(encoded(minimal), json(R"({"subscriptionId":"s","changeType":"created"})"));
}

TEST(GraphSharedUser, DictionaryForm) {
  using Access = MSGraphSharedUserAccessType;
  struct Row {
    QVariantMap dictionary;
    Access access;
  };
  const Row rows[] = {
      {{}, Access::unknown},
      {{{"hasCals", false}, {"read-only", true}}, Access::none},
      {{{"hasCals", true}, {"read-only", true}}, Access::readOnly},
      {{{"read-only", 0}}, Access::readWrite},
      {{{"read-only", QStringLiteral("true")}}, Access::unknown},
      {{{"hasCals", false}, {"read-only", QStringLiteral("true")}}, Access::none},
  };
  for (const Row& row : rows)
    EXPECT_EQ(MSGraphSharedUser::fromDictionary(row.dictionary)->containerAccessType(), row.access);
  EXPECT_EQ(MSGraphSharedUser::fromDictionary({})->email(), QString());
  for (Access access :
       {Access::owner, Access::readWrite, Access::readOnly, Access::unknown, Access::none}) {
    const MSGraphSharedUser user(QStringLiteral("a@x"), access);
    const auto back = MSGraphSharedUser::fromDictionary(user.toDictionary());
    EXPECT_EQ(back->containerAccessType(), access == Access::owner ? Access::readWrite : access);
    EXPECT_EQ(back->email(), QStringLiteral("a@x"));
  }
  EXPECT_EQ(MSGraphSharedUser(QStringLiteral("a@x"), Access::none).toEmail().name, QString());
}

TEST(GraphSharedUser, JsonForm) {
  using Access = MSGraphSharedUserAccessType;
  EXPECT_EQ(basis::decodeJson<Access>(ojson(R"({"readOnly":{}})")), Access::readOnly);
  EXPECT_EQ(basis::decodeJson<Access>(ojson(R"({"owner":{"x":1},"other":2})")), Access::owner);
  for (const char* bad : {R"({"readOnly":{},"owner":{}})", "{}"}) {
    try {
      basis::decodeJson<Access>(ojson(bad));
      FAIL() << bad;
    } catch (const basis::CodingException& e) {
      EXPECT_EQ(e.reason(), QStringLiteral("Invalid number of keys found, expected one."));
    }
  }
  EXPECT_THROW(basis::decodeJson<Access>(ojson(R"({"readOnly":true})")), basis::CodingException);
  const auto user = std::make_shared<MSGraphSharedUser>(QStringLiteral("a@x"), Access::owner);
  const basis::Json stored = basis::encodeJson(std::vector{user});
  EXPECT_EQ(unordered(stored), json(R"([{"email":"a@x","containerAccessType":{"owner":{}}}])"));
  const auto back = basis::decodeJson<std::vector<std::shared_ptr<MSGraphSharedUser>>>(stored);
  EXPECT_EQ(back.front()->containerAccessType(), Access::owner);
  EXPECT_THROW(basis::decodeJson<std::shared_ptr<MSGraphSharedUser>>(ojson(R"({"email":"a"})")),
               basis::CodingException);
}
