// Graph contact folders, calendars, task lists, groups and categories.

#include "GraphTestSupport.h"
#include "ZentactModel/MicrosoftGraph/MSGraphContainers.h"

using namespace zentact;
using namespace zentact::testing;

namespace {
const QString kOwner = QStringLiteral("boss@example.com");
}

TEST(GraphAddressBook, DecodeEncodeAndLocalFields) {
  const char* folder = R"({"@odata.context":"ctx","id":"F1","displayName":"Friends",
      "parentFolderId":"P","wellKnownName":"contacts","childFolders":[],
      "singleValueExtendedProperties":[{"id":"Integer 0x6639","value":"3"}]})";
  auto book = MSGraphAddressBook::fromData(folder);
  EXPECT_EQ(book.containerTitle(), QStringLiteral("Friends"));
  EXPECT_EQ(book.singleValueExtendedProperties->front().value, QStringLiteral("3"));
  book.localHexColor = QStringLiteral("#FF0000");
  book.setGroupContainerID(QStringLiteral("G"));
  book.otherUserAddress = MSGraphEmailAddress{};
  basis::Json expected = json(folder);
  expected.erase("childFolders");
  EXPECT_EQ(encoded(book), expected);
  EXPECT_TRUE(book.isGroupedContainer());
  EXPECT_FALSE(book.getColor());
  EXPECT_FALSE(MSGraphAddressBook::fromData(R"({"displayName":null})").containerTitle());
  EXPECT_EQ(MSGraphAddressBook::fromData("{}").identifier(), QString());
  EXPECT_THROW(MSGraphAddressBook::fromData(R"({"id":5})"), basis::CodingException);
}

TEST(GraphAddressBook, MadeFromParts) {
  const auto book =
      MSGraphAddressBook::withID(QStringLiteral("F"), QStringLiteral("T"), QStringLiteral("ck"),
                                 QStringLiteral("#00FF00"), QStringLiteral("G"), kOwner);
  EXPECT_FALSE(book.hexColor() || book.groupContainerID() || book.eTagKey());
  EXPECT_FALSE(book.isGroupedContainer());
  ASSERT_TRUE(book.otherUser());
  EXPECT_EQ(encoded(*book.otherUser()), json(R"({"address":"boss@example.com"})"));
  EXPECT_EQ(encoded(book), json(R"({"id":"F","displayName":"T"})"));
  const auto untitled = MSGraphAddressBook::withID(QStringLiteral("F"), std::nullopt, std::nullopt,
                                                   std::nullopt, std::nullopt, std::nullopt);
  EXPECT_FALSE(untitled.otherUser());
  EXPECT_EQ(encoded(untitled), json(R"({"id":"F"})"));
  MSGraphAddressBook grouped;
  grouped.setGroupContainerID(QString());
  EXPECT_FALSE(grouped.isGroupedContainer());
}

TEST(GraphAddressBook, PagesOfFolders) {
  const auto page = MSGraphAddressBookCollection::fromData(R"({"value":[]})");
  EXPECT_TRUE(page.value->empty());
  EXPECT_FALSE(page.odataNextLink);
  EXPECT_THROW(MSGraphAddressBookCollection::fromData(R"({"value":[{"id":"a"},{"id":1}]})"),
               basis::CodingException);
}

