// Graph contacts, contact pages and contact batches; attachments and their batches.

#include "GraphTestSupport.h"
#include "ZentactModel/MicrosoftGraph/MSGraphAttachments.h"
#include "ZentactModel/MicrosoftGraph/MSGraphContacts.h"

using namespace zentact;
using namespace zentact::testing;

namespace {

// A contact with every member, in the shape Graph documents.
const char* kFullContact = R"({
  "@odata.etag":"W/\"EQAAABYAAAB\"","id":"AAMkAGI2","createdDateTime":"2024-01-02T03:04:05Z",
  "lastModifiedDateTime":"2024-02-03T04:05:06Z","changeKey":"EQAAABYAAAB","categories":["VIP"],
  "parentFolderId":"AAMkAGI2AAA","birthday":"1980-06-18T11:59:00Z","fileAs":"Doe, Jane",
  "displayName":"Jane Doe","givenName":"Jane","initials":"J.D.","middleName":"Q",
  "nickName":"JD","surname":"Doe","title":"Dr","yomiGivenName":"ジェーン","yomiSurname":"ドウ",
  "yomiCompanyName":"","generation":"Jr","imAddresses":["sip:jane@example.com"],
  "jobTitle":"CTO","companyName":"Acme","department":"R&D","officeLocation":"B1",
  "profession":"Engineer","assistantName":"Sam","manager":"Kim","spouseName":"Lee",
  "personalNotes":"Line 1\nLine 2","children":["Ann","Bob"],"weddingAnniversary":"2011-06-18",
  "gender":"female","isFavorite":true,
  "emailAddresses":[{"type":"work","address":"jane@acme.example","name":"Jane"}],
  "websites":[{"type":"blog","address":"https://jane.example"}],
  "phones":[{"type":"mobile","number":"+1 555 0100"},{"type":"businessFax","number":"2"}],
  "postalAddresses":[{"type":"business","street":"1 Main St","city":"Springfield",
                      "state":"IL","countryOrRegion":"US","postalCode":"62701"}],
  "flag":{"flagStatus":"notFlagged"},
  "singleValueExtendedProperties":[
    {"id":"String {83e39699-e5cc-4703-bcf5-4475c690927c} Name ItemHobbies","value":"chess"}]
})";

MSGraphContactItem contact(const char* text) {
  return MSGraphContactItem::decoded(text);
}

nlohmann::json encodedContact(const MSGraphContactItem& item) {
  GraphCodingScope scope(GraphCodingContext{GraphCoderFamily::dateAware, std::nullopt});
  return unordered(basis::encodeJson(item));
}

} // namespace

TEST(GraphContact, FullContactRoundTrips) {
  const auto item = contact(kFullContact);
  EXPECT_EQ(item.identifier(), QStringLiteral("AAMkAGI2"));
  EXPECT_EQ(item.itemTitle(), QStringLiteral("Jane Doe"));
  EXPECT_EQ(item.eTagKey(), QStringLiteral("EQAAABYAAAB"));
  EXPECT_EQ(item.parentFolderID, QStringLiteral("AAMkAGI2AAA"));
  EXPECT_EQ(item.weddingAnniversary.value, basis::Date(330048000));
  EXPECT_EQ(item.isFavorite.value, true);
  EXPECT_EQ(item.phones->at(1).type->kind, MSGraphPhoneTypeCase::businessFax);
  EXPECT_EQ(encodedContact(item), json(kFullContact));
}

TEST(GraphContact, EmptyContactAndDerivedValues) {
  const auto empty = contact("{}");
  EXPECT_EQ(empty.identifier(), QString());
  EXPECT_EQ(empty.itemTitle(), QString());
  EXPECT_FALSE(empty.eTagKey());
  EXPECT_EQ(encodedContact(empty), json(R"({"weddingAnniversary":null,"isFavorite":false})"));
  EXPECT_EQ(contact(R"({"@odata.etag":"W/\"x\""})").eTagKey(), QStringLiteral("W/\"x\""));
  auto renamed = empty;
  renamed.setIdentifier(QStringLiteral("new"));
  renamed.transactionId = QStringLiteral("uid");
  renamed.transContainerId = QStringLiteral("F");
  renamed.transGroupID = QStringLiteral("G");
  renamed.transOtherUserEmail = MSGraphEmailAddress{};
  renamed.photoMetadata = MSGraphPhotoMetadata{};
  EXPECT_EQ(encodedContact(renamed),
            json(R"({"id":"new","weddingAnniversary":null,"isFavorite":false})"));
}

