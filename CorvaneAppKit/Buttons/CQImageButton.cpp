#include "CorvaneAppKit/Buttons/CQImageButton.h"

#include "Kitwork/NSImage+Tint.h"
#include "Kitwork/NSView+AnimatedProxy.h"
#include "Kitwork/NSView+Hierarchy.h"
#include "ui/responder/Responder.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include "basis/dispatch/DispatchQueue.h"

#include <QPainter>

#include <cmath>
#include <iostream>

namespace zentact {

// --- provider

CQImageButton::ImageProvider::ImageProvider(bool useCached, Callback defaultImage, Callback over,
                                            Callback pressed, Callback disabled)
    : useCachedImages(useCached),
      defaultImageProvider(std::move(defaultImage)),
      overImageProvider(std::move(over)),
      pressedImageProvider(std::move(pressed)),
      disabledImageProvider(std::move(disabled)) {}

void CQImageButton::ImageProvider::invalidateCache() {
  cachedDefaultImage.reset();
  cachedOverImage.reset();
  cachedPressedImage.reset();
  cachedDisabledImage.reset();
}

namespace {
CQImageButton::Image lookUp(bool useCached, CQImageButton::Image& cache,
                            const CQImageButton::ImageProvider::Callback& callback,
                            CQImageButton& button) {
  if (useCached && cache) return cache;
  cache = callback ? callback(button) : nullptr;
  return cache;
}
} // namespace

CQImageButton::Image CQImageButton::ImageProvider::defaultImageForButton(CQImageButton& button) {
  return lookUp(useCachedImages, cachedDefaultImage, defaultImageProvider, button);
}
CQImageButton::Image CQImageButton::ImageProvider::overImageForButton(CQImageButton& button) {
  return lookUp(useCachedImages, cachedOverImage, overImageProvider, button);
}
CQImageButton::Image CQImageButton::ImageProvider::pressedImageForButton(CQImageButton& button) {
  return lookUp(useCachedImages, cachedPressedImage, pressedImageProvider, button);
}
CQImageButton::Image CQImageButton::ImageProvider::disabledImageForButton(CQImageButton& button) {
  return lookUp(useCachedImages, cachedDisabledImage, disabledImageProvider, button);
}

// --- button

CQImageButton::CQImageButton(const QRectF& frame)
    : CQTrackingView(frame), imageProvider_(std::make_shared<ImageProvider>(true)) {
  setupView();
}

CQImageButton::CQImageButton(const std::optional<QString>& id,
                             std::shared_ptr<ImageProvider> images, double imageSize,
                             ViewCallback clickHandler)
    : CQTrackingView(QRectF()), imageProvider_(std::move(images)), imageSize_(imageSize) {
  setupView();
  mouseClickedCallback = std::move(clickHandler);
  if (id) setIdentifier(*id);
}

CQImageButton::CQImageButton(basis::KeyedUnarchiver& coder) : CQTrackingView(coder) {
  setupView();
}

CQImageButton::CQImageButton(double imageSize, std::function<Image()> imageProvider)
    : CQImageButton(std::nullopt,
                    std::make_shared<ImageProvider>(
                        false, [imageProvider](CQImageButton&) { return imageProvider(); }),
                    imageSize, nullptr) {}

ui::View& CQImageButton::imageProgressViewContainer() {
  if (!container_) {
    container_ = std::make_shared<ui::View>();
    setIdentifierString(*container_, QStringLiteral("IconContainer"));
    CQIntrinsicSizedImageView& icon = imageView();
    icon.setFrame(container_->bounds());
    container_->addSubview(imageView_);
  }
  return *container_;
}

CQIntrinsicSizedImageView& CQImageButton::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<CQIntrinsicSizedImageView>();
    setIdentifierString(*imageView_, QStringLiteral("Icon"));
    imageView_->setAutoresizingMask(ui::View::kViewWidthSizable | ui::View::kViewHeightSizable);
    imageView_->setRefusesFirstResponder(true);
  }
  return *imageView_;
}

