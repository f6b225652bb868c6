// The coding rules shared by every Graph record, and the small records they nest.

#include "GraphTestSupport.h"
#include "ZentactModel/MicrosoftGraph/MSGraphValues.h"

#include <QTemporaryDir>

using namespace zentact;
using namespace zentact::testing;

TEST(GraphCoding, AbsentNullAndUnlistedMembers) {
  EXPECT_EQ(encoded(MSGraphFlag::fromData("{}")), json("{}"));
  const auto flag = MSGraphFlag::fromData(R"({"flagStatus":null,"dueDate":{"x":1}})");
  EXPECT_FALSE(flag.flagStatus);
  EXPECT_EQ(encoded(flag), json("{}"));
  const auto set = MSGraphFlag::fromData(R"({"flagStatus":"flagged","other":1})");
  EXPECT_EQ(encoded(set), json(R"({"flagStatus":"flagged"})"));
}

TEST(GraphCoding, WrongKindFailsWithItsPath) {
  try {
    MSGraphIdentitySet::fromData(R"({"user":{"displayName":7}})");
    FAIL() << "decoded";
  } catch (const basis::CodingException& e) {
    EXPECT_EQ(e.path(), QStringLiteral("user.displayName"));
  }
  EXPECT_THROW(MSGraphIdentitySet::fromData(R"({"user":"me"})"), basis::CodingException);
  EXPECT_THROW(MSGraphIdentitySet::fromData(R"([])"), basis::CodingException);
  EXPECT_THROW(MSGraphIdentitySet::fromData("{"), basis::JsonException);
}

TEST(GraphCoding, DeepInputFailsCleanly) {
  QByteArray deep(100000, '[');
  EXPECT_ANY_THROW(MSGraphFlag::fromData(deep));
  QByteArray nested = "{\"user\":";
  for (int i = 0; i < 5000; ++i) nested += "{\"user\":";
  EXPECT_ANY_THROW(MSGraphIdentitySet::fromData(nested));
}

TEST(GraphCoding, StringEntryPointNeedsALosslessEncoding) {
  const auto flag = MSGraphFlag::fromString(QStringLiteral(R"({"flagStatus":"été"})"),
                                            basis::TextEncoding::ISOLatin1);
  EXPECT_EQ(flag.flagStatus, QStringLiteral("été"));
  try {
    MSGraphFlag::fromString(QStringLiteral(R"({"flagStatus":"日本"})"), basis::TextEncoding::ASCII);
    FAIL() << "decoded";
  } catch (const basis::ErrorException& e) {
    EXPECT_EQ(e.error().domain(), QStringLiteral("JSONDecoding"));
    EXPECT_EQ(e.error().code(), 0);
  }
  MSGraphFlag japanese;
  japanese.flagStatus = QStringLiteral("日本");
  EXPECT_FALSE(japanese.jsonString(basis::TextEncoding::ASCII));
  EXPECT_EQ(japanese.jsonString(basis::TextEncoding::UTF8),
            QStringLiteral(R"({"flagStatus":"日本"})"));
}

TEST(GraphCoding, FileEntryPoint) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("address.json"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"address":"a@example.com","type":"work"})");
  file.close();
  EXPECT_EQ(MSGraphEmailAddress::fromFile(path).address, QStringLiteral("a@example.com"));
  EXPECT_THROW(MSGraphEmailAddress::fromFile(dir.filePath(QStringLiteral("missing"))),
               basis::ErrorException);
}

TEST(GraphIdentity, TenantKeyAndNestedIdentities) {
  const auto set = MSGraphIdentitySet::fromData(
      R"({"user":{"displayName":"Ann","tenantId":"t1","tenantID":"no","@odata.type":"x"}})");
  ASSERT_TRUE(set.user);
  EXPECT_EQ(set.user->displayName, QStringLiteral("Ann"));
  EXPECT_EQ(set.user->tenantID, QStringLiteral("t1"));
  EXPECT_FALSE(set.application || set.device || set.guest || set.phone);
  MSGraphIdentitySet empty;
  empty.device = MSGraphIdentity{};
  EXPECT_EQ(encoded(empty), json(R"({"device":{}})"));
}

