#include "CorvaneAppKit/Toast/CQPlaceholderView.h"

#include "ui/testing/Scene.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

QImage square() {
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  return image;
}

TEST(CQPlaceholderView, ImageAboveTextAndHiddenPartsTakeNoRoom) {
  ui::testing::Scene scene;
  CQPlaceholderView view(std::nullopt, QStringLiteral("No contacts"), QSizeF(64, 64));
  EXPECT_TRUE(view.imageView()->isHidden());
  EXPECT_FALSE(view.label()->isHidden());
  const QSizeF textOnly = view.intrinsicContentSize();
  view.setImage(square());
  const QSizeF both = view.intrinsicContentSize();
  EXPECT_NEAR(both.height(), textOnly.height() + 64 + 8, 1e-6);
  view.setText(QString());
  EXPECT_TRUE(view.label()->isHidden());
  EXPECT_NEAR(view.intrinsicContentSize().height(), 64, 1e-6);
  EXPECT_FALSE(view.isUserInteractionEnabled());

  CQPlaceholderView small(square(), std::nullopt, QSizeF(32, 32));
  small.layoutSubtreeIfNeeded();
  EXPECT_EQ(small.intrinsicContentSize(), QSizeF(32, 32));
  small.setSpacing(8);
  small.setImageSize(QSizeF(32, 32));
  EXPECT_EQ(small.imageSize(), QSizeF(32, 32));
}

} // namespace
