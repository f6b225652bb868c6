#include "CorvaneAppKit/Buttons/CQImageLabelButton.h"

#include "ui/testing/Scene.h"

#include "basis/archive/KeyedArchiver.h"
#include "basis/archive/KeyedUnarchiver.h"
#include "ui/window/Window.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace zentact;
using Image = CQImageButton::Image;

namespace {

Image square(double side, QColor color = Qt::red) {
  QImage bitmap{int(side), int(side), QImage::Format_ARGB32};
  bitmap.fill(color);
  return ui::Image::fromBitmap(bitmap);
}

Image sized(double w, double h) {
  QImage bitmap{int(w), int(h), QImage::Format_ARGB32};
  bitmap.fill(Qt::blue);
  return ui::Image::fromBitmap(bitmap);
}

struct Access : CQTrackingView {
  static void set(CQTrackingView& v, bool pressed, bool over) {
    auto& a = static_cast<Access&>(v);
    a.setMouseEntered(over);
    a.setMouseOver(over);
    a.setMousePressed(pressed);
  }
};

class ImageButton : public ::testing::Test {
protected:
  ImageButton() { window.makeKeyAndOrderFront(); }
  std::shared_ptr<CQImageButton> make(std::shared_ptr<CQImageButton::ImageProvider> provider) {
    auto button = std::make_shared<CQImageButton>(std::nullopt, provider, 16, nullptr);
    button->setFrame(QRectF(20, 20, 40, 30));
    button->pressedMouseButtonsProvider = [] { return 1u; };
    window.contentView()->addSubview(button);
    return button;
  }
  ui::testing::Scene scene;
  ui::Window window{QRectF(100, 100, 300, 200), ui::Window::kTitled};
  Image normal = square(16, Qt::red);
  Image over = square(16, Qt::green);
  Image pressed = square(16, Qt::blue);
  Image disabled = square(16, Qt::gray);
};

TEST_F(ImageButton, PicksTheImageOfItsState) {
  int calls = 0;
  auto provider = std::make_shared<CQImageButton::ImageProvider>(
      true,
      [&](CQImageButton&) {
        ++calls;
        return normal;
      },
      [&](CQImageButton&) { return over; });
  auto button = make(provider);
  EXPECT_EQ(button->shownImage(), normal);
  EXPECT_EQ(button->imageView().identifier(), QStringLiteral("Icon"));
  EXPECT_EQ(button->imageProgressViewContainer().identifier(), QStringLiteral("IconContainer"));

  Access::set(*button, false, true);
  EXPECT_EQ(button->shownImage(), over);
  // Pressed without a pressed image while over: the over image; dragged out: the default.
  Access::set(*button, true, true);
  EXPECT_EQ(button->shownImage(), over);
  Access::set(*button, true, false);
  EXPECT_EQ(button->shownImage(), normal);
  button->hideMouseOverBackgroundWhenDraggedOut = false;
  button->setEffectiveImage(true);
  EXPECT_EQ(button->shownImage(), over);
  Access::set(*button, false, false);

  // Disabled without a disabled image: the default; tracking while disabled counts as
  // interactive.
  button->setUserInteractionEnabled(false);
  EXPECT_EQ(button->shownImage(), normal);
  provider->disabledImageProvider = [&](CQImageButton&) { return disabled; };
  button->setEffectiveImage(true);
  EXPECT_EQ(button->shownImage(), disabled);
  button->alwaysTrackMouseEvenWhenDisabled = true;
  button->setEffectiveImage(true);
  EXPECT_EQ(button->shownImage(), normal);

  // A report that changes nothing asks no callback while caching is on.
  calls = 0;
  button->setEffectiveImage(false);
  EXPECT_EQ(calls, 0);
  provider->useCachedImages = false;
  button->setEffectiveImage(false);
  button->setEffectiveImage(false);
  EXPECT_EQ(calls, 2);
  // Assigning the same provider again empties its cache.
  provider->useCachedImages = true;
  calls = 0;
  button->setImageProvider(provider);
  EXPECT_EQ(calls, 1);
}

TEST_F(ImageButton, FitsImagesAndMeasuresItself) {
  auto provider = std::make_shared<CQImageButton::ImageProvider>(
      true, [](CQImageButton&) { return square(32); });
  auto button = make(provider);
  EXPECT_EQ(button->shownImage()->size(), QSizeF(16, 16));
  button->setAutomaticallyResizeImage(false);
  EXPECT_EQ(button->shownImage()->size(), QSizeF(32, 32));

  provider->defaultImageProvider = [](CQImageButton&) { return sized(20, 12); };
  button->setEffectiveImage(true);
  EXPECT_EQ(button->minimumSize(), QSizeF(28, 16));
  provider->defaultImageProvider = nullptr;
  button->setEffectiveImage(true);
  EXPECT_EQ(button->minimumSize(), QSizeF(0, 0));
}

TEST_F(ImageButton, ProgressSpinnerAndOverlay) {
  auto button = make(std::make_shared<CQImageButton::ImageProvider>(
      true, [this](CQImageButton&) { return normal; }));
  std::vector<bool> told;
  button->progressStateChanged = [&](CQTrackingView&, bool showing) { told.push_back(showing); };
  button->setShowProgressIndicator(true);
  ASSERT_NE(button->circularProgress(), nullptr);
  EXPECT_EQ(button->circularProgress()->identifier(), QStringLiteral("ProgressSpinner"));
  EXPECT_FALSE(button->circularProgress()->isHidden());
  EXPECT_TRUE(button->imageView().isHidden());
  button->setShowProgressIndicator(false);
  EXPECT_TRUE(button->circularProgress()->isHidden());
  EXPECT_FALSE(button->imageView().isHidden());
  EXPECT_EQ(told, (std::vector<bool>{true, false}));

  button->setOverlayImageProvider(std::make_shared<CQImageButton::ImageProvider>(
      true, [this](CQImageButton&) { return over; }));
  ASSERT_NE(button->overlayImageView(), nullptr);
  EXPECT_EQ(button->overlayImageView()->identifier(), QStringLiteral("Overlay Icon"));
  // A click on the overlay reaches the button.
  window.layoutIfNeeded();
  const QPointF onOverlay = button->convertPointTo(QPointF(20, 15), window.contentView());
  EXPECT_EQ(window.contentView()->hitTest(
                window.contentView()->convertPointTo(onOverlay, window.contentView()->superview())),
            button.get());
}

TEST_F(ImageButton, ReturnPressesAFocusedButton) {
  auto button = make(std::make_shared<CQImageButton::ImageProvider>(true));
  int clicks = 0;
  button->mouseClickedCallback = [&](CQTrackingView&) { ++clicks; };
  button->setCanBecomeFirstResponder(true);
  button->becomeKeyOnlyWhenKeyboardIsFullAccess = false;
  button->mouseDownCanSetAsFirstResponder = true;
  ASSERT_TRUE(window.makeFirstResponder(button.get()));
  ui::Event key;
  key.type = ui::Event::Type::keyDown;
  key.keyCode = ui::Event::kKeyReturn;
  button->keyDown(key);
  EXPECT_TRUE(button->isMousePressed());
  EXPECT_EQ(clicks, 0);
  scene.advance(0.11);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->isMousePressed());
  EXPECT_TRUE(button->isAccessibilityElement());
  EXPECT_EQ(button->accessibilityRole(), QLatin1String(ui::kAccessibilityButtonRole));
}

