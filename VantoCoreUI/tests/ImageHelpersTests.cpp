#include "VantoCoreUI/Drawing/ImageHelpers.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "ui/menus/Menu.h"
#include "ui/testing/Scene.h"
#include "ui/view/View.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <limits>

#include <gtest/gtest.h>

using namespace zentact;

namespace {

std::shared_ptr<ui::Image> filled(QSize size, QColor color) {
  QImage bitmap(size, QImage::Format_ARGB32_Premultiplied);
  bitmap.fill(color);
  return ui::Image::fromBitmap(bitmap);
}

// Noise does not compress: a photo-like image whose JPEG stays large.
std::shared_ptr<ui::Image> noise(QSize size) {
  QImage bitmap(size, QImage::Format_RGB32);
  QRandomGenerator random(7);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) bitmap.setPixel(x, y, random.generate() | 0xff000000);
  return ui::Image::fromBitmap(bitmap);
}

TEST(ImageHelpers, ScalingKeepsTheAspectAndCentres) {
  ui::testing::Scene scene;
  const auto wide = filled(QSize(200, 100), Qt::red);
  const auto scaled = scaleImage(wide, QSizeF(100, 100));
  EXPECT_EQ(scaled->size(), QSizeF(100, 100));
  const QImage bitmap = scaled->bitmap(1);
  EXPECT_EQ(bitmap.pixelColor(50, 10).alpha(), 0); // the 25 points above stay clear
  EXPECT_EQ(bitmap.pixelColor(50, 50), QColor(Qt::red));
  EXPECT_EQ(bitmap.pixelColor(50, 90).alpha(), 0);

  EXPECT_EQ(imageMaxSizedTo(wide, QSizeF(400, 400)), wide); // no enlargement
  EXPECT_EQ(imageMaxSizedTo(wide, QSizeF(50, 50))->size(), QSizeF(50, 50));
  EXPECT_EQ(imageResizedTo(wide, QSizeF(30.5, 10.4))->size(), QSizeF(31, 10));
  EXPECT_EQ(imageResizedTo(wide, QSizeF(0, 10)), wide);
}

TEST(ImageHelpers, JpegUnderAByteBudget) {
  ui::testing::Scene scene;
  const auto photo = noise(QSize(400, 400));
  const QByteArray full = jpegRepresentation(*photo, 0.9);
  ASSERT_FALSE(full.isEmpty());
  const auto smaller = jpegRepresentationLessThanSize(photo, full.size() / 4);
  ASSERT_TRUE(smaller);
  EXPECT_LT(smaller->size(), full.size() / 4);
  // 400 × 0.75^3 < 100: no size is small enough for 100 bytes.
  EXPECT_FALSE(jpegRepresentationLessThanSize(photo, 100));

  const auto fits = compressUnderMegaBytes(photo, 10, "jpg");
  EXPECT_EQ(fits, photo);
  const auto squeezed = compressUnderMegaBytes(photo, double(full.size()) / 2 / 1024 / 1024, "jpg");
  EXPECT_NE(squeezed, photo);
  EXPECT_EQ(squeezed->size(), photo->size());
}

TEST(ImageHelpers, SavingAndEmoji) {
  ui::testing::Scene scene;
  QTemporaryDir dir;
  const auto image = filled(QSize(20, 20), Qt::blue);
  EXPECT_TRUE(saveAsPng(*image, dir.filePath(QStringLiteral("a.png"))));
  EXPECT_TRUE(saveAsJpeg(*image, dir.filePath(QStringLiteral("a.jpg"))));
  EXPECT_FALSE(saveAsPng(*image, dir.filePath(QStringLiteral("missing/a.png"))));
  EXPECT_TRUE(QImage(dir.filePath(QStringLiteral("a.png"))).pixelColor(5, 5) == QColor(Qt::blue));

  const auto grinning = imageFromEmoji(QStringLiteral("1F600"));
  EXPECT_EQ(grinning->size(), QSizeF(160, 160));
  const QImage drawn = grinning->bitmap(2);
  int coloured = 0;
  for (int y = 0; y < drawn.height(); y += 4)
    for (int x = 0; x < drawn.width(); x += 4)
      if (drawn.pixelColor(x, y).alpha() > 0 && drawn.pixelColor(x, y).saturation() > 80)
        ++coloured;
  EXPECT_GT(coloured, 100);
  EXPECT_EQ(drawn.pixelColor(2, 2).alpha(), 0);
  drawn.save(ui::testing::Scene::screenshotFolder() + QStringLiteral("/emoji.png"));
  // Text that is no hexadecimal number is drawn as it stands; empty text draws nothing.
  EXPECT_EQ(imageFromEmoji(QString())->bitmap(1).pixelColor(80, 80).alpha(), 0);
}

TEST(ViewAndMenuHelpers, TrailingNeighbourTagsAndSortedItems) {
  ui::testing::Scene scene;
  ui::View root(QRectF(0, 0, 3000, 100));
  auto view = std::make_shared<ui::View>(QRectF(10, 10, 50, 20));
  auto near = std::make_shared<ui::View>(QRectF(80, 25, 10, 20));
  auto far = std::make_shared<ui::View>(QRectF(70, 40, 10, 20)); // no vertical overlap
  auto beyond = std::make_shared<ui::View>(QRectF(2100, 10, 10, 20));
  for (const auto& v : {view, near, far, beyond}) root.addSubview(v);
  EXPECT_EQ(distanceToTrailingView(*view), 20);
  EXPECT_EQ(distanceToTrailingView(*beyond), std::numeric_limits<double>::max());
  near->setTag(3);
  EXPECT_EQ(viewsWithoutTag(root, 3),
            (std::vector<ui::View*>{view.get(), far.get(), beyond.get()}));

  ui::Menu menu;
  for (const char* title : {"Work", "Apple", "banana", "Cherry"})
    menu.addItem(std::make_shared<ui::MenuItem>(QLatin1String(title)));
  EXPECT_EQ(itemWithTitlePrefix(menu, QStringLiteral("Ban")), nullptr);
  EXPECT_EQ(itemWithTitlePrefix(menu, QStringLiteral("ban"))->title(), QStringLiteral("banana"));
  insertItemInSortOrder(menu, std::make_shared<ui::MenuItem>(QStringLiteral("apricot")), 2);
  EXPECT_EQ(menu.items()[2]->title(), QStringLiteral("apricot")); // not before index 2
  insertItemInSortOrder(menu, std::make_shared<ui::MenuItem>(QStringLiteral("Zebra")), 0);
  EXPECT_EQ(menu.items().back()->title(), QStringLiteral("Zebra"));

  ui::MenuItem* plain = addItemWithTitle(menu, std::nullopt, std::nullopt, QStringLiteral("a:"));
  EXPECT_EQ(menu.items().back().get(), plain);
  EXPECT_TRUE(plain->title().isEmpty());
  EXPECT_FALSE(plain->attributedTitle());
  EXPECT_EQ(plain->target(), nullptr);
  ui::MenuItem* red =
      addItemWithTitle(menu, QStringLiteral("Red"), QColor(Qt::red), QStringLiteral("pick:"));
  ASSERT_TRUE(red->attributedTitle());
  EXPECT_EQ(red->title(), QStringLiteral("Red"));
  EXPECT_EQ(red->action(), QStringLiteral("pick:"));
  EXPECT_EQ(red->attributedTitle()->attribute(attributed::kForegroundColorAttribute, 0),
            attributed::colorValue(QColor(Qt::red)));
}

} // namespace
