#include "Hexhue/ColorVisibility.h"

#include <gtest/gtest.h>

using namespace zentact;

TEST(ColorVisibility, ReadableColoursMoveAwayFromTheirBackground) {
  const QColor grey = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
  // Far enough already: the same colour back.
  EXPECT_EQ(visibleColorAgainst(Qt::black, QColor(Qt::white), false, 0.5), QColor(Qt::black));
  EXPECT_EQ(visibleColorPreservingDepth(Qt::black, QColor(Qt::white), false, 0.5),
            QColor(Qt::black));
  // White on white: both near white, so 0.2 becomes 0.5 and the text darkens to about 0.5.
  EXPECT_NEAR(luminanceValue(visibleColorAgainst(Qt::white, QColor(Qt::white), false, 0.2)), 0.5,
              0.01);
  // Black on a light background cannot go blacker, white on a dark one not whiter (the
  // divisor is 0): both come back unchanged though too close.
  EXPECT_EQ(visibleColorAgainst(Qt::black, QColor::fromRgbF(0.6f, 0.6f, 0.6f), false, 0.9),
            QColor(Qt::black));
  EXPECT_EQ(visibleColorAgainst(Qt::white, QColor::fromRgbF(0.3f, 0.3f, 0.3f), false, 0.9),
            QColor(Qt::white));
  // No background: black in dark mode, white otherwise.
  EXPECT_NEAR(luminanceValue(visibleColorAgainst(grey, std::nullopt, true, 0.8)), 0.8, 0.01);
  EXPECT_NEAR(luminanceValue(visibleColorAgainst(grey, std::nullopt, false, 0.8)), 0.2, 0.01);
  // A light colour on a 0.9 background cannot go lighter: darkened to 0.6.
  const QColor nearWhite = QColor::fromRgbF(0.95f, 0.95f, 0.95f);
  const QColor background = QColor::fromRgbF(0.9f, 0.9f, 0.9f);
  EXPECT_NEAR(luminanceValue(visibleColorPreservingDepth(nearWhite, background, false, 0.3)), 0.6,
              0.01);
}

TEST(ColorVisibility, FlatteningAndBlending) {
  EXPECT_EQ(opaqueColorBlended(Qt::red, std::nullopt, false), QColor(Qt::red));
  const QColor clear = QColor::fromRgbF(1, 0, 0, 0);
  EXPECT_EQ(opaqueColorBlended(clear, std::nullopt, false), clear);
  const QColor half = opaqueColorBlended(QColor::fromRgbF(0, 0, 0, 0.5f), std::nullopt, false);
  EXPECT_FLOAT_EQ(half.alphaF(), 1.0f);
  EXPECT_NEAR(half.redF(), 0.5, 0.001);
  EXPECT_NEAR(opaqueColorBlended(QColor::fromRgbF(1, 1, 1, 0.5f), std::nullopt, true).redF(), 0.5,
              0.001);
  EXPECT_NEAR(makeLighter(Qt::black, 0, 0.25, false).redF(), 0.25, 0.001);
  EXPECT_NEAR(makeDarker(Qt::white, 0, 0.25, false).redF(), 0.75, 0.001);
  EXPECT_NEAR(adjustColorForVisibility(Qt::white, 0.9, 0.25, false).redF(), 0.75, 0.001);
  EXPECT_EQ(colorComponents(QColor()), (ColorComponents{0, 0, 0, 1}));
  EXPECT_EQ(luminanceValue(QColor()), 0);
}

TEST(ColorVisibility, PackedColours) {
  EXPECT_EQ(rgbInt(QColor::fromRgbF(1, 0, 0)), 0xFF0000u);
  EXPECT_EQ(rgbInt(QColor::fromRgbF(0.5f, 0.5f, 0.5f)), 0x7F7F7Fu); // 127.5 truncates
  EXPECT_EQ(rgbInt(QColor()), 0u);
  EXPECT_EQ(colorFromRgbInt(0x12345678u).rgba(), qRgba(0x34, 0x56, 0x78, 255));
  EXPECT_EQ(colorFromRgbInt(0), QColor(Qt::black));
  const std::uint32_t extended = rgbInt(QColor::fromRgbF(1.1f, 0.2f, 0.2f));
  // Measured in Display P3, whose red reaches beyond sRGB's: not clamped to 0xFF.
  EXPECT_GT(extended >> 16, 0xC0u);
  EXPECT_LT(extended >> 16, 0xFFu);
  const QColor random = randomColor();
  EXPECT_EQ(random.alpha(), 255);
}

TEST(ColorVisibility, Brightness) {
  EXPECT_NEAR(adjustingBrightness(QColor::fromRgbF(0.5f, 0.5f, 0.5f), 0.2).valueF(), 0.7, 0.001);
  EXPECT_NEAR(adjustingBrightness(QColor::fromRgbF(0.5f, 0.5f, 0.5f), 1.0).valueF(), 1.0, 0.001);
  EXPECT_EQ(adjustingBrightness(Qt::white, 0).hsvSaturationF(), 0.0f);
}
