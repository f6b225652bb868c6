#include "VantoCore/Utilities/ColorValues.h"

#include <gtest/gtest.h>

using namespace zentact;

TEST(ColorValues, PackingNamesAndPalette) {
  EXPECT_EQ(rgbIntFromColor(QColor::fromRgbF(0.5f, 0.5f, 0.5f)), 0x7F7F7Fu); // truncation
  EXPECT_EQ(rgbIntFromColor(QColor()), 0u);
  EXPECT_EQ(rgbIntFromColor(colorFromRGBInt(0x2F7AFF)), 0x2F7AFFu);
  EXPECT_EQ(symbolicColorNameFromRGB(0xFF3B30), u"red");
  EXPECT_EQ(symbolicColorNameFromRGB(0x800000), u"custom");
  EXPECT_EQ(symbolicColorNameFromRGB(0x123456), u"custom");
  EXPECT_EQ(rgbFromSymbolicColorName(u"magenta"_qs), 0xFFFFFFu);
  EXPECT_EQ(rgbFromSymbolicColorName(u"blue"_qs), 0x2F7AFFu);

  // the primary cycle, then the standard palette from its start
  const std::uint32_t primary[] = {0x2F7AFF, 0xFF2207, 0x00C71A, 0xD06CE4, 0xB027AE, 0x000000};
  for (auto expected : primary) EXPECT_EQ(rgbIntFromColor(nextPrimaryColor()), expected);
  EXPECT_EQ(rgbIntFromColor(nextPrimaryColor()), 0x800000u);
  for (int i = 1; i < 20; ++i) nextStandardColor();
  EXPECT_EQ(rgbIntFromColor(nextStandardColor()), 0x800000u); // wraps after entry 19

  float h = -1, s = -1, v = -1;
  ASSERT_TRUE(getHSVFromColor(colorFromRGBInt(0xFF0000), h, s, v));
  EXPECT_FLOAT_EQ(h, 0);
  EXPECT_FLOAT_EQ(s, 1);
  EXPECT_FLOAT_EQ(v, 1);
  EXPECT_FALSE(getHSVFromColor(QColor(), h, s, v));
}