TEST(GraphError, RequiredMembersAndOptionalDetails) {
  const auto error = MSGraphError::fromData(
      R"({"error":{"code":"ItemNotFound","message":"gone","@event.existingEventId":"e1",
         "InnerError":{"date":"x"}}})");
  EXPECT_EQ(error.error.code, QStringLiteral("ItemNotFound"));
  EXPECT_EQ(error.error.eventExistingEventID, QStringLiteral("e1"));
  EXPECT_FALSE(error.error.innerError);
  const auto inner = MSGraphError::fromData(
      R"({"error":{"code":"c","message":"m","innerError":{"request-id":"r"}}})");
  ASSERT_TRUE(inner.error.innerError);
  EXPECT_EQ(inner.error.innerError->requestID, QStringLiteral("r"));
  EXPECT_FALSE(inner.error.innerError->date);
  for (const char* bad :
       {"{}", R"({"error":{"code":"c"}})", R"({"error":{"code":"c","message":1}})",
        R"({"error":{"code":"c","message":"m","innerError":{"request-id":2}}})"})
    EXPECT_THROW(MSGraphError::fromData(bad), basis::CodingException) << bad;
  EXPECT_EQ(encoded(MSGraphError(QStringLiteral("c"), QStringLiteral("m"))),
            json(R"({"error":{"code":"c","message":"m"}})"));
}

TEST(GraphError, BodiesMadeFromAStatus) {
  struct Row {
    long long status;
    const char* code;
    const char* message;
  };
  const Row rows[] = {
      {400, "BadRequest", "Bad Request - The request URL is invalid"},
      {404, "ItemNotFound", "Not Found - The resource could not be found"},
      {429, "QuotaExceeded", "Too Many Requests - Quota exceeded"},
      {503, "ServiceUnavailable",
       "Service Unavailable - The server is temporarily unable to handle the request"},
      {504, "ServiceUnavailable",
       "Service Unavailable - The server is temporarily unable to handle the request"},
      {500, "UnknownError", "Unknown Error - Status code: 500"},
  };
  for (const Row& row : rows) {
    const MSGraphError error = MSGraphError::forStatus(row.status);
    EXPECT_EQ(error.error.code, QLatin1String(row.code));
    EXPECT_EQ(error.error.message, QLatin1String(row.message));
  }
}

TEST(GraphHeaders, NamesInAnyCaseAndNumbersAsText) {
  struct Row {
    const char* json;
    std::optional<QString> retryAfter;
  };
  const Row rows[] = {
      {R"({"retry-after":"10"})", QStringLiteral("10")},
      {R"({"RETRY-AFTER":10})", QStringLiteral("10")},
      {R"({"Retry-After":2.5})", QStringLiteral("2.5")},
      {R"({"Retry-After":true})", std::nullopt},
      {R"({"Retry-After":null})", std::nullopt},
      {R"({"ETag":"x"})", std::nullopt},
  };
  for (const Row& row : rows)
    EXPECT_EQ(MSGraphHeaders::fromData(row.json).retryAfter, row.retryAfter) << row.json;
  const auto twice =
      MSGraphHeaders::fromData(R"({"content-type":"a","Content-Type":"b","ETag":"e"})");
  EXPECT_EQ(twice.contentType, QStringLiteral("a"));
  EXPECT_EQ(encoded(twice), json(R"({"Content-Type":"a"})"));
  EXPECT_EQ(encoded(MSGraphHeaders::fromData("{}")), json("{}"));
  EXPECT_THROW(MSGraphHeaders::fromData("[]"), basis::CodingException);
}

