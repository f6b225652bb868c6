#include "Kitwork/NSImage+Tint.h"

#include "ui/testing/Scene.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace zentact;

namespace {

// 10 × 10 points: an opaque white square in the middle, transparent around it.
std::shared_ptr<ui::Image> squareImage(bool isTemplate) {
  QImage bitmap(10, 10, QImage::Format_ARGB32_Premultiplied);
  bitmap.fill(Qt::transparent);
  QPainter(&bitmap).fillRect(3, 3, 4, 4, Qt::white);
  auto image = ui::Image::fromBitmap(bitmap);
  image->setTemplate(isTemplate);
  return image;
}

class ImageTint : public ::testing::Test {
protected:
  void SetUp() override {
    ImageTintCache::shared().clearCache();
    ui::Image::setNamed(QStringLiteral("square"), squareImage(true));
  }
  void TearDown() override { ui::Image::setNamed(QStringLiteral("square"), nullptr); }
  ui::testing::Scene scene;
};

TEST_F(ImageTint, NonTemplateImagesAreTintedSourceIn) {
  const auto source = squareImage(false);
  // Whatever the mode asked, only the opaque pixels take the colour.
  const auto tinted =
      tintedImage(*source, ui::Color(QColor(Qt::red)), QPainter::CompositionMode_SourceOver);
  const QImage bitmap = tinted->bitmap(1);
  EXPECT_EQ(bitmap.pixelColor(5, 5), QColor(Qt::red));
  EXPECT_EQ(bitmap.pixelColor(0, 0).alpha(), 0);
  EXPECT_FALSE(tinted->isTemplate());
  EXPECT_EQ(source->bitmap(1).pixelColor(5, 5), QColor(Qt::white)); // receiver unchanged

  // A template image uses the given mode: source-over fills everything.
  const auto over = tintedImage(*squareImage(true), ui::Color(QColor(Qt::red)),
                                QPainter::CompositionMode_SourceOver);
  EXPECT_EQ(over->bitmap(1).pixelColor(0, 0), QColor(Qt::red));
  EXPECT_FALSE(over->isTemplate());
}

TEST_F(ImageTint, CacheKeysByNamePackedColourAndMode) {
  auto& cache = ImageTintCache::shared();
  EXPECT_EQ(cache.tintedImage(QStringLiteral("no such image"), ui::Color(QColor(Qt::red)),
                              QPainter::CompositionMode_SourceAtop),
            nullptr);
  EXPECT_EQ(cache.count(), 0u);

  const auto mode = QPainter::CompositionMode_SourceAtop;
  const auto first =
      cache.tintedImage(QStringLiteral("square"), ui::Color(QColor(255, 0, 0)), mode);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(cache.tintedImage(QStringLiteral("square"), ui::Color(QColor(255, 0, 0, 80)), mode),
            first); // alpha is not part of the key
  EXPECT_NE(cache.tintedImage(QStringLiteral("square"), ui::Color(QColor(0, 0, 255)), mode), first);
  EXPECT_NE(cache.tintedImage(QStringLiteral("square"), ui::Color(QColor(255, 0, 0)),
                              QPainter::CompositionMode_SourceIn),
            first);
  // A different image under a cached name gets the cached tint.
  EXPECT_EQ(cache.tintedImage(*squareImage(false), QStringLiteral("square"),
                              ui::Color(QColor(255, 0, 0)), mode),
            first);
  cache.clearCache();
  EXPECT_NE(cache.tintedImage(QStringLiteral("square"), ui::Color(QColor(255, 0, 0)), mode), first);
}

TEST_F(ImageTint, CacheEvictsBeyondItsCountLimit) {
  auto& cache = ImageTintCache::shared();
  const auto image = squareImage(true);
  for (std::uint32_t i = 0; i < ImageTintCache::kCountLimit + 20; ++i)
    cache.tintedImage(*image, QStringLiteral("square"), ui::Color(QColor::fromRgb(i)),
                      QPainter::CompositionMode_SourceAtop);
  EXPECT_EQ(cache.count(), ImageTintCache::kCountLimit);
}

TEST(ImageResize, FitsByTheLongerSide) {
  ui::testing::Scene scene;
  struct Case {
    QSizeF size, box, expected;
  } cases[] = {
      {{200, 100}, {50, 50}, {50, 25}},
      {{100, 200}, {50, 50}, {25, 50}},
      {{30, 30}, {60, 90}, {90, 90}}, // squares: the height decides
      {{3, 7}, {10, 10}, {4, 10}},    // truncated to whole points
  };
  for (const Case& c : cases) {
    auto image = squareImage(false);
    image->setSize(c.size);
    const auto resized = resizeImage(image, c.box);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->size(), c.expected);
  }
  EXPECT_EQ(resizeImage(nullptr, QSizeF(10, 10)), nullptr);

  const auto templ = squareImage(true);
  EXPECT_EQ(scaleToSize(templ, QSizeF(20, 20)), templ);
  EXPECT_EQ(templ->size(), QSizeF(20, 20));
  const auto plain = squareImage(false);
  const auto scaled = scaleToSize(plain, QSizeF(20, 20));
  EXPECT_NE(scaled, plain);
  EXPECT_EQ(plain->size(), QSizeF(10, 10));
  EXPECT_EQ(scaled->bitmap(1).pixelColor(10, 10), QColor(Qt::white));
}

TEST(ImagePattern, StripesAndTheirLimits) {
  ui::testing::Scene scene;
  const auto lines = patternSegments(QSizeF(20, 10), PatternStyle::horizontal(2, 4));
  ASSERT_EQ(lines.size(), 3u); // y 0, 4 and 8: the limit 12 is not below itself
  EXPECT_EQ(lines[2], QLineF(0, 8, 20, 8));
  const auto diagonal = patternSegments(QSizeF(10, 10), PatternStyle::diagonal(1, 5));
  ASSERT_EQ(diagonal.size(), 8u); // x from -20 while below 20
  EXPECT_EQ(diagonal.front(), QLineF(-20, 0, 0, 20));

  const auto image =
      generatePattern(QSizeF(20, 10), ui::Color(QColor(Qt::black)), PatternStyle::horizontal(2, 4));
  const QImage bitmap = image->bitmap(1);
  // y 4 (up) is pixel row 5 from the top, half covered by the 2-point stroke.
  EXPECT_GT(bitmap.pixelColor(10, 5).alpha(), 0);
  EXPECT_EQ(bitmap.pixelColor(10, 7).alpha(), 0);
}

} // namespace