TEST(GraphContact, LenientMembers) {
  struct Row {
    const char* json;
    bool decodes;
    std::optional<bool> favorite;
    std::optional<basis::Date> anniversary;
  };
  const Row rows[] = {
      {R"({"isFavorite":"YES"})", true, true, {}},
      {R"({"isFavorite":"0"})", true, false, {}},
      {R"({"isFavorite":1})", true, true, {}},
      {R"({"isFavorite":false})", true, false, {}},
      {R"({"isFavorite":null})", true, std::nullopt, {}},
      {R"({"isFavorite":"maybe"})", false, {}, {}},
      {R"({"isFavorite":2})", false, {}, {}},
      {R"({"isFavorite":[]})", false, {}, {}},
      {R"({"weddingAnniversary":"2011-06-18"})", true, {}, basis::Date(330048000)},
      {R"({"weddingAnniversary":"18.06.2011"})", true, {}, std::nullopt},
      {R"({"weddingAnniversary":20110618})", true, {}, std::nullopt},
      {R"({"weddingAnniversary":null})", true, {}, std::nullopt},
  };
  for (const Row& row : rows) {
    if (!row.decodes) {
      EXPECT_THROW(contact(row.json), basis::CodingException) << row.json;
      continue;
    }
    const auto item = contact(row.json);
    EXPECT_EQ(item.isFavorite.value, row.favorite) << row.json;
    EXPECT_EQ(item.weddingAnniversary.value, row.anniversary) << row.json;
    const nlohmann::json written = encodedContact(item);
    EXPECT_EQ(written["weddingAnniversary"],
              row.anniversary ? nlohmann::json("2011-06-18") : nlohmann::json());
  }
}

TEST(GraphContact, WrongKindsFailTheRecord) {
  for (const char* bad :
       {R"({"categories":"VIP"})", R"({"birthday":12})", R"({"birthday":"next year"})",
        R"({"phones":[{"type":1}]})", R"({"@removed":{"reason":"Deleted"}})",
        R"({"singleValueExtendedProperties":[{"id":"x","value":1}]})"})
    EXPECT_THROW(contact(bad), basis::CodingException) << bad;
  const auto removed = contact(R"({"id":"x","@removed":{"reason":"deleted"}})");
  EXPECT_EQ(removed.removed->reason, MSGraphRemovalReason::deleted);
  EXPECT_FALSE(removed.displayName);
}

TEST(GraphContactPage, DeltaPages) {
  const auto page = MSGraphContactItemCollection::fromData(R"({
      "@odata.context":"ctx","@microsoft.graph.tips":"tip",
      "@odata.deltaLink":"https://graph/delta?$deltatoken=abc",
      "value":[{"id":"a","displayName":"A"},{"id":"b","@removed":{"reason":"changed"}}]})");
  EXPECT_EQ(page.odataDeltaLink, QStringLiteral("https://graph/delta?$deltatoken=abc"));
  EXPECT_FALSE(page.odataNextLink);
  EXPECT_EQ(page.microsoftGraphTips, QStringLiteral("tip"));
  EXPECT_FALSE(page.value->at(0).removed);
  EXPECT_TRUE(page.value->at(1).removed);
  EXPECT_TRUE(MSGraphContactItemCollection::fromData(R"({"value":[]})").value->empty());
  EXPECT_THROW(MSGraphContactItemCollection::fromData(R"({"value":[{"id":"a"},{"id":2}]})"),
               basis::CodingException);
}

