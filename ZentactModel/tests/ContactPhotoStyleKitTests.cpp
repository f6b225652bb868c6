#include "ZentactModel/Shared/Utilities/ContactPhotoStyleKit.h"

#include "ModelTestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace zentact {
namespace {

using namespace ContactPhotoStyleKit;

Options placeholder() {
  Options o;
  o.showRinged = true;
  o.bgColor = QColor(40, 90, 200);
  o.ringColor = QColor(250, 200, 0);
  o.textColor = Qt::white;
  o.ringSize = 2;
  return o;
}

bool near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
         std::abs(a.blue() - b.blue()) <= 2 && std::abs(a.alpha() - b.alpha()) <= 2;
}

TEST(ContactPhotoStyleKit, GeometrySnapsToThePixelGrid) {
  const QRectF square(0, 0, 100, 100);
  EXPECT_EQ(discOval(square), QRectF(9.5, 9.5, 81, 81));
  EXPECT_EQ(ringOval(square), QRectF(2, 2, 96, 96));
  EXPECT_NEAR(initialsFontSize(QRectF(0, 0, 40, 30)), 14.0 * 30 / 34, 1e-9);
  EXPECT_NEAR(initialsFontSize(QRectF(0, 0, 3, 3)), 1.4, 1e-9);
}

TEST(ContactPhotoStyleKit, DrawsAPlaceholderDiscWithItsRing) {
  modeltest::ensureGuiApplication();
  const QImage plain = imageOfContactPhoto(QSize(100, 100), placeholder());
  EXPECT_TRUE(near(plain.pixelColor(50, 50), QColor(40, 90, 200)));
  EXPECT_TRUE(near(plain.pixelColor(50, 2), QColor(250, 200, 0)));
  EXPECT_EQ(plain.pixelColor(50, 6).alpha(), 0) << "between ring and disc";
  EXPECT_EQ(plain.pixelColor(1, 1).alpha(), 0);

  // Initials, glyphs: each changes the disc; a photo is never drawn in this mode.
  Options initials = placeholder();
  initials.abbreviation = QStringLiteral("JD");
  Options company = placeholder();
  company.isCompany = true;
  Options group = placeholder();
  group.isPersonGroup = true;
  Options newContact = placeholder();
  newContact.isNewContact = true;
  newContact.photo = QImage(10, 10, QImage::Format_ARGB32);
  newContact.photo.fill(Qt::red);
  for (const Options& o : {initials, company, group, newContact}) {
    const QImage image = imageOfContactPhoto(QSize(100, 100), o);
    EXPECT_NE(image, plain);
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
  }
  const QImage withPhoto = imageOfContactPhoto(QSize(100, 100), newContact);
  for (int x = 0; x < 100; ++x)
    for (int y = 0; y < 100; ++y) ASSERT_FALSE(near(withPhoto.pixelColor(x, y), Qt::red));
}

TEST(ContactPhotoStyleKit, CropsThePhotoToACircle) {
  modeltest::ensureGuiApplication();
  Options o;
  o.bgColor = QColor(0, 255, 0);
  o.photo = QImage(50, 100, QImage::Format_ARGB32);
  o.photo.fill(Qt::red);
  const QImage image = imageOfContactPhoto(QSize(100, 100), o);
  EXPECT_TRUE(near(image.pixelColor(50, 50), Qt::red));
  EXPECT_TRUE(near(image.pixelColor(3, 50), Qt::red)) << "the photo covers the whole frame";
  EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);

  o.photo = QImage();
  EXPECT_TRUE(near(imageOfContactPhoto(QSize(100, 100), o).pixelColor(50, 50), QColor(0, 255, 0)));

  // Into a painter with a transform of its own.
  QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  {
    QPainter painter(&canvas);
    painter.translate(50, 50);
    drawContactPhoto(painter, QRectF(50, 50, 100, 100), o);
  }
  EXPECT_TRUE(near(canvas.pixelColor(150, 150), QColor(0, 255, 0)));
  EXPECT_EQ(canvas.pixelColor(60, 60).alpha(), 0);
}

} // namespace
} // namespace zentact