void CQImageButton::setupView() {
  CQTrackingView::setupView();
  ui::View& container = imageProgressViewContainer();
  if (container.superview()) return;
  isMouseDownAllowedToMoveWindow = false;
  addSubview(container_);
  container.setTranslatesAutoresizingMaskIntoConstraints(false);
  imageIconHeightConstraint =
      container.heightAnchor().constraintEqualToConstant(imageSize_)->withPriority(999);
  imageIconWidthConstraint =
      container.widthAnchor().constraintEqualToConstant(imageSize_)->withPriority(999);
  ui::LayoutConstraint::activate({imageIconHeightConstraint, imageIconWidthConstraint,
                                  container.centerYAnchor().constraintEqualTo(centerYAnchor()),
                                  container.centerXAnchor().constraintEqualTo(centerXAnchor())});
  shownSource_ = imageProvider_ ? imageProvider_->defaultImageForButton(*this) : nullptr;
  showInImageView(imageView(), fitted(shownSource_));
  startStopProgress();
}

CQImageButton::Image CQImageButton::fitted(const Image& image) const {
  if (!image) return image;
  if ((image->size().width() != imageSize_ || image->size().height() != imageSize_) && autoResize_)
    return resizeImage(image, QSizeF(imageSize_, imageSize_));
  return image;
}

void CQImageButton::showInImageView(CQIntrinsicSizedImageView& view, const Image& image) {
  if (&view == imageView_.get())
    shownImage_ = image;
  else
    shownOverlay_ = image;
  view.setImage(image ? image->bitmap(backingScaleFactor()) : QImage());
}

void CQImageButton::setImageProvider(std::shared_ptr<ImageProvider> provider) {
  imageProvider_ = std::move(provider);
  setEffectiveImage(true);
  if (superview()) invalidateIntrinsicContentSize();
}

void CQImageButton::setOverlayImageProvider(std::shared_ptr<ImageProvider> provider) {
  overlayProvider_ = std::move(provider);
  setEffectiveImage(true);
  if (superview()) invalidateIntrinsicContentSize();
}

void CQImageButton::setShowProgressIndicator(bool show) {
  showProgress_ = show;
  startStopProgress();
  setEffectiveImage(false);
  if (superview()) invalidateIntrinsicContentSize();
}

void CQImageButton::setImageSize(double size) {
  imageSize_ = size;
  if (progressHeightConstraint) progressHeightConstraint->setConstant(size);
  if (progressWidthConstraint) progressWidthConstraint->setConstant(size);
  if (!imageIconHeightConstraint || !imageIconWidthConstraint) return;
  imageIconHeightConstraint->setConstant(size);
  imageIconWidthConstraint->setConstant(size);
  if (superview()) invalidateIntrinsicContentSize();
  setEffectiveImage(true);
}

void CQImageButton::setAutomaticallyResizeImage(bool resize) {
  const bool changed = resize != autoResize_;
  autoResize_ = resize;
  if (changed) setEffectiveImage(true);
}

void CQImageButton::setUserInteractionEnabled(bool enabled) {
  const bool changed = enabled != isUserInteractionEnabled();
  CQTrackingView::setUserInteractionEnabled(enabled);
  if (changed && imageProvider_ &&
      (imageProvider_->disabledImageProvider || imageProvider_->overImageProvider))
    setEffectiveImage(true);
}

void CQImageButton::setHidden(bool hidden) {
  const bool changed = hidden != isHidden();
  View::setHidden(hidden);
  if (changed && !hidden) setEffectiveImage(true);
}