TEST(GraphContactBatch, BodiesAreToldApart) {
  const auto batch = MSGraphBatchContactResponse::fromData(R"({"responses":[
      {"id":"3","status":200,"headers":{"Content-Type":"text/html"},"body":"<html/>"},
      {"id":"1","status":404,"body":{"error":{"code":"ErrorItemNotFound","message":"m"}}},
      {"id":"photo-1","status":200,"body":{"id":"48X48","height":48,"width":48}},
      {"id":"2","status":200,"body":{"id":"c","displayName":"C"}},
      {"id":"4","status":200,"body":{}},
      {"id":"5","status":200,"body":{"error":{"code":"c"}}},
      {"id":"6","status":200,"body":{"id":"p","height":48}},
      {"id":"7","status":200}]})");
  const auto& r = *batch.responses;
  ASSERT_EQ(r.size(), 8u);
  EXPECT_EQ(r[0].id, QStringLiteral("3"));
  EXPECT_EQ(r[0].headers->contentType, QStringLiteral("text/html"));
  EXPECT_TRUE(std::holds_alternative<MSGraphContactItemResponseBody::Html>(r[0].body->value));
  EXPECT_EQ(r[1].status, 404);
  EXPECT_TRUE(std::holds_alternative<MSGraphError>(r[1].body->value));
  EXPECT_TRUE(std::holds_alternative<MSGraphPhotoMetadata>(r[2].body->value));
  EXPECT_EQ(std::get<MSGraphContactItem>(r[3].body->value).displayName, QStringLiteral("C"));
  EXPECT_TRUE(std::holds_alternative<MSGraphContactItem>(r[4].body->value));
  EXPECT_TRUE(std::holds_alternative<MSGraphContactItem>(r[5].body->value));
  EXPECT_EQ(std::get<MSGraphContactItem>(r[6].body->value).id, QStringLiteral("p"));
  EXPECT_FALSE(r[7].body);

  GraphCodingScope scope(GraphCodingContext{GraphCoderFamily::dateAware, std::nullopt});
  EXPECT_EQ(
      unordered(basis::encodeJson(r[0])),
      json(R"({"id":"3","status":200,"headers":{"Content-Type":"text/html"},"body":"<html/>"})"));
  EXPECT_EQ(unordered(basis::encodeJson(r[4]))["body"],
            json(R"({"weddingAnniversary":null,"isFavorite":false})"));
}

TEST(GraphContactBatch, UnreadableBodiesFailTheBatch) {
  for (const char* body : {"7", "[]", "true", R"({"isFavorite":"maybe"})"}) {
    const QByteArray batch = QByteArray(R"({"responses":[{"id":"1","body":)") + body + "}]}";
    try {
      MSGraphBatchContactResponse::fromData(batch);
      FAIL() << body;
    } catch (const basis::CodingException& e) {
      EXPECT_EQ(e.reason(), QStringLiteral("Unable to decode MSGraphContactItemResponseBody"));
    }
  }
  EXPECT_THROW(MSGraphBatchContactResponse::fromData(R"({"responses":[{"status":"200"}]})"),
               basis::CodingException);
  EXPECT_FALSE(MSGraphBatchContactResponse::fromData("{}").responses);
}

TEST(GraphAttachment, TypeIsRequiredAndLocalFieldsStayLocal) {
  EXPECT_THROW(MSGraphAttachment::fromData("{}"), basis::CodingException);
  EXPECT_THROW(MSGraphAttachment::fromData(R"({"@odata.type":null})"), basis::CodingException);
  const auto empty = MSGraphAttachment::fromData(R"({"@odata.type":""})");
  EXPECT_EQ(encoded(empty), json(R"({"@odata.type":""})"));
  const auto photo = MSGraphAttachment::fromData(
      R"({"@odata.type":"#microsoft.graph.photoAttachment","contentType":"x","@odata.mediaEtag":"e",
          "transItemID":"t","name":"ContactPhoto.jpg","@odata.mediaContentType":"image/jpeg",
          "size":3,"isInline":true,"contentBytes":"AAEC","lastModifiedDateTime":"2024-01-01T00:00:00Z"})");
  EXPECT_FALSE(photo.transItemID);
  EXPECT_EQ(photo.size, 3);
  EXPECT_FALSE(photo.transCalendarOwnerEmail());
  auto upload = photo;
  upload.transItemID = QStringLiteral("item");
  upload.transLocalAttachmentUID = QStringLiteral("uid");
  upload.transErrorStatus = 404;
  upload.transErrorCode = QStringLiteral("ErrorInvalidIdMalformed");
  upload.transFileModeTime = basis::Date(1);
  EXPECT_EQ(encoded(upload), json(R"({"@odata.type":"#microsoft.graph.photoAttachment",
      "name":"ContactPhoto.jpg","@odata.mediaContentType":"image/jpeg","size":3,"isInline":true,
      "contentBytes":"AAEC","lastModifiedDateTime":"2024-01-01T00:00:00Z"})"));
  EXPECT_THROW(MSGraphAttachment::fromData(R"({"@odata.type":"","size":"3"})"),
               basis::CodingException);
  EXPECT_THROW(MSGraphAttachment::fromData(R"({"@odata.type":"","isInline":1})"),
               basis::CodingException);
}

