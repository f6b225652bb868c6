// Pictures of the CardDAV push and of the attachment downloads: JPEG encoding, the photo
// reduction before inlining, the image budget and the readable-picture check.

#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVImages.h"
#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncTask.h"
#include "basis/testing/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace zentact;

namespace {

// Noise does not compress: its JPEG stays large at every quality.
QImage noise(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QRandomGenerator random(7);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, random.generate() | 0xff000000u);
  return image;
}

QImage gradient(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, 128));
  return image;
}

QByteArray png(const QImage& image) {
  QByteArray data;
  QBuffer buffer(&data);
  (void)buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return data;
}

QSize sizeOf(const QByteArray& data) {
  QBuffer buffer;
  buffer.setData(data);
  (void)buffer.open(QIODevice::ReadOnly);
  return QImageReader(&buffer).size();
}

bool isJPEG(const QByteArray& data) {
  return data.startsWith("\xff\xd8");
}

TEST(CardDAVImages, EncodesJPEGAtAnyQualityAndNothingForANullImage) {
  for (double quality : {0.0, 0.35, 1.0}) {
    const auto data = DXJPEGDataFromCGImage(gradient(40, 30), quality);
    ASSERT_TRUE(data) << quality;
    EXPECT_TRUE(isJPEG(*data)) << quality;
    EXPECT_EQ(sizeOf(*data), QSize(40, 30)) << quality;
  }
  EXPECT_FALSE(DXJPEGDataFromCGImage(QImage(), 0.9));
}

TEST(CardDAVImages, ReducesPhotosToTheBudgetAndThePixelLimit) {
  const CardDAVImageLimits limits;
  // A 300 x 300 photo within the budget is scaled to 250 x 250.
  const QByteArray within = *DXJPEGDataFromCGImage(gradient(300, 300), 0.9);
  ASSERT_LT(within.size(), limits.budget);
  const QByteArray scaled = reducedImageDataForPush(within, limits);
  EXPECT_TRUE(isJPEG(scaled));
  EXPECT_EQ(sizeOf(scaled), QSize(250, 250));
  // A wide one keeps its shape: the longer side is what the area allows.
  EXPECT_EQ(sizeOf(reducedImageDataForPush(png(gradient(600, 150)), limits)), QSize(500, 125));
  // A 200 x 200 photo within the budget goes as it is, in its own format.
  const QByteArray small = png(gradient(200, 200));
  EXPECT_EQ(reducedImageDataForPush(small, limits), small);
  // Above the budget: re-encoded until it fits, keeping its pixels.
  const QByteArray big = png(noise(400, 400));
  ASSERT_GT(big.size(), limits.budget);
  const QByteArray fitted = reducedImageDataForPush(big, limits);
  EXPECT_TRUE(isJPEG(fitted));
  EXPECT_LE(fitted.size(), limits.budget);
  EXPECT_EQ(sizeOf(fitted), QSize(400, 400));
  // Nothing fits a tiny budget: the smallest of the trials, the one at 0.35.
  const CardDAVImageLimits tiny{1000, 62500};
  EXPECT_EQ(reducedImageDataForPush(big, tiny), *DXJPEGDataFromCGImage(noise(400, 400), 0.35));
  // Bytes that are no picture go as read, above the budget or not.
  const QByteArray junk(300000, 'x');
  EXPECT_EQ(reducedImageDataForPush(junk, limits), junk);
  EXPECT_EQ(reducedImageDataForPush("junk", limits), QByteArray("junk"));
}

TEST(CardDAVImages, TheBudgetIsThreeQuartersOfTheLargestMaxImageSize) {
  const QString key = cardDAVName("max-image-size");
  auto user = [&](const QList<basis::Value>& sizes) {
    basis::Value::Array collections;
    for (const auto& size : sizes) {
      basis::Value::Dictionary dict{{QStringLiteral("href"), QStringLiteral("/book/")}};
      if (!size.isNull()) dict.insert(key, size);
      collections.append(dict);
    }
    return basis::Value::Dictionary{{QStringLiteral("collections"), collections}};
  };
  EXPECT_EQ(CardDAVSyncTask::imageBudgetForUserDict({}), 192000);
  EXPECT_EQ(CardDAVSyncTask::imageBudgetForUserDict(user({basis::Value()})), 192000);
  EXPECT_EQ(CardDAVSyncTask::imageBudgetForUserDict(
                user({basis::Value(QStringLiteral("1000000")), basis::Value(400001)})),
            750000);
  EXPECT_EQ(CardDAVSyncTask::imageBudgetForUserDict(user({basis::Value(1001)})), 750);
}

TEST(CardDAVImages, OnlyReadablePicturesCountAsImages) {
  const QString folder = basis::testing::makeTempDir(QStringLiteral("carddav-images"));
  auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile file(folder + u'/' + name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  };
  EXPECT_TRUE(isValidImageFileAtPath(
      write(QStringLiteral("photo.jpg"), *DXJPEGDataFromCGImage(gradient(20, 20), 0.8))));
  EXPECT_TRUE(isValidImageFileAtPath(write(QStringLiteral("logo"), png(gradient(20, 20)))));
  EXPECT_FALSE(isValidImageFileAtPath(
      write(QStringLiteral("error.jpg"), "<html><body>404 Not Found</body></html>")));
  EXPECT_FALSE(isValidImageFileAtPath(write(QStringLiteral("empty.png"), QByteArray())));
  EXPECT_FALSE(isValidImageFileAtPath(folder + QStringLiteral("/missing.jpg")));
  EXPECT_FALSE(isValidImageFileAtPath(QString()));
  QDir(folder).removeRecursively();
}

} // namespace