void CQImageButton::setEffectiveImage(bool invalidatingCache) {
  if (isHidden()) return;
  if (invalidatingCache) {
    if (imageProvider_) imageProvider_->invalidateCache();
    if (overlayProvider_) overlayProvider_->invalidateCache();
  }
  const TrackingViewStates s = currentTrackingStates();
  const bool caching = (!imageProvider_ || imageProvider_->useCachedImages) &&
                       (!overlayProvider_ || overlayProvider_->useCachedImages);
  if (!invalidatingCache && s == lastMouseState_ && lastProgressShowing_ == showProgress_ &&
      lastOptionKeyIsPressed_ == displayedOptionKeyIsPressed() &&
      lastCommandKeyIsPressed_ == commandKeyIsPressed() &&
      lastShiftKeyIsPressed_ == shiftKeyIsPressed() && shownImage_ && caching)
    return;
  ImageProvider* main = imageProvider_.get();
  ImageProvider* overlay = overlayProvider_.get();
  const Image d = main ? main->defaultImageForButton(*this) : nullptr;
  const Image od = overlay ? overlay->defaultImageForButton(*this) : nullptr;
  const auto orDefault = [](const Image& image, const Image& fallback) {
    return image ? image : fallback;
  };
  const bool interactive = isUserInteractionEnabled() || alwaysTrackMouseEvenWhenDisabled;
  const auto trace = [&](const char* text) {
    if (debugMouseEvents) std::cout << "... Image: " << text << std::endl;
  };
  Image m;
  Image o;
  if (!interactive) {
    trace("disabled");
    m = orDefault(main ? main->disabledImageForButton(*this) : nullptr, d);
    o = orDefault(overlay ? overlay->disabledImageForButton(*this) : nullptr, od);
  } else if (s.contains(TrackingViewStates::pressed())) {
    trace("pressed");
    const Image p = main ? main->pressedImageForButton(*this) : nullptr;
    const Image op = overlay ? overlay->pressedImageForButton(*this) : nullptr;
    if (!p && (s.contains(TrackingViewStates::over()) || !hideMouseOverBackgroundWhenDraggedOut)) {
      trace("pressed nil (over)");
      m = orDefault(main ? main->overImageForButton(*this) : nullptr, d);
      o = orDefault(overlay ? overlay->overImageForButton(*this) : nullptr, od);
    } else {
      m = orDefault(p, d);
      o = orDefault(op, od);
    }
  } else if (s.contains(TrackingViewStates::over())) {
    trace("over");
    m = orDefault(main ? main->overImageForButton(*this) : nullptr, d);
    o = orDefault(overlay ? overlay->overImageForButton(*this) : nullptr, od);
  } else {
    trace("normal");
    m = d;
    o = od;
  }
  bool overlayChanged = false;
  if (o) {
    setupOverlayImageIfNeeded();
    if (overlayView_ && !(overlaySource_ == o && lastProgressShowing_ == showProgress_)) {
      showInImageView(*overlayView_, fitted(o));
      overlaySource_ = o;
      overlayChanged = true;
    }
  }
  const bool active = m || showProgress_;
  if (imageIconHeightConstraint) imageIconHeightConstraint->setActive(active);
  if (imageIconWidthConstraint) imageIconWidthConstraint->setActive(active);
  // Identity is that of the provider's image, before fitting.
  if (m != shownSource_ || lastProgressShowing_ != showProgress_) {
    showInImageView(imageView(), fitted(m));
    shownSource_ = m;
    imageDidChange(*this);
  } else if (overlayChanged) {
    imageDidChange(*this);
  }
  lastMouseState_ = s;
  lastProgressShowing_ = showProgress_;
  lastOptionKeyIsPressed_ = displayedOptionKeyIsPressed();
  lastCommandKeyIsPressed_ = commandKeyIsPressed();
  lastShiftKeyIsPressed_ = shiftKeyIsPressed();
}

void CQImageButton::refreshChipButtonAppearance() {
  applyChipButtonStyle();
  setEffectiveImage(true);
}

QSizeF CQImageButton::minimumSize() const {
  if (!shownImage_) return QSizeF(0, 0);
  const QSizeF s = shownImage_->size();
  return QSizeF(std::ceil(std::max(imageSize_, s.width())) + 4 + 4,
                std::max(imageSize_, s.height()));
}

ui::ProgressIndicator& CQImageButton::installProgressIndicatorIfNeeded() {
  if (progress_) return *progress_;
  ui::View& container = imageProgressViewContainer();
  progress_ = std::make_shared<ui::ProgressIndicator>(container.bounds());
  progress_->setStyle(ui::ProgressIndicator::Style::spinning);
  progress_->setContentHuggingPriority(250, ui::LayoutOrientation::horizontal);
  progress_->setContentHuggingPriority(250, ui::LayoutOrientation::vertical);
  setIdentifierString(*progress_, QStringLiteral("ProgressSpinner"));
  progress_->setTranslatesAutoresizingMaskIntoConstraints(false);
  progress_->setHidden(true);
  container.addSubview(progress_, Ordering::below, imageView_.get());
  progressHeightConstraint =
      progress_->heightAnchor().constraintEqualToConstant(imageSize_)->withPriority(999);
  progressWidthConstraint = progress_->widthAnchor()
                                .constraintEqualToConstant(imageSize_)
                                ->withPriority(progressWidthConstraintPriority());
  ui::LayoutConstraint::activate(
      {progressHeightConstraint, progressWidthConstraint,
       progress_->centerXAnchor().constraintEqualTo(container.centerXAnchor()),
       progress_->centerYAnchor().constraintEqualTo(container.centerYAnchor())});
  return *progress_;
}