TEST_F(ImageButton, ArchivedButtonsAreSetUpLikeMadeOnes) {
  ui::View original(QRectF(1, 2, 80, 24));
  basis::KeyedArchiver archiver;
  original.encode(archiver);
  basis::KeyedUnarchiver plain(archiver.encodedData(), {});
  CQTrackingView tracking(plain);
  EXPECT_EQ(tracking.frame(), QRectF(1, 2, 80, 24));
  EXPECT_EQ(tracking.layer()->sublayers().size(), 5u);
  basis::KeyedUnarchiver forImage(archiver.encodedData(), {});
  CQImageButton image(forImage);
  EXPECT_EQ(image.imageProvider(), nullptr);
  EXPECT_EQ(image.imageProgressViewContainer().superview(), &image);
  basis::KeyedUnarchiver forLabel(archiver.encodedData(), {});
  CQImageLabelButton label(forLabel);
  EXPECT_EQ(label.interfacePaddings(), InterfacePaddings::imageLabelPaddings());
  EXPECT_EQ(label.hStack().superview(), &label);
  EXPECT_EQ(label.hStack().arrangedSubviews().size(), 5u);
}

class ImageLabelButton : public ImageButton {};

TEST_F(ImageLabelButton, NaturalSizeFollowsTheShownParts) {
  auto button =
      std::make_shared<CQImageLabelButton>(std::nullopt, std::nullopt,
                                           std::make_shared<CQImageButton::ImageProvider>(
                                               true, [this](CQImageButton&) { return normal; }),
                                           16, InterfacePaddings::imageLabelPaddings(), nullptr);
  window.contentView()->addSubview(button);
  button->setLabelText(QStringLiteral("Label"));
  const QSizeF label = button->label().intrinsicContentSize();
  const double width = 8 + 16 + 4 + std::ceil(label.width()) + 8;
  EXPECT_EQ(button->intrinsicContentSize(), QSizeF(width, std::max(label.height(), 16.0) + 4));
  button->setTrailingIndicatorStyle(CQImageLabelButton::TrailingIndicatorStyle::dropDown);
  EXPECT_DOUBLE_EQ(button->intrinsicContentSize().width(), width + 15);
  EXPECT_FALSE(button->indicatorView().isHidden());
  button->setTrailingIndicatorStyle(CQImageLabelButton::TrailingIndicatorStyle::none);
  button->setLabelStyle(CQImageLabelButton::Style::imageOnly);
  EXPECT_TRUE(button->label().isHidden());
  EXPECT_DOUBLE_EQ(button->intrinsicContentSize().width(), 8 + 16 + 8);
  // Only a label, but a spinner still shows the image area.
  button->setLabelStyle(CQImageLabelButton::Style::labelOnly);
  EXPECT_TRUE(button->imageProgressViewContainer().isHidden());
  button->setShowProgressIndicator(true);
  EXPECT_FALSE(button->imageProgressViewContainer().isHidden());
  // Empty text takes the label away.
  button->setLabelText(QString());
  EXPECT_TRUE(button->label().isHidden());
}

