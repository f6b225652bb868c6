#include "ZentactModel/Shared/Utilities/OccurrenceIdentifier.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zentact {
namespace {

const QString kUuid = QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

QString text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

TEST(OccurrenceFrames, ScopedAndManagedFramesReportOverlappingMarkers) {
  const auto scoped = OccurrenceIdentifier::scopedFrames(text("a_$_$_b/c"));
  ASSERT_EQ(scoped.size(), 2u);
  EXPECT_EQ(scoped[0], (OccurrenceScopedFrame{text("a"), text("$_b/c")}));
  EXPECT_EQ(scoped[1], (OccurrenceScopedFrame{text("a_$"), text("b/c")}));
  EXPECT_TRUE(OccurrenceIdentifier::scopedFrames(text("a_$_nopath")).empty());
  EXPECT_TRUE(OccurrenceIdentifier::scopedFrames(text("_$_/cal/x")).empty());
  EXPECT_EQ(OccurrenceIdentifier::scoped(text("a"), text("/p/")), text("a_$_/p/"));

  const QString twice = text("A+x-coredata://1+x-coredata://2");
  EXPECT_TRUE(OccurrenceIdentifier::containsManagedFrame(twice));
  const auto managed = OccurrenceIdentifier::managedFrames(twice);
  ASSERT_EQ(managed.size(), 2u);
  EXPECT_EQ(managed[0], (OccurrenceManagedFrame{text("A"), text("x-coredata://1+x-coredata://2")}));
  EXPECT_EQ(managed[1], (OccurrenceManagedFrame{text("A+x-coredata://1"), text("x-coredata://2")}));
}

TEST(OccurrenceFrames, WatchCreatedOccurrenceNeedsADeepContainerPath) {
  EXPECT_EQ(OccurrenceIdentifier::watchCreatedOccurrence(kUuid + text("+60")),
            (OccurrenceIdentifier{kUuid, 60}));
  EXPECT_FALSE(OccurrenceIdentifier::watchCreatedOccurrence(kUuid + text("_$_/abc/")));
  EXPECT_EQ(OccurrenceIdentifier::watchCreatedOccurrence(kUuid + text("_$_/cal/abc/")),
            (OccurrenceIdentifier{kUuid, std::nullopt}));
  EXPECT_FALSE(OccurrenceIdentifier::watchCreatedOccurrence(text("plain_$_/cal/abc/")));
}

TEST(OccurrenceFrames, WatchDisplayAndAlarmForms) {
  EXPECT_EQ(OccurrenceIdentifier::watchDisplay(text("id"), 12), text("id++12++"));
  EXPECT_EQ(OccurrenceIdentifier::watchDisplayFields(text("id++12++")),
            (OccurrenceWatchDisplayFields{text("id"), 12}));
  EXPECT_EQ(OccurrenceIdentifier::watchDisplayFields(text("a++b++3++")),
            (OccurrenceWatchDisplayFields{text("a++b"), 3}));
  for (const char* refused :
       {"++3++", "id++++", "id++1a++", "id++12", "id++99999999999999999999++"})
    EXPECT_FALSE(OccurrenceIdentifier::watchDisplayFields(text(refused))) << refused;

  EXPECT_EQ(OccurrenceIdentifier::alarm(text("a|b"), text("c")), text("nc:a|b|c"));
  EXPECT_EQ(OccurrenceIdentifier::alarmFields(text("nc:a|b|c")),
            (OccurrenceAlarmFields{text("a|b"), text("c")}));
  for (const char* refused : {"nc:|x", "nc:a|", "NC:a|b", "nc:ab"})
    EXPECT_FALSE(OccurrenceIdentifier::alarmFields(text(refused))) << refused;
}

TEST(OccurrenceFrames, ProjectedAndReleasedFields) {
  EXPECT_FALSE(OccurrenceIdentifier::projectedFields(QString()));
  EXPECT_FALSE(OccurrenceIdentifier::projectedFields(text("A+x-coredata://1+x-coredata://2")));
  EXPECT_EQ(OccurrenceIdentifier::projectedFields(text("ABC+86400.0")),
            (OccurrenceProjectedFields{{text("ABC"), 86400}, text("86400.0"), std::nullopt}));
  // Behind a managed frame fractions are not allowed.
  EXPECT_EQ(OccurrenceIdentifier::projectedFields(text("ABC+86400.0+x-coredata://S/E/p5")),
            (OccurrenceProjectedFields{
                {text("ABC+86400.0"), std::nullopt},
                std::nullopt,
                OccurrenceManagedFrame{text("ABC+86400.0"), text("x-coredata://S/E/p5")}}));

  const struct {
    const char* text;
    const char* uid;
    std::optional<QString> seconds;
    std::optional<QString> objectID;
  } cases[] = {
      {"ABC+86400+x-coredata://S/E/p5", "ABC", text("86400"), text("x-coredata://S/E/p5")},
      {"ABC+86400", "ABC", text("86400"), std::nullopt},
      {"ABC", "ABC", std::nullopt, std::nullopt},
      {"ABC+x-coredata://S/E/p5", "ABC", text("x-coredata://S/E/p5"), std::nullopt},
      {"ABC+60_$_/cal/x", "ABC", text("60_$_/cal/x"), std::nullopt},
      {"ABC_$_/cal+60+obj", "ABC_$_/cal", text("60"), text("obj")},
      {"ABC_$_/cal", "ABC_$_/cal", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OccurrenceIdentifier::releasedFields(text(c.text)),
              (OccurrenceReleasedFields{text(c.uid), c.seconds, c.objectID}))
        << c.text;
  }
}

TEST(OccurrenceFrames, ScopedPayloadRoundTrips) {
  const ScopedOccurrence dated{{text("ABC"), 86400}, text("cal-1"), text("svc-9")};
  EXPECT_EQ(
      QByteArray::fromBase64(dated.encoded().mid(3).toLatin1(), QByteArray::Base64UrlEncoding),
      QByteArray(R"(["ABC",86400,"cal-1","svc-9"])"));
  EXPECT_EQ(ScopedOccurrence::fromEncoded(dated.encoded()), dated);
  const ScopedOccurrence whole{{text("a+b/?"), std::nullopt}, QString(), QString()};
  EXPECT_FALSE(whole.encoded().contains(QLatin1Char('=')));
  EXPECT_EQ(ScopedOccurrence::fromEncoded(whole.encoded()), whole);
}

TEST(OccurrenceFrames, MalformedPayloadsAreRefused) {
  const auto payload = [](const char* json) {
    return text("v2.") + QString::fromLatin1(QByteArray(json).toBase64(
                             QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  };
  EXPECT_TRUE(ScopedOccurrence::fromEncoded(payload(R"(["A",null,"",""])")));
  EXPECT_TRUE(ScopedOccurrence::fromEncoded(payload(R"(["A"])")) == std::nullopt);
  for (const char* json : {R"(["A",1,"c","s",5])", R"(["",1,"c","s"])", R"(["A",1.5,"c","s"])",
                           R"({"uid":"A"})", R"(["A",1,"c"])", "not json"})
    EXPECT_FALSE(ScopedOccurrence::fromEncoded(payload(json))) << json;
  const QString good = payload(R"(["A",1,"c","s"])");
  EXPECT_FALSE(ScopedOccurrence::fromEncoded(good + text("==")));
  EXPECT_FALSE(ScopedOccurrence::fromEncoded(good + text("_$_")));
  EXPECT_FALSE(ScopedOccurrence::fromEncoded(text("v2.")));
  EXPECT_FALSE(ScopedOccurrence::fromEncoded(good.mid(3)));
  try {
    ScopedOccurrence::fromJson(basis::parseJson(R"(["",1,"c","s"])"));
    FAIL() << "an empty uid was accepted";
  } catch (const basis::Exception& error) {
    EXPECT_TRUE(QString::fromUtf8(error.what()).contains(text("Invalid scoped occurrence fields")));
  }
}

} // namespace
} // namespace zentact
