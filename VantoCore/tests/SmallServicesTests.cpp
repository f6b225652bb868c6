#include "VantoCore/Location/SquareRegion.h"
#include "VantoCore/Security/SecurityHelper.h"
#include "VantoCore/Sounds/NotificationSounds.h"

#include "basis/archive/ArchiveRegistry.h"
#include "basis/archive/KeyedArchiver.h"
#include "basis/archive/KeyedUnarchiver.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

using namespace zentact;

TEST(SecurityHelper, ScramblingRoundTripsAnyLength) {
  const auto& helper = SecurityHelper::shared();
  EXPECT_TRUE(helper.obfuscate(QString()).isEmpty());
  EXPECT_EQ(helper.deobfuscate(QByteArray()), QString());
  for (const QString& text : {QStringLiteral("key-123"), QString(300, u'k'),
                              QString(600, u'x') + QStringLiteral("äß€😀")}) {
    const QByteArray scrambled = helper.obfuscate(text);
    EXPECT_EQ(scrambled.size(), text.toUtf8().size());
    EXPECT_NE(scrambled, text.toUtf8());
    EXPECT_EQ(helper.deobfuscate(scrambled), text) << text.size();
  }
  // Byte 255 carries offset 0 and byte 256 offset 1: equal text bytes scramble alike
  // at 0 and 255, and 256 differs from 255 by one.
  const QByteArray same = helper.obfuscate(QString(257, u'a'));
  EXPECT_EQ(same[255], same[0]);
  EXPECT_EQ(static_cast<quint8>(same[256]), static_cast<quint8>(same[255] + 1));
  // A scrambled lone continuation byte (0x80) unscrambles to invalid UTF-8: nothing.
  const char scrambledA = helper.obfuscate(QStringLiteral("a"))[0];
  const QByteArray broken(1, static_cast<char>(scrambledA ^ 'a' ^ 0x80));
  EXPECT_EQ(helper.deobfuscate(broken), QString());
}

TEST(NotificationSounds, Catalogue) {
  using notification_sound::fromSoundFile;
  EXPECT_EQ(fromSoundFile(QStringLiteral("NewDay")), NotificationSoundType::surprise);
  EXPECT_EQ(fromSoundFile(QStringLiteral("NewDay.caf")), NotificationSoundType::surprise);
  EXPECT_EQ(notification_sound::title(NotificationSoundType::surprise), QStringLiteral("Surprise"));
  EXPECT_EQ(fromSoundFile(QStringLiteral("newday")), NotificationSoundType::systemDefault);
  EXPECT_FALSE(NotificationsSounds::isBuiltInSound(QStringLiteral("newday")));
  EXPECT_TRUE(NotificationsSounds::isBuiltInSound(QStringLiteral("DontForget.caf")));
  EXPECT_EQ(notification_sound::fileName(NotificationSoundType::systemDefault, true), QString());
  EXPECT_FALSE(notification_sound::fromRawValue(21));
  EXPECT_FALSE(notification_sound::fromRawValue(-1));
  EXPECT_EQ(notification_sound::fromRawValue(17), NotificationSoundType::itsTime);
  const QStringList titles = NotificationsSounds::getAllFriendlySoundNames();
  ASSERT_EQ(titles.size(), 20);
  EXPECT_EQ(titles.first(), QStringLiteral("Chime"));
  EXPECT_EQ(titles.last(), QStringLiteral("Soft Chime"));
  EXPECT_EQ(NotificationsSounds::getAllSoundFiles(true).value(16),
            QStringLiteral("NewMessage.caf"));
  EXPECT_EQ(notification_sound::title(NotificationSoundType::systemDefault),
            QStringLiteral("System Default"));
}

TEST(SquareRegion, BoundsOnASphere) {
  const CLSquareRegion region({0, 0}, 2, QStringLiteral("home"));
  EXPECT_NEAR(*region.maxLatitude(), 0.008993, 1e-6);
  EXPECT_NEAR(*region.minLatitude(), -0.008993, 1e-6);
  EXPECT_NEAR(*region.maxLongitude(), 0.008993, 1e-6);
  EXPECT_NEAR(*region.minLongitude(), -0.008993, 1e-6);
  EXPECT_TRUE(region.doesContainCoordinate({0, 0}));
  EXPECT_TRUE(region.doesContainCoordinate({*region.maxLatitude(), *region.minLongitude()}))
      << "bounds included";
  EXPECT_FALSE(region.doesContainCoordinate({0.01, 0}));
  EXPECT_FALSE(region.doesContainCoordinate({NAN, 0}));

  const CLSquareRegion polar({89.99, 0}, 10, QStringLiteral("pole"));
  EXPECT_LE(*polar.maxLatitude(), 90.0) << "the arcsine folds back";
  const CLSquareRegion meridian({0, 179.999}, 10, QStringLiteral("m"));
  EXPECT_GT(*meridian.maxLongitude(), 180.0) << "no wrapping";
  EXPECT_FALSE(meridian.doesContainCoordinate({0, -179.999}));
}

TEST(SquareRegion, ArchiveRoundTripAndFallback) {
  const QStringList allowed{QStringLiteral("CLSquareRegion")};
  const QByteArray data = basis::KeyedArchiver::archivedData(std::make_shared<CLSquareRegion>(
      LocationCoordinate2D{52.5, 13.4}, 3, QStringLiteral("berlin")));
  const auto restored = basis::KeyedUnarchiver::unarchivedObject<CLSquareRegion>(data, allowed);
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->identifier(), QStringLiteral("berlin"));
  EXPECT_EQ(restored->squareCenter(), (LocationCoordinate2D{52.5, 13.4}));
  EXPECT_EQ(restored->sideLength(), 3);

  // An archive without the centre restores to the fallback square.
  struct Partial {};
  auto& registry = basis::ArchiveRegistry::shared();
  registry.registerClass<Partial>(
      QStringLiteral("PartialSquareRegion"), {},
      [](const Partial&, basis::KeyedArchiver& coder) {
        coder.encodeDouble(QStringLiteral("sideLength"), 3);
        coder.encodeString(QStringLiteral("identifier"), QStringLiteral("x"));
      },
      [](basis::KeyedUnarchiver&) { return std::make_shared<Partial>(); });
  registry.addClassNameAlias(QStringLiteral("PartialSquareRegion"),
                             QStringLiteral("CLSquareRegion"));
  const auto fallback = basis::KeyedUnarchiver::unarchivedObject<CLSquareRegion>(
      basis::KeyedArchiver::archivedData(std::make_shared<Partial>()), allowed);
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->identifier(), QStringLiteral("(invalidSetup)"));
  EXPECT_EQ(fallback->sideLength(), 30);
  EXPECT_NEAR(*fallback->maxLatitude(), 15.0 / 6371 * 180 / M_PI, 1e-9);
}

} // namespace
