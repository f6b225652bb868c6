#include "ZentactModel/Shared/Utilities/CoordinateText.h"

#include <gtest/gtest.h>

namespace zentact {
namespace {

TEST(CoordinateText, ReadsDegreesMinutesSecondsWithDirectionWords) {
  const struct {
    const char* text;
    double latitude;
    double longitude;
  } cases[] = {
      {"48°51′24″N 2°21′8″E", 48.856666, 2.352222},
      {"40°26′46″ N 79°58′56″ W", 40.446111, -79.982222},
      {"Nord 48°51′24″, Est 2°21′8″", 48.856666, 2.352222},
      {"Süd 10°0'0\"; Ouest 20°0'0\"", -10, -20},
      {"10°0'0\" Sud, 20°0'0\" Oeste", -10, -20},
      {"N 10°0'0\", Ost 20°0'0\"", 10, 20},
      {"N 10°0'0\", O 20°0'0\"", 10, 20},
      // A leading word that names no direction leaves it to the trailing one.
      {"Lat 10°30'0\" N, Lon 20°0'36,5\" W", 10.5, -(20 + 36.5 / 3600)},
      // Minutes have no upper bound; the first match for an axis counts.
      {"10°75'0\"N 20°0'0\"E 30°0'0\"N", 11.25, 20},
      {"N40°26′46″, W79°58′56″", 40.446111, -79.982222},
  };
  for (const auto& c : cases) {
    const auto coordinate = coordinateFromString(QString::fromUtf8(c.text));
    ASSERT_TRUE(coordinate) << c.text;
    EXPECT_NEAR(coordinate->latitude, c.latitude, 1e-5) << c.text;
    EXPECT_NEAR(coordinate->longitude, c.longitude, 1e-5) << c.text;
  }
}

TEST(CoordinateText, ReadsDecimalPairs) {
  for (const char* text : {"48.8566, 2.3522", "48.8566;2.3522", "  48.8566 ; 2.3522  "}) {
    EXPECT_EQ(coordinateFromString(QString::fromUtf8(text)),
              (LocationCoordinate2D{48.8566, 2.3522}))
        << text;
  }
  EXPECT_EQ(coordinateFromString(QStringLiteral("-33.5,,151")), (LocationCoordinate2D{-33.5, 151}));
}

TEST(CoordinateText, RefusesIncompleteOrOutOfRangeText) {
  for (const char* text : {
           "",
           "   ",
           // The first match swallows the W as its trailing word, the second has none.
           "N40°26′46″ W79°58′56″",
           "Nord 48°51′24″ Est 2°21′8″",
           "48°51′24″N",
           "10°0'0\" 20°0'0\"",
           "48.8566 2.3522",
           "48,8566, 2,3522",
           "91°0'0\"N 0°0'0\"E",
           "91, 0",
           "0, -181",
           "abc, 2",
           "1, 2, 3",
       }) {
    EXPECT_FALSE(coordinateFromString(QString::fromUtf8(text))) << text;
  }
  EXPECT_EQ(locationFromCoordinateString(QStringLiteral("nowhere")), (LocationCoordinate2D{0, 0}));
  EXPECT_EQ(locationFromCoordinateString(QStringLiteral("1.5,2.5")),
            (LocationCoordinate2D{1.5, 2.5}));
}

} // namespace
} // namespace zentact