TEST(GraphExtendedProperty, IdsAreBuiltVerbatim) {
  const QString guid = QStringLiteral("83e39699-e5cc-4703-bcf5-4475c690927c");
  using Type = MSGraphExtendedProperty::Type;
  EXPECT_EQ(
      MSGraphExtendedProperty::ID(QStringLiteral("ItemRelationshipStatus"), Type::string, guid),
      QStringLiteral("String {83e39699-e5cc-4703-bcf5-4475c690927c} Name ItemRelationshipStatus"));
  EXPECT_TRUE(MSGraphExtendedProperty::ID(QStringLiteral("x"), Type::integer, guid)
                  .startsWith(QStringLiteral("Integer {")));
  EXPECT_TRUE(MSGraphExtendedProperty::ID(QStringLiteral("x"), Type::boolean, guid)
                  .startsWith(QStringLiteral("Boolean {")));
  EXPECT_EQ(MSGraphExtendedProperty::ID(QString(), Type::string, QString()),
            QStringLiteral("String {} Name "));
  EXPECT_FALSE(MSGraphExtendedProperty::typeFromRawValue(QStringLiteral("string")));
}

TEST(GraphExtendedProperty, OnlyTheBookingsIdReadsValuesLeniently) {
  const auto bookings = MSGraphExtendedProperty::fromData(
      R"({"id":"string {b4982ebe-15e8-4252-a627-74cfcc9e9e0a} name bookingseventuid","value":5})");
  EXPECT_EQ(bookings.id,
            QStringLiteral("string {b4982ebe-15e8-4252-a627-74cfcc9e9e0a} name bookingseventuid"));
  EXPECT_FALSE(bookings.value);
  EXPECT_THROW(
      MSGraphExtendedProperty::fromData(
          R"({"id":"String {83e39699-e5cc-4703-bcf5-4475c690927c} Name ItemHobbies","value":5})"),
      basis::CodingException);
  EXPECT_THROW(MSGraphExtendedProperty::fromData(R"({"value":5})"), basis::CodingException);
  MSGraphExtendedProperty idOnly;
  idOnly.id = QStringLiteral("p");
  EXPECT_EQ(encoded(idOnly), json(R"({"id":"p"})"));
  const auto tags = MSGraphExtendedColoredTagCollection::fromData(
      R"({"tags":[{"name":"VIP","colorHex":"#FF0000"},{}]})");
  ASSERT_EQ(tags.tags->size(), 2u);
  EXPECT_FALSE(tags.tags->at(1).name);
  EXPECT_THROW(MSGraphExtendedColoredTag::fromData(R"({"name":1})"), basis::CodingException);
}

TEST(GraphRemoved, ReasonsAreCaseSensitive) {
  struct Row {
    const char* json;
    bool decodes;
    std::optional<MSGraphRemovalReason> reason;
  };
  const Row rows[] = {
      {R"({"reason":"deleted"})", true, MSGraphRemovalReason::deleted},
      {R"({"reason":"changed"})", true, MSGraphRemovalReason::changed},
      {R"({})", true, std::nullopt},
      {R"({"reason":null})", true, std::nullopt},
      {R"({"reason":"Deleted"})", false, std::nullopt},
      {R"({"reason":1})", false, std::nullopt},
  };
  for (const Row& row : rows) {
    if (!row.decodes) {
      EXPECT_THROW(basis::decodeJson<MSGraphRemoved>(ojson(row.json)), basis::CodingException);
      continue;
    }
    const auto removed = basis::decodeJson<MSGraphRemoved>(ojson(row.json));
    EXPECT_EQ(removed.reason, row.reason) << row.json;
    EXPECT_EQ(unordered(basis::encodeJson(removed)), json(row.reason ? row.json : "{}"));
  }
}

TEST(GraphBody, ContentTypeIsClosed) {
  const auto body = MSGraphBody::fromData(R"({"content":"<p>x</p>","contentType":"html"})");
  EXPECT_EQ(body.contentType, MSGraphContentType::html);
  EXPECT_EQ(encoded(body), json(R"({"content":"<p>x</p>","contentType":"html"})"));
  EXPECT_THROW(MSGraphBody::fromData(R"({"contentType":"HTML"})"), basis::CodingException);
  EXPECT_FALSE(MSGraphBody::fromData(R"({"contentType":null})").contentType);
  EXPECT_FALSE(contentTypeFromRawValue(QStringLiteral("markdown")));
}

TEST(GraphMeetings, PatchAndTeamsKeys) {
  MSGraphPatchConfCallRequest patch;
  patch.isOnlineMeeting = true;
  patch.onlineMeetingProvider = QStringLiteral("teamsForBusiness");
  EXPECT_EQ(encoded(patch),
            json(R"({"onlineMeetingProvider":"teamsForBusiness","isOnlineMeeting":true})"));
  EXPECT_EQ(encoded(MSGraphPatchConfCallRequest{}), json("{}"));
  const auto meeting = MSGraphTeamsMeeting::fromData(
      R"({"joinUrl":"https://j","conferenceID":"c","conferenceId":"7"})");
  EXPECT_EQ(meeting.joinURL, QStringLiteral("https://j"));
  EXPECT_EQ(meeting.conferenceID, QStringLiteral("7"));
  EXPECT_FALSE(meeting.tollNumber);
}

TEST(GraphTranslatedIds, RequestAndReply) {
  using Kind = MSGraphTranslatedIdRequest::TargetIDType;
  const MSGraphTranslatedIdRequest request(Kind::restImmutableEntryId, Kind::ewsId,
                                           {QStringLiteral("AAMk")});
  EXPECT_EQ(encoded(request), json(R"({"targetIdType":"restImmutableEntryId",
                                       "sourceIdType":"ewsId","inputIds":["AAMk"]})"));
  EXPECT_THROW(MSGraphTranslatedIdRequest::fromData(R"({"targetIdType":"a","sourceIdType":"b"})"),
               basis::CodingException);
  EXPECT_EQ(MSGraphTranslatedIdRequest::fromData(
                R"({"targetIdType":"restId","sourceIdType":"entryId","inputIds":[]})")
                .sourceIdType,
            QStringLiteral("entryId"));
  EXPECT_TRUE(MSGraphTranslatedIdResponse::fromData(R"({"value":[]})").value->empty());
  EXPECT_FALSE(MSGraphTranslatedIdResponse::fromData("{}").value);
  const auto reply = MSGraphTranslatedIdResponse::fromData(R"({"value":[{"sourceId":"s"}]})");
  EXPECT_FALSE(reply.value->front().targetId);
}

TEST(GraphPeople, ScoresAreWholeNumbers) {
  const auto people = MSGraphPeopleCollection::fromData(
      R"({"value":[{"displayName":"Ann","scoredEmailAddresses":[{"address":"a@x","relevanceScore":8}],
          "personType":{"class":"Person"}}]})");
  const MSGraphPerson& ann = people.value->front();
  EXPECT_EQ(ann.scoredEmailAddresses->front().relevanceScore, 8);
  EXPECT_EQ(ann.personType->personTypeClass, QStringLiteral("Person"));
  EXPECT_FALSE(ann.personType->subclass);
  EXPECT_THROW(MSGraphPeopleCollection::fromData(
                   R"({"value":[{"scoredEmailAddresses":[{"relevanceScore":8.5}]}]})"),
               basis::CodingException);
  EXPECT_FALSE(MSGraphPeopleCollection::fromData("{}").value);
}

