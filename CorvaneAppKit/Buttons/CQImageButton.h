#pragma once
// CQImageButton: a tracking view that shows one image chosen for its current tracking
// state, optionally an overlay image over it, and optionally a small spinner in place
// of the image. The images come from an ImageProvider: up to four callbacks (default,
// mouse-over, pressed, disabled) whose results it can cache; one provider may serve
// several buttons. The button picks its image again whenever the tracking view reports a
// change of mouse state, selection, Option key, enabled state, visibility or appearance;
// a report that changes nothing costs nothing while caching is on.
//
// Inner views keep fixed identifiers: "IconContainer" (the square image area), "Icon",
// "Overlay Icon" and "ProgressSpinner". Clicks anywhere on them reach the button.
//
// Main thread only.

#include "CorvaneAppKit/Controls/CQImageViews.h"
#include "CorvaneAppKit/Tracking/CQTrackingView.h"

#include "ui/controls/ValueControls.h"
#include "ui/image/Image.h"
#include "ui/layout/LayoutConstraint.h"

namespace zentact {

class CQImageButton : public CQTrackingView {
public:
  using Image = std::shared_ptr<ui::Image>;

  class ImageProvider {
  public:
    using Callback = std::function<Image(CQImageButton&)>;
    explicit ImageProvider(bool useCachedImages, Callback defaultImageProvider = {},
                           Callback overImageProvider = {}, Callback pressedImageProvider = {},
                           Callback disabledImageProvider = {});

    bool useCachedImages;
    Image cachedDefaultImage;
    Image cachedOverImage;
    Image cachedPressedImage;
    Image cachedDisabledImage;
    Callback defaultImageProvider;
    Callback overImageProvider;
    Callback pressedImageProvider;
    Callback disabledImageProvider;

    void invalidateCache();
    // The cached image when caching is on and one is held; else the callback's answer,
    // which is cached (absent too).
    Image defaultImageForButton(CQImageButton& button);
    Image overImageForButton(CQImageButton& button);
    Image pressedImageForButton(CQImageButton& button);
    Image disabledImageForButton(CQImageButton& button);
  };

  // A button with a provider caching images, no callbacks, images of 16 points.
  explicit CQImageButton(const QRectF& frame = QRectF());
  CQImageButton(const std::optional<QString>& id, std::shared_ptr<ImageProvider> images,
                double imageSize, ViewCallback clickHandler);
  // From an interface archive: no image provider until one is assigned.
  explicit CQImageButton(basis::KeyedUnarchiver& coder);
  // A provider with caching off whose default image is the given callback's.
  CQImageButton(double imageSize, std::function<Image()> imageProvider);
  QString className() const override { return QStringLiteral("CQImageButton"); }

  bool animateImageChanges = true;
  const std::shared_ptr<ImageProvider>& imageProvider() const { return imageProvider_; }
  // Every assignment empties the caches and picks the image again.
  void setImageProvider(std::shared_ptr<ImageProvider> provider);
  const std::shared_ptr<ImageProvider>& overlayImageProvider() const { return overlayProvider_; }
  void setOverlayImageProvider(std::shared_ptr<ImageProvider> provider);
  bool showProgressIndicator() const { return showProgress_; }
  void setShowProgressIndicator(bool show);
  double imageSize() const { return imageSize_; }
  void setImageSize(double size);
  bool automaticallyResizeImage() const { return autoResize_; }
  void setAutomaticallyResizeImage(bool resize);
  std::function<void(CQTrackingView&, bool)> progressStateChanged;

  ui::ProgressIndicator* circularProgress() const { return progress_.get(); }
  CQIntrinsicSizedImageView& imageView();
  CQIntrinsicSizedImageView* overlayImageView() const { return overlayView_.get(); }
  ui::View& imageProgressViewContainer();
  // The image the image view shows now, fitted to the image size.
  const Image& shownImage() const { return shownImage_; }
  const Image& shownOverlayImage() const { return shownOverlay_; }

  void setupView() override;
  void setEffectiveImage(bool invalidatingCache);
  void refreshChipButtonAppearance();
  QSizeF minimumSize() const;
  // After the main image was applied again, or the overlay changed.
  virtual void imageDidChange(CQImageButton& button) { (void)button; }
  virtual ui::LayoutPriority progressWidthConstraintPriority() const { return 999; }
  ui::ProgressIndicator& installProgressIndicatorIfNeeded();
  virtual void startStopProgress();
  void setupOverlayImageIfNeeded();
  // A bundled symbol at a point size, filled with the colour where it is opaque; none
  // for a name the bundle does not know.
  static Image tintedSymbolImage(const QString& name, double pointSize, const ui::Color& color);

  void setUserInteractionEnabled(bool enabled) override;
  void setHidden(bool hidden) override;
  void mouseStateDidChange(CQTrackingView& view, TrackingViewStates states,
                           MouseStateChangeType kind) override;
  void selectionDidChange(CQTrackingView& view, bool from, bool to, bool animated) override;
  void optionKeyFlagDidChange(CQTrackingView& view) override;
  ui::View* hitTest(const QPointF& pointInSuperview) override;
  // Return presses a focused button: pressed at once, clicked 0.1 s later.
  void keyDown(const ui::Event& event) override;
  void viewDidChangeEffectiveAppearance() override;
  bool isAccessibilityElement() const override { return true; }
  QString accessibilityRole() const override;
  bool accessibilityPerformPress() override;

protected:
  // Fits an image into the square of imageSize when automatic resizing is on.
  Image fitted(const Image& image) const;
  void showInImageView(CQIntrinsicSizedImageView& view, const Image& image);
  std::shared_ptr<ui::LayoutConstraint> imageIconHeightConstraint;
  std::shared_ptr<ui::LayoutConstraint> imageIconWidthConstraint;
  std::shared_ptr<ui::LayoutConstraint> progressHeightConstraint;
  std::shared_ptr<ui::LayoutConstraint> progressWidthConstraint;

private:
  void deliverClick();

  std::shared_ptr<ImageProvider> imageProvider_;
  std::shared_ptr<ImageProvider> overlayProvider_;
  bool showProgress_ = false;
  double imageSize_ = 16;
  bool autoResize_ = true;
  std::shared_ptr<ui::ProgressIndicator> progress_;
  std::shared_ptr<CQIntrinsicSizedImageView> imageView_;
  std::shared_ptr<CQIntrinsicSizedImageView> overlayView_;
  std::shared_ptr<ui::View> container_;
  // What the image views show (fitted), and the provider's images they were made from.
  Image shownImage_;
  Image shownOverlay_;
  Image shownSource_;
  Image overlaySource_;
  TrackingViewStates lastMouseState_ = TrackingViewStates::normal();
  bool lastProgressShowing_ = false;
  bool lastOptionKeyIsPressed_ = false;
  bool lastCommandKeyIsPressed_ = false;
  bool lastShiftKeyIsPressed_ = false;
};

} // namespace zentact
