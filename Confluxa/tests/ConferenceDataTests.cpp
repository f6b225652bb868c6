#include "Confluxa/ConferenceData.h"

#include "basis/archive/KeyedArchiver.h"
#include "basis/core/Error.h"
#include "basis/encoding/TextEncoding.h"
#include "basis/values/Json.h"

#include <nlohmann/json.hpp>
#include "os/FakeWorkspace.h"

#include <gtest/gtest.h>

namespace zentact {
namespace {

using Type = ConferenceData::ConferenceType;

basis::Url link(const char* text) {
  return *basis::Url::fromString(QString::fromUtf8(text));
}

class ConferenceDataTest : public ::testing::Test {
protected:
  void SetUp() override {
    workspace_ = std::make_shared<os::FakeWorkspace>();
    os::installWorkspace(workspace_);
  }
  void TearDown() override { os::installWorkspace(nullptr); }
  std::shared_ptr<os::FakeWorkspace> workspace_;
};

TEST(ConferenceTypeTest, RawValuesLabelsAndCases) {
  EXPECT_FALSE(ConferenceData::typeFromRawValue(48));
  EXPECT_FALSE(ConferenceData::typeFromRawValue(-1));
  ASSERT_EQ(ConferenceData::allCases().size(), 48);
  for (int i = 0; i < 48; ++i)
    EXPECT_EQ(ConferenceData::rawValue(ConferenceData::allCases()[i]), i);
  EXPECT_EQ(ConferenceData::joinStringToLocalize(Type::unknown), u"(null)");
  EXPECT_EQ(ConferenceData::joinStringToLocalize(Type::bigBlueButton), u"Join meeting");
  EXPECT_EQ(ConferenceData::joinStringToLocalize(Type::webex), u"Join WebEx");
  EXPECT_EQ(ConferenceData::joinStringToLocalize(Type::huawei), u"Wemeeting");
  EXPECT_EQ(ConferenceData::joinStringToLocalize(Type::dingTalk), u"Join DingTalk");
}

TEST_F(ConferenceDataTest, JoiningLinkAddsTheAccountExceptWhereItMustNot) {
  const ConferenceData meet(link("https://meet.google.com/abc-defg-hij?hl=en"), Type::googleMeet);
  EXPECT_EQ(meet.joiningURL(QString(), false), link("https://meet.google.com/abc-defg-hij?hl=en"));
  EXPECT_EQ(meet.joiningURL(QStringLiteral("a b+c@example.com"), false).absoluteString(),
            u"https://meet.google.com/abc-defg-hij?hl=en&authuser=a%20b%2Bc@example.com");
  const ConferenceData feishu(link("https://vc.feishu.cn/j/123456789"), Type::feishu);
  EXPECT_EQ(feishu.joiningURL(QStringLiteral("me@example.com"), false),
            link("https://vc.feishu.cn/j/123456789"));
  // Asked for with the application scheme, Zoom and Teams never gain the account.
  const ConferenceData zoom(link("https://zoom.us/j/123456789?pwd=abc"), Type::zoom);
  EXPECT_EQ(zoom.joiningURL(QStringLiteral("me@example.com"), true),
            link("https://zoom.us/j/123456789?pwd=abc"));
}

TEST_F(ConferenceDataTest, ZoomAndTeamsLinksTakeTheApplicationSchemeWhenRegistered) {
  workspace_->setHandlers(QStringLiteral("zoommtg"), {QStringLiteral("/apps/zoom.desktop")},
                          QStringLiteral("/apps/zoom.desktop"));
  workspace_->setHandlers(QStringLiteral("msteams"), {QStringLiteral("/apps/teams.desktop")},
                          QStringLiteral("/apps/teams.desktop"));
  const ConferenceData zoom(link("https://us02web.zoom.us/j/123456789?pwd=abc"), Type::zoom);
  EXPECT_EQ(zoom.joiningURL(QString(), true).absoluteString(),
            u"zoommtg://us02web.zoom.us/join?confno=123456789&pwd=abc");
  const ConferenceData personal(link("https://zoom.us/my/someone"), Type::zoom);
  EXPECT_EQ(personal.joiningURL(QString(), true), link("https://zoom.us/my/someone"));
  const ConferenceData teams(
      link("https://teams.microsoft.com/l/meetup-join/19%3ameeting_x/0?context=1"), Type::teams);
  EXPECT_EQ(teams.joiningURL(QString(), true).absoluteString(),
            u"msteams://teams.microsoft.com/l/meetup-join/19%3ameeting_x/0?context=1");
  const ConferenceData consumer(link("https://teams.live.com/meet/12345"), Type::teams);
  EXPECT_EQ(consumer.joiningURL(QString(), true), link("https://teams.live.com/meet/12345"));
}

TEST_F(ConferenceDataTest, JsonFormsAndTheirErrors) {
  const ConferenceData webex(link("https://acme.webex.com/meet/jo"), Type::webex);
  const QByteArray json = webex.jsonData();
  EXPECT_EQ(basis::parseJson(json),
            basis::parseJson(R"({"url":"https://acme.webex.com/meet/jo","type":2})"));
  EXPECT_EQ(ConferenceData::fromJsonData(json), webex);
  EXPECT_EQ(webex.jsonString(), QString::fromUtf8(json));
  EXPECT_EQ(ConferenceData::fromJsonData(R"({"url":"https://x.example/a","type":99})").type(),
            Type::zoom);
  EXPECT_THROW(ConferenceData::fromJsonData(R"({"type":1})"), basis::JsonException);
  EXPECT_THROW(ConferenceData::fromJsonData(R"({"url":"not a url","type":1})"),
               basis::JsonException);
  try {
    ConferenceData::fromJsonString(QStringLiteral(R"({"url":"https://ü.example/","type":1})"),
                                   basis::TextEncoding::ASCII);
    FAIL() << "no error";
  } catch (const basis::ErrorException& error) {
    EXPECT_EQ(error.error().domain(), u"JSONDecoding");
    EXPECT_EQ(error.error().code(), 0);
  }
}

TEST_F(ConferenceDataTest, ArchiveRoundTripAndUnknownType) {
  const ConferenceData teams(link("https://teams.live.com/meet/12345"), Type::teams);
  EXPECT_EQ(ConferenceData::fromArchivedData(teams.archivedData()), teams);

  // An archive written with a type number this version does not know.
  ConferenceData::registerArchiveClasses();
  basis::KeyedArchiver archiver;
  basis::ArchiveRegistry::shared().registerClass<int>(
      QStringLiteral("ConferenceData99"), {},
      [](const int&, basis::KeyedArchiver& a) { a.encodeInt64(QStringLiteral("type"), 99); },
      [](basis::KeyedUnarchiver&) { return std::make_shared<int>(0); });
  basis::ArchiveRegistry::shared().addClassNameAlias(QStringLiteral("ConferenceData99"),
                                                     QStringLiteral("ConferenceData"));
  const QByteArray unknown = basis::KeyedArchiver::archivedData(std::make_shared<int>(1));
  const ConferenceData decoded = ConferenceData::fromArchivedData(unknown);
  EXPECT_EQ(decoded.type(), Type::unknown);
  EXPECT_EQ(decoded.joiningURL(QString(), false).absoluteString(), ConferenceData::kPlaceholderURL);
}

TEST(ConferenceDataDescriptionTest, EndsWithTheTypeNumber) {
  const QString text = ConferenceData(link("https://zoom.us/j/1"), Type::zoom).description();
  EXPECT_TRUE(text.startsWith(u"<ConferenceData: 0x")) << text.toStdString();
  EXPECT_TRUE(text.endsWith(u"; url:https://zoom.us/j/1, type: 0")) << text.toStdString();
}

} // namespace
} // namespace zentact