TEST(GraphCalendar, ColoursFromHexText) {
  struct Row {
    const char* json;
    std::optional<MSGraphColor> color;
  };
  const Row rows[] = {
      {R"({"hexColor":"#1A2B3C"})", MSGraphColor{0x1A, 0x2B, 0x3C}},
      {R"({"hexColor":"#1A2B3C80"})", MSGraphColor{0x1A, 0x2B, 0x3C}},
      {R"({"hexColor":"#1A2B3C00"})", std::nullopt},
      {R"({"hexColor":""})", std::nullopt},
      {R"({"hexColor":"blue"})", std::nullopt},
      {R"({"color":"lightBlue"})", std::nullopt},
      {"{}", std::nullopt},
  };
  for (const Row& row : rows)
    EXPECT_EQ(MSGraphCalendar::fromData(row.json).getColor(), row.color) << row.json;
}

TEST(GraphCalendar, FullRecordRoundTrips) {
  const char* calendar = R"({"@odata.context":"c","id":"C1","name":"Work","color":"auto",
      "hexColor":"#112233","isDefaultCalendar":true,"changeKey":"k","canShare":true,
      "canViewPrivateItems":false,"canEdit":true,"isShared":false,"isSharedWithMe":false,
      "allowedOnlineMeetingProviders":["teamsForBusiness"],
      "defaultOnlineMeetingProvider":"teamsForBusiness","isTallyingResponses":true,
      "isRemovable":false,"owner":{"name":"Ann","address":"ann@example.com"},
      "@removed":{"reason":"deleted"}})";
  const auto decoded = MSGraphCalendar::fromData(calendar);
  EXPECT_EQ(decoded.removed->reason, MSGraphRemovalReason::deleted);
  EXPECT_EQ(decoded.eTagKey(), QStringLiteral("k"));
  EXPECT_FALSE(decoded.isGroupedContainer());
  EXPECT_EQ(encoded(decoded), json(calendar));
  EXPECT_FALSE(encoded(MSGraphCalendar::fromData(R"({"id":"x"})")).contains("@removed"));
}

TEST(GraphCalendar, MadeFromParts) {
  auto calendar =
      MSGraphCalendar::withID(QStringLiteral("C"), QStringLiteral("T"), QStringLiteral("k"),
                              QStringLiteral("#010203"), QStringLiteral("G"), kOwner);
  EXPECT_TRUE(calendar.isGroupedContainer());
  EXPECT_FALSE(calendar.groupContainerName());
  EXPECT_EQ(calendar.otherUser()->name, QString());
  EXPECT_FALSE(calendar.otherUser()->type);
  EXPECT_EQ(encoded(calendar),
            json(R"({"id":"C","name":"T","hexColor":"#010203","changeKey":"k"})"));
  EXPECT_FALSE(
      MSGraphCalendar::withID(QStringLiteral("C"), {}, {}, {}, QString(), {}).isGroupedContainer());
  calendar.otherUserAddress = MSGraphEmailAddress{};
  EXPECT_EQ(calendar.resolvedSharedAccessType(), MSGraphSharedUserAccessType::none);
  EXPECT_EQ(calendar.effectiveAccessType(), 0u);
  EXPECT_EQ(MSGraphTaskList{}.resolvedSharedAccessType(), MSGraphSharedUserAccessType::none);
}

TEST(GraphCalendar, PagesGroupsAndOwners) {
  const auto page = MSGraphCalendarCollection::fromData(
      R"({"@odata.deltaLink":"https://graph/delta?t=1","value":[{"id":"a"}]})");
  EXPECT_EQ(page.odataDeltaLink, QStringLiteral("https://graph/delta?t=1"));
  EXPECT_FALSE(page.odataNextLink);
  const auto groups = MSGraphCalendarGroupCollection::fromData(
      R"({"value":[{"id":"g","name":"Mine","changeKey":"k","classId":"x"}]})");
  EXPECT_EQ(groups.value->front().title(), QStringLiteral("Mine"));
  EXPECT_EQ(groups.value->front().eTagKey(), QStringLiteral("k"));
  const MSGraphCalendarOwner owner(kOwner, std::nullopt);
  EXPECT_EQ(owner.ownerEmail(), kOwner);
  EXPECT_FALSE(owner.ownerName());
}

TEST(GraphTaskList, ContainerAnswers) {
  const auto list = MSGraphTaskList::fromData(R"({"id":"L"})");
  EXPECT_EQ(list.containerTitle(), QStringLiteral("Untitled"));
  EXPECT_EQ(list.identifier(), QStringLiteral("L"));
  EXPECT_FALSE(list.isGroupedContainer() || list.eTagKey() || list.getColor());
  EXPECT_EQ(MSGraphTaskList::fromData(R"({"displayName":""})").containerTitle(), QString());
  EXPECT_EQ(MSGraphTaskList::fromData("{}").identifier(), QString());
  const auto made =
      MSGraphTaskList::withID(QStringLiteral("L"), QStringLiteral("Chores"), QStringLiteral("W/1"),
                              QStringLiteral("#fff"), QStringLiteral("G"), kOwner);
  EXPECT_FALSE(made.isGroupedContainer() || made.otherUser() || made.hexColor());
  EXPECT_EQ(encoded(made), json(R"({"@odata.etag":"W/1","displayName":"Chores","id":"L"})"));
  MSGraphTaskList nameOnly;
  nameOnly.displayName = QStringLiteral("New");
  EXPECT_EQ(encoded(nameOnly), json(R"({"displayName":"New"})"));
  EXPECT_THROW(MSGraphTaskList::fromData(R"({"isOwner":"yes"})"), basis::CodingException);
}

TEST(GraphTaskList, DeltaPages) {
  const auto page = MSGraphTaskListCollection::fromData(
      R"({"@odata.nextLink":"n","value":[{"id":"a","@removed":{"reason":"deleted"}}]})");
  EXPECT_EQ(page.odataNextLink, QStringLiteral("n"));
  EXPECT_FALSE(page.odataDeltaLink);
  EXPECT_EQ(page.value->front().removed->reason, MSGraphRemovalReason::deleted);
  EXPECT_THROW(MSGraphTaskListCollection::fromData(R"({"value":[{"@removed":{"reason":"gone"}}]})"),
               basis::CodingException);
}

TEST(GraphGroup, RequiredMembers) {
  const auto group =
      MSGraphGroup::fromData(R"({"id":"g","displayName":"Team","accessType":"Private"})");
  EXPECT_FALSE(group.description);
  EXPECT_EQ(encoded(group), json(R"({"id":"g","displayName":"Team","accessType":"Private"})"));
  EXPECT_THROW(MSGraphGroupCollection::fromData(R"({"value":[{"id":"g"}]})"),
               basis::CodingException);
}

TEST(GraphCategory, PresetColours) {
  struct Row {
    const char* json;
    std::optional<std::uint32_t> rgb;
  };
  const Row rows[] = {
      {R"({"color":"preset0"})", 0xD6252E},
      {R"({"color":"preset2"})", 0xFFCA4C},
      {R"({"color":"preset24"})", 0x82375F},
      {R"({"color":"none"})", std::nullopt},
      {"{}", std::nullopt},
      {R"({"color":null})", std::nullopt},
      {R"({"color":"Preset0"})", std::nullopt},
      {R"({"color":"preset25"})", std::nullopt},
      {R"({"color":"#D6252E"})", std::nullopt},
      {R"({"color":""})", std::nullopt},
  };
  for (const Row& row : rows) {
    const auto category = MSGraphCategory::fromData(row.json);
    EXPECT_EQ(category.toDXLColorRGB(), row.rgb) << row.json;
    if (category.color) {
      EXPECT_EQ(encoded(category), json(row.json));
    }
  }
  EXPECT_EQ(MSGraphCategory::fromData(R"({"color":"preset0"})").toDXLColor(),
            (MSGraphColor{214, 37, 46}));
  const auto& names = MSGraphCategory::outlookColorMapping();
  EXPECT_EQ(names.size(), 26);
  EXPECT_EQ(names.value(QStringLiteral("none")), QStringLiteral("No color mapped"));
  EXPECT_EQ(names.value(QStringLiteral("preset24")), QStringLiteral("DarkCranberry"));
}

TEST(GraphCategory, EqualityAndStoredFetchDate) {
  MSGraphCategory a;
  MSGraphCategory b;
  EXPECT_EQ(a, b);
  a.displayName = QStringLiteral("x");
  EXPECT_NE(a, b);
  auto list = MSGraphCategoryCollection::fromData(
      R"({"@odata.context":"c","value":[{"id":"1","displayName":"Red","color":"preset0","@odata.x":1}]})");
  EXPECT_FALSE(list.fetchDate);
  list.fetchDate = basis::Date(755000000.25);
  const basis::Json stored = encoded(list);
  EXPECT_TRUE(stored["fetchDate"].is_number());
  EXPECT_FALSE(stored["value"][0].contains("@odata.x"));
  EXPECT_EQ(MSGraphCategoryCollection::fromData(list.jsonData()).fetchDate, list.fetchDate);
  EXPECT_THROW(MSGraphCategoryCollection::fromData(R"({"fetchDate":"2024-01-01T00:00:00Z"})"),
               basis::CodingException);
  EXPECT_TRUE(MSGraphCategoryCollection::fromData(R"({"value":[]})").value->empty());
}
