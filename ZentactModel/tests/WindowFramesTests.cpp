#include "ZentactModel/Shared/Utilities/WindowFrames.h"

#include <gtest/gtest.h>

#include <limits>

namespace zentact {
namespace {

using namespace WindowFrames;

const QRectF kLeftScreen(0, 0, 1000, 800);
const QRectF kRightScreen(1000, 0, 1000, 800);
const QList<QRectF> kScreens{QRectF(), kLeftScreen, kRightScreen};

TEST(WindowFrames, PersistedFramesMustBeFiniteAndSensible) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(isIntrinsicallyValidPersistedFrame(QRectF(0, 0, 10000, 10000)));
  for (const QRectF& frame : {QRectF(0, 0, 0, 10), QRectF(0, 0, 10, 10000.5),
                              QRectF(inf, 0, 10, 10), QRectF(0, nan, 10, 10)})
    EXPECT_FALSE(isIntrinsicallyValidPersistedFrame(frame));
}

TEST(WindowFrames, AFrameBelongsToTheScreenItOverlapsMostOrIsNearest) {
  EXPECT_EQ(preferredVisibleScreenFrameForFrame(QRectF(900, 100, 300, 300), kScreens),
            kRightScreen);
  EXPECT_EQ(preferredVisibleScreenFrameForFrame(QRectF(700, 100, 400, 300), kScreens), kLeftScreen);
  EXPECT_EQ(preferredVisibleScreenFrameForFrame(QRectF(2500, 100, 100, 100), kScreens),
            kRightScreen);
  EXPECT_EQ(preferredVisibleScreenFrameForFrame(QRectF(0, 0, 10, 10), {}), QRectF());
  EXPECT_EQ(distanceSquaredFromFrameToVisibleScreenFrame(QRectF(1100, 0, 0, 0), kLeftScreen),
            100.0 * 100.0);
  // Only screens that can hold the frame count for restoring.
  EXPECT_EQ(bestVisibleScreenFrameForFrame(QRectF(0, 0, 1200, 500), kScreens), QRectF());
}

TEST(WindowFrames, RestoringSavedFrames) {
  const QRectF fallback(10, 10, 200, 200);
  // Larger than every screen: not restored, but kept for a larger screen.
  const QRectF huge(0, 0, 3000, 500);
  EXPECT_EQ(validatedRestoredFrameForSavedFrame(huge, fallback, kScreens, 0.9), fallback);
  EXPECT_FALSE(shouldDiscardSavedFramePreference(huge, kScreens, 0.9));

  const QRectF nearlyFull(0, 0, 950, 760);
  EXPECT_FALSE(shouldRestoreSavedFrame(nearlyFull, kScreens, 0.9));
  EXPECT_TRUE(shouldDiscardSavedFramePreference(nearlyFull, kScreens, 0.9));
  EXPECT_TRUE(shouldRestoreSavedFrame(QRectF(0, 0, 950, 640), kScreens, 0.9));
  EXPECT_TRUE(shouldDiscardSavedFramePreference(QRectF(0, 0, 0, 5), kScreens, 0.9));
  EXPECT_FALSE(
      shouldPreserveFallbackFrameAsUserSized(fallback, QRectF(0, 0, 400, 300), kScreens, 0.9));

  EXPECT_EQ(
      validatedRestoredFrameForSavedFrame(QRectF(1750, 100, 300, 200), fallback, kScreens, 0.9),
      QRectF(1700, 100, 300, 200));
  EXPECT_EQ(
      validatedRestoredFrameForSavedFrame(QRectF(100, -40, 300, 200), fallback, kScreens, 0.9),
      QRectF(100, 0, 300, 200));
  EXPECT_EQ(
      validatedRestoredFrameForSavedFrame(QRectF(100, 700, 300, 200), fallback, kScreens, 0.9),
      QRectF(100, 600, 300, 200));
}

TEST(WindowFrames, TopRightAnchoring) {
  EXPECT_EQ(
      topRightAnchoredFrameForFrameSize(QSizeF(300, 200), QRectF(1200, 100, 10, 10), kScreens),
      QRectF(1700, 600, 300, 200));
  EXPECT_EQ(topRightAnchoredFrameForFrameSize(QSizeF(1500, 900), QRectF(10, 10, 10, 10), kScreens),
            QRectF(0, 0, 1500, 900));
  EXPECT_EQ(topRightAnchoredFrameForFrameSize(QSizeF(300, 200), QRectF(40, 50, 10, 10), {}),
            QRectF(40, 50, 300, 200));
}

} // namespace
} // namespace zentact

namespace zentact {
namespace {

TEST(WindowFramesPlacement, HoldsCentresAndPlacesTitleBarAccessories) {
  const QRectF screen(0, 0, 1000, 800);
  const QRectF hanging(900, 100, 200, 100);
  EXPECT_EQ(WindowFrames::forcedOnScreenFrame(hanging, screen), QRectF(800, 100, 200, 100));
  EXPECT_FALSE(WindowFrames::forcedOnScreenFrame(QRectF(10, 10, 200, 100), screen));
  // Without a screen the zero rectangle is the screen.
  EXPECT_EQ(WindowFrames::screenFrameForFrame(QRectF(50, 50, 10, 10), std::nullopt),
            QRectF(-10, -10, 10, 10));
  EXPECT_EQ(WindowFrames::deadCenterFrame(QRectF(3, 4, 201, 101), screen),
            QRectF(399, 349, 201, 101));

  EXPECT_EQ(WindowFrames::titleBarHeight(72), 28);
  // A 40 x 16 view in a 500-wide, 28-high title bar whose close button sits 7 from the left.
  EXPECT_EQ(WindowFrames::titleBarAccessoryFrame(QRectF(0, 0, 500, 28), 7, QSizeF(40, 16), 10, 28),
            QRectF(443, 6, 40, 16));
  // Odd remainders round the gap up.
  EXPECT_EQ(WindowFrames::titleBarAccessoryFrame(QRectF(0, 0, 500, 28), 7, QSizeF(40, 15), 0, 28),
            QRectF(453, 6, 40, 15));
}

} // namespace
} // namespace zentact