void CQImageButton::startStopProgress() {
  if (showProgress_) {
    ui::ProgressIndicator& spinner = installProgressIndicatorIfNeeded();
    imageView().setHidden(true);
    spinner.setHidden(false);
    spinner.startAnimation();
    if (window()) imageProgressViewContainer().layoutSubtreeIfNeeded();
  } else if (progress_) {
    imageView().setHidden(false);
    progress_->setHidden(true);
    progress_->stopAnimation();
    if (window()) imageProgressViewContainer().layoutSubtreeIfNeeded();
  }
  if (auto callback = progressStateChanged) callback(*this, showProgress_);
}

void CQImageButton::setupOverlayImageIfNeeded() {
  if (!overlayProvider_ || overlayView_) return;
  setupView();
  ui::View& container = imageProgressViewContainer();
  overlayView_ = std::make_shared<CQIntrinsicSizedImageView>(container.bounds());
  setIdentifierString(*overlayView_, QStringLiteral("Overlay Icon"));
  overlayView_->setAutoresizingMask(ui::View::kViewWidthSizable | ui::View::kViewHeightSizable);
  overlayView_->setRefusesFirstResponder(true);
  container.addSubview(overlayView_, Ordering::above, imageView_.get());
  overlaySource_ = overlayProvider_->defaultImageForButton(*this);
  showInImageView(*overlayView_, fitted(overlaySource_));
}

CQImageButton::Image CQImageButton::tintedSymbolImage(const QString& name, double pointSize,
                                                      const ui::Color& color) {
  Image symbol = ui::Image::systemSymbol(name);
  if (!symbol) return nullptr;
  const QSizeF size = symbol->size().scaled(QSizeF(pointSize, pointSize), Qt::KeepAspectRatio);
  symbol->setSize(size);
  const QColor fill = color.cgColor();
  return ui::Image::withSize(size, false, [symbol, fill](const QRectF& rect) {
    QPainter* painter = ui::currentPainter();
    if (!painter) return false;
    symbol->draw(*painter, rect);
    painter->setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter->fillRect(rect, fill);
    return true;
  });
}

void CQImageButton::mouseStateDidChange(CQTrackingView&, TrackingViewStates, MouseStateChangeType) {
  setEffectiveImage(false);
}

void CQImageButton::selectionDidChange(CQTrackingView&, bool, bool, bool) {
  setEffectiveImage(false);
}

void CQImageButton::optionKeyFlagDidChange(CQTrackingView&) {
  setEffectiveImage(true);
}

ui::View* CQImageButton::hitTest(const QPointF& point) {
  if (isHidden() || alphaValue() == 0 || !isUserInteractionEnabled()) return nullptr;
  ui::View* hit = CQTrackingView::hitTest(point);
  if (hit && (hit == this || hit->isDescendantOf(this))) return this;
  return hit;
}

void CQImageButton::deliverClick() {
  if (auto callback = mouseClickedCallback) callback(*this);
  mouseDidClick(*this);
  mouseClickPublisher().send(this);
}

void CQImageButton::keyDown(const ui::Event& event) {
  if (!canBecomeFirstResponder() || (becomeKeyOnlyWhenKeyboardIsFullAccess &&
                                     !ui::ApplicationResponder::isFullKeyboardAccessEnabled())) {
    CQTrackingView::keyDown(event);
    return;
  }
  if (!(isFirstResponder() && event.keyCode == ui::Event::kKeyReturn &&
        isUserInteractionEnabled())) {
    CQTrackingView::keyDown(event);
    return;
  }
  setMouseOver(true);
  setMousePressed(true);
  basis::DispatchQueue::main().asyncAfter(0.1, [weak = weakSelf()] {
    auto* button = static_cast<CQImageButton*>(weak.get());
    if (!button) return;
    if (button->isUserInteractionEnabled()) button->deliverClick();
    button->setMouseOver(false);
    button->setMousePressed(false);
  });
}

void CQImageButton::viewDidChangeEffectiveAppearance() {
  CQTrackingView::viewDidChangeEffectiveAppearance();
  basis::DispatchQueue::main().asyncAfter(0.1, [weak = weakSelf()] {
    if (auto* button = static_cast<CQImageButton*>(weak.get())) button->setEffectiveImage(true);
  });
}

QString CQImageButton::accessibilityRole() const {
  return accessibilityRoleToUse.value_or(QLatin1String(ui::kAccessibilityButtonRole));
}

bool CQImageButton::accessibilityPerformPress() {
  if (!isUserInteractionEnabled()) return false;
  deliverClick();
  return true;
}

} // namespace zentact