TEST(GraphPhones, TypesReadInAnyCaseAndKeepUnknownWords) {
  struct Row {
    const char* type;
    const char* written;
    FieldLabelType label;
  };
  const Row rows[] = {
      {"HomeFax", "homeFax", 8194},
      {"HOMEFAX", "homeFax", 8194},
      {"Car", "car", 9},
      {"companyMain", "companymain", 4104},
      {"ttyTdd", "ttytdd", 6},
      {"radio", "radio", 3},
      {"isdn", "isdn", 0},
      {"whatever", "whatever", 0},
      {"business", "business", 4096},
  };
  for (const Row& row : rows) {
    const auto phone =
        MSGraphPhone::fromData(QByteArray(R"({"type":")") + row.type + R"(","number":"1"})");
    ASSERT_TRUE(phone.type);
    EXPECT_EQ(phone.type->rawValue(), QLatin1String(row.written)) << row.type;
    EXPECT_EQ(phone.type->toDXTLabelType(), row.label) << row.type;
  }
  EXPECT_EQ(MSGraphPhoneType::fromText(QStringLiteral("homefax")).displayName(),
            QStringLiteral("Homefax"));
  const auto untyped = MSGraphPhone::fromData(R"({"type":null,"number":"1"})");
  EXPECT_FALSE(untyped.type);
  EXPECT_EQ(encoded(untyped), json(R"({"number":"1"})"));
  EXPECT_THROW(MSGraphPhone::fromData(R"({"type":3})"), basis::CodingException);
}

TEST(GraphPhones, LabelsToGraphTypes) {
  struct Row {
    FieldLabelType label;
    const char* type;
  };
  const Row rows[] = {
      {12290, "businessFax"}, {8194, "homeFax"}, {2, "otherFax"},    {0, "other"},
      {4104, "business"},     {8192, "home"},    {4096, "business"}, {3, "mobile"},
      {7, "mobile"},          {9, "mobile"},     {1, "other"},       {11, "other"},
      {5, "pager"},           {10, "assistant"}, {8204, "home"},     {16384, "other"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(toMSGraphPhoneType(row.label).rawValue(), QLatin1String(row.type)) << row.label;
  EXPECT_EQ(toMSGraphPhoneType(MSGraphPhoneType::fromText(QStringLiteral("radio")).toDXTLabelType())
                .rawValue(),
            QStringLiteral("mobile"));
}

TEST(GraphPhones, InstantMessageKeys) {
  EXPECT_EQ(toMSGraphIMAddress(8193), QStringLiteral("AIMInstant"));
  EXPECT_EQ(toMSGraphIMAddress(102), QStringLiteral("MicrosoftTeamsInstant"));
  EXPECT_EQ(toMSGraphIMAddress(12288), QStringLiteral("ImAddress1"));
  EXPECT_EQ(toMSGraphIMAddress(4096), QStringLiteral("ImAddress2"));
  EXPECT_EQ(toMSGraphIMAddress(16384), QStringLiteral("ImAddress3"));
  EXPECT_EQ(toMSGraphIMAddress(0), QStringLiteral("ImAddress1"));
}

TEST(GraphAddresses, TypesAndMembers) {
  const auto address = MSGraphPostalAddress::fromData(
      R"({"type":"Work","street":"1 Main","city":"Town","postalCode":"1000"})");
  EXPECT_EQ(address.type->kind, MSGraphPostalAddressTypeCase::custom);
  EXPECT_EQ(address.type->rawValue(), QStringLiteral("work"));
  EXPECT_EQ(encoded(address),
            json(R"({"type":"work","street":"1 Main","city":"Town","postalCode":"1000"})"));
  EXPECT_EQ(MSGraphPostalAddressType::fromText(QStringLiteral("BUSINESS")).kind,
            MSGraphPostalAddressTypeCase::business);
}

TEST(GraphEmailAndWebsites, TypesAndProfile) {
  for (const char* word : {"Personal", "PERSONAL", "personal"}) {
    const auto type = MSGraphEmailType::fromText(QLatin1String(word));
    EXPECT_EQ(type.kind, MSGraphEmailTypeCase::personal);
    EXPECT_EQ(type.rawValue(), QStringLiteral("personal"));
  }
  EXPECT_EQ(MSGraphEmailType::fromText(QStringLiteral("Home")),
            (MSGraphEmailType{MSGraphEmailTypeCase::custom, QStringLiteral("home")}));
  const auto site = MSGraphWebsite::fromData(R"({"type":"blog","address":"https://b"})");
  EXPECT_EQ(site.type->kind, MSGraphWebsiteTypeCase::blog);
  EXPECT_EQ(site.type->displayName(), QStringLiteral("Blog"));
  const auto profile = basis::decodeJson<MSGraphUserProfile>(
      ojson(R"({"@microsoft.graph.tips":"tip","id":"u1","displayName":"Ann"})"));
  EXPECT_EQ(profile.microsoftGraphTips, QStringLiteral("tip"));
  EXPECT_FALSE(profile.dovi);
}