TEST(GraphAttachment, PagesKeepTheirLocalFields) {
  ScopedTestClock clock;
  auto page = MSGraphAttachmentCollection::fromData(R"({"@odata.context":"c","value":[]})");
  EXPECT_TRUE(page.value->empty());
  EXPECT_FALSE(page.notSupported);
  EXPECT_EQ(page.fetchDate, clock.clock().now());
  page.notSupported = true;
  EXPECT_EQ(encoded(page), json(R"({"@odata.context":"c","value":[]})"));
  EXPECT_FALSE(MSGraphAttachmentCollection::fromData("{}").value);
  EXPECT_THROW(MSGraphAttachmentCollection::fromData(R"({"value":[{"id":"a"}]})"),
               basis::CodingException);
}

TEST(GraphAttachmentBatch, FetchBodies) {
  const auto batch = MSGraphBatchFetchAttachmentsResponse::fromData(R"({"responses":[
      {"id":"1","status":200,"body":"text"},
      {"id":"2","status":404,"body":{"error":{"code":"ErrorNonExistentMailbox","message":"m"}}},
      {"id":"3","status":200,"body":{"@odata.type":"#microsoft.graph.fileAttachment","name":"a"}},
      {"id":"4","status":200,"body":null}]})");
  const auto& r = *batch.responses;
  EXPECT_TRUE(std::holds_alternative<MSGraphFetchAttachmentResponseBody::Html>(r[0].body->value));
  EXPECT_TRUE(std::holds_alternative<MSGraphError>(r[1].body->value));
  EXPECT_EQ(std::get<MSGraphAttachment>(r[2].body->value).name, QStringLiteral("a"));
  EXPECT_FALSE(r[3].body);
  EXPECT_EQ(encoded(r[0]), json(R"({"id":"1","status":200,"body":"text"})"));
  try {
    MSGraphBatchFetchAttachmentsResponse::fromData(R"({"responses":[{"body":{}}]})");
    FAIL();
  } catch (const basis::CodingException& e) {
    EXPECT_EQ(e.reason(), QStringLiteral("Unable to decode MSGraphFetchAttachmentResponseBody"));
  }
}

TEST(GraphAttachmentBatch, TaskRepliesFollowTheRequestedIds) {
  const QByteArray batch = R"({"responses":[
      {"id":"1","status":200,"body":{"value":[{"@odata.type":"#f","id":"a","name":"n","size":4,
                                               "contentBytes":"AAAA","isInline":false,
                                               "lastModifiedDateTime":"2024-01-01T00:00:00Z"}]}},
      {"id":"3","status":200,"body":{"value":[]}},
      {"id":"2","status":404,"body":{"error":{"code":"c","message":"m"}}}]})";
  const auto requested = MSGraphBatchTaskAttachmentsResponse::fromData(
      batch, QSet<QString>{QStringLiteral("1"), QStringLiteral("2")});
  const auto& r = *requested.responses;
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].id, QStringLiteral("1"));
  const MSGraphAttachment& metadata = r[0].body->value->front();
  EXPECT_EQ(metadata.size, 4);
  EXPECT_FALSE(metadata.contentBytes || metadata.isInline || metadata.lastModifiedDateTime);
  EXPECT_EQ(encoded(*r[0].body),
            json(R"({"value":[{"@odata.type":"#f","id":"a","name":"n","size":4}]})"));
  EXPECT_FALSE(r[1].id || r[1].status || r[1].body);
  EXPECT_EQ(r[2].status, 404);
  EXPECT_FALSE(r[2].body);

  const auto none = MSGraphBatchTaskAttachmentsResponse::fromData(batch, QSet<QString>{});
  for (const auto& reply : *none.responses) EXPECT_FALSE(reply.id);
  const auto all = MSGraphBatchTaskAttachmentsResponse::fromData(batch);
  EXPECT_EQ(all.responses->at(1).id, QStringLiteral("3"));
  const auto fromText = MSGraphBatchTaskAttachmentsResponse::fromString(QString::fromUtf8(batch),
                                                                        basis::TextEncoding::UTF8);
  EXPECT_TRUE(fromText.responses->at(1).body);

  EXPECT_NO_THROW(MSGraphBatchTaskAttachmentsResponse::fromData(
      R"({"responses":[7,{"id":5},{"id":"9","status":"bad"}]})",
      QSet<QString>{QStringLiteral("1")}));
  EXPECT_NO_THROW(MSGraphBatchTaskAttachmentsResponse::fromData(
      R"({"responses":[{"id":"1","status":300,"body":{"value":[{}]}}]})"));
  EXPECT_THROW(MSGraphBatchTaskAttachmentsResponse::fromData(
                   R"({"responses":[{"id":"1","status":200,"body":{"value":[{}]}}]})"),
               basis::CodingException);
}