TEST_F(ImageLabelButton, LabelColourFollowsTheState) {
  auto button = std::make_shared<CQImageLabelButton>();
  window.contentView()->addSubview(button);
  button->pressedMouseButtonsProvider = [] { return 0u; };
  EXPECT_EQ(button->interfacePaddings(), InterfacePaddings::imageLabelPaddings());
  EXPECT_TRUE(button->mouseClickedCallback);
  const ui::Color base(QColor(Qt::black)), overColour(QColor(Qt::green)), selected(QColor(Qt::red));
  button->setLabelColor(base);
  button->setMouseOverLabelColor(overColour);
  button->setLabelText(QStringLiteral("Tag"));
  EXPECT_EQ(button->label().textColor(), QColor(Qt::black));
  button->setSelected(true, false);
  Access::set(*button, false, true);
  EXPECT_EQ(button->label().textColor(), QColor(Qt::green)); // no selected colour: the over one
  button->setSelectedLabelColor(selected);
  EXPECT_EQ(button->label().textColor(), QColor(Qt::red));
  button->setUserInteractionEnabled(false);
  button->setEffectiveLabelColor();
  EXPECT_EQ(button->label().textColor(), QColor(Qt::black));
  EXPECT_EQ(button->accessibilityTitle(), QStringLiteral("Tag"));

  const ui::EdgeInsets insets = InterfacePaddings{1, 2, 3, 4}.toEdgeInsets();
  EXPECT_EQ(insets, (ui::EdgeInsets{3, 1, 4, 2}));
}

} // namespace
