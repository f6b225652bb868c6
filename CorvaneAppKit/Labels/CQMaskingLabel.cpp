#include "CorvaneAppKit/Labels/CQMaskingLabel.h"

#include "CorvaneAppKit/Labels/NSString+WritingDirection.h"
#include "Fundex/AttributedStrings/StyledText.h"
#include "Fundex/AttributedStrings/TextMeasurement.h"
#include "Fundex/CATransaction/Transaction.h"
#include "ui/window/Screen.h"

#include <cmath>

namespace zentact {

CQMaskingLabel::CQMaskingLabel(const QRectF& frame) : TextField(frame) {
  setUp();
}

CQMaskingLabel::CQMaskingLabel(basis::KeyedUnarchiver& coder) : TextField(coder) {
  setUp();
}

CQMaskingLabel::CQMaskingLabel(const QRectF& frame, double fadeLength, ui::TextAlignment alignment)
    : CQMaskingLabel(frame) {
  (void)alignment;
  fadeLength_ = fadeLength;
}

void CQMaskingLabel::setUp() {
  setMaximumNumberOfLines(1);
  setDrawsBackground(false);
  setBezelStyle(ui::TextFieldCell::BezelStyle::square);
  setBezeled(false);
  setBordered(false);
  setSelectable(false);
  setEditable(false);
  setUsesSingleLineMode(true);
  // The fade is a mask on the label's own layer.
  setWantsLayer(true);
}

void CQMaskingLabel::invalidateCachedIntrinsicSize() {
  cachedIntrinsicSize_ = QSizeF(0, 0);
  cachedIntrinsicSizeValid_ = false;
  invalidateIntrinsicContentSize();
}

void CQMaskingLabel::setFadeLength(double length) {
  const bool changed = length != fadeLength_;
  fadeLength_ = length;
  if (!changed) return;
  maskSignature_.reset();
  setNeedsLayout(true);
}

void CQMaskingLabel::setFadeLeadingEdge(bool fades) {
  const bool changed = fades != fadeLeadingEdge_;
  fadeLeadingEdge_ = fades;
  if (!changed) return;
  maskSignature_.reset();
  setNeedsLayout(true);
}

void CQMaskingLabel::setExtraFadeLength(double length, bool animated) {
  if (length == extraFadeLength_) return;
  extraFadeLength_ = length;
  maskSignature_.reset();
  updateGradientMask(animated);
  setNeedsLayout(true);
  setNeedsDisplay();
}

void CQMaskingLabel::setStringValue(const QString& text) {
  TextField::setStringValue(text);
  invalidateCachedIntrinsicSize();
  cachedExpectedTextWidth_.reset();
  cachedTextDirection_.reset();
  if (!text.isEmpty()) {
    updateGradientMask(false);
  } else {
    removeGradientMask();
    maskSignature_.reset();
  }
}

void CQMaskingLabel::setAttributedStringValue(const basis::AttributedString& text) {
  TextField::setAttributedStringValue(text);
  invalidateCachedIntrinsicSize();
  cachedExpectedTextWidth_.reset();
  cachedTextDirection_.reset();
  maskSignature_.reset();
  if (text.length() > 0)
    updateGradientMask(false);
  else
    removeGradientMask();
}

void CQMaskingLabel::setFont(const QFont& font) {
  const QFont before = this->font();
  TextField::setFont(font);
  if (before == font) return;
  invalidateCachedIntrinsicSize();
  cachedExpectedTextWidth_.reset();
  maskSignature_.reset();
  setNeedsLayout(true);
  updateGradientMask(false);
}

void CQMaskingLabel::setAlignment(ui::TextAlignment alignment) {
  if (alignment == this->alignment()) return;
  TextField::setAlignment(alignment);
  cachedExpectedTextWidth_.reset();
  maskSignature_.reset();
  updateGradientMask(false);
}

QSizeF CQMaskingLabel::intrinsicContentSize() const {
  if (cachedIntrinsicSizeValid_) return cachedIntrinsicSize_;
  const QSizeF fitting = cellSizeForBounds({});
  double width = 0;
  if (!stringValue().isEmpty()) {
    width = fitting.width();
    const double textWidth = attributed::widthOfString(stringValue(), font()) + 4;
    if (textWidth > 0) width = textWidth;
    if (width > 0) width = std::round(width) + 1;
  }
  cachedIntrinsicSize_ = QSizeF(width, fitting.height());
  cachedIntrinsicSizeValid_ = true;
  return cachedIntrinsicSize_;
}

void CQMaskingLabel::layout() {
  TextField::layout();
  updateGradientMask(false);
}

void CQMaskingLabel::viewWillMoveToWindow(ui::Window* newWindow) {
  if (!newWindow) removeGradientMask();
  TextField::viewWillMoveToWindow(newWindow);
}

void CQMaskingLabel::viewDidMoveToWindow() {
  TextField::viewDidMoveToWindow();
  if (window())
    updateGradientMask(false);
  else
    removeGradientMask();
}

void CQMaskingLabel::viewDidChangeBackingProperties() {
  TextField::viewDidChangeBackingProperties();
  maskSignature_.reset();
  updateGradientMask(false);
}

GradientLayer* CQMaskingLabel::gradientMask() const {
  return layer() ? dynamic_cast<GradientLayer*>(layer()->mask()) : nullptr;
}

void CQMaskingLabel::removeGradientMask() {
  Layer* own = layer();
  if (!own || !own->mask()) return;
  // The label's own gradient is already kept in cachedGradientMaskLayer_ for reuse.
  own->setMask(nullptr);
}

ui::TextAlignment CQMaskingLabel::effectiveAlignment() const {
  if (alignment() != ui::TextAlignment::natural) return alignment();
  return userInterfaceLayoutDirection() == UserInterfaceLayoutDirection::rightToLeft
             ? ui::TextAlignment::right
             : ui::TextAlignment::left;
}

bool CQMaskingLabel::textEndIsOnLeft(bool textOverflows) {
  const bool rightToLeftInterface =
      userInterfaceLayoutDirection() == UserInterfaceLayoutDirection::rightToLeft;
  if (alignment() != ui::TextAlignment::natural) return alignment() == ui::TextAlignment::right;
  if (textOverflows) {
    if (!cachedTextDirection_) cachedTextDirection_ = firstParagraphWritingDirection(stringValue());
    if (*cachedTextDirection_ != ui::WritingDirection::natural)
      return *cachedTextDirection_ == ui::WritingDirection::rightToLeft;
  }
  return rightToLeftInterface;
}

double CQMaskingLabel::expectedTextWidth() {
  if (cachedExpectedTextWidth_) return *cachedExpectedTextWidth_;
  const basis::AttributedString text = attributedStringValue();
  double width = 0;
  if (text.length() == 0) {
    const double plain = attributed::widthOfString(stringValue(), font());
    width = plain == 0 ? 0 : plain + 4;
  } else {
    width = std::ceil(attributed::measuredSize(text).width());
    if (width <= 0) width = 0;
  }
  cachedExpectedTextWidth_ = width;
  return width;
}

void CQMaskingLabel::updateGradientMask(bool animated) {
  const QRectF box = bounds();
  const auto noMask = [this] {
    removeGradientMask();
    maskSignature_.reset();
  };
  if (box.isEmpty()) return noMask();
  double fade = fadeLength_ + std::max(0.0, extraFadeLength_);
  if (fade >= 0.4 * box.width()) fade = 0.3 * box.width();
  if (fade <= 0 || alignment() == ui::TextAlignment::center || stringValue().isEmpty())
    return noMask();
  Layer* own = layer();
  if (!own) {
    maskSignature_.reset();
    return;
  }
  const double textWidth = std::round(expectedTextWidth());
  const double available = std::round(box.width() - extraFadeLength_) + 1;
  const bool overflows = textWidth >= available;
  if (!fadeLeadingEdge_ && !overflows) return noMask();

  double scale = 1;
  if (window())
    scale = backingScaleFactor();
  else if (const auto screen = ui::Screen::mainScreen())
    scale = screen->backingScaleFactor();
  const bool endOnLeft = textEndIsOnLeft(overflows);
  const MaskSignature signature{box.topLeft(),        box.size(),       scale,
                                fadeLength_,          extraFadeLength_, fadeLeadingEdge_,
                                effectiveAlignment(), overflows,        endOnLeft};
  if (maskSignature_ && *maskSignature_ == signature && gradientMask()) return;
  maskSignature_ = signature;

  Transaction::begin();
  Transaction::setDisableActions(!animated);
  std::shared_ptr<GradientLayer> gradient;
  // The installed gradient is always the kept one: the label installs no other.
  if (cachedGradientMaskLayer_) {
    gradient = cachedGradientMaskLayer_;
  } else {
    gradient = std::make_shared<GradientLayer>();
    gradient->setShouldRasterize(true);
    gradient->setStartPoint(QPointF(0, 0.5));
    gradient->setEndPoint(QPointF(1, 0.5));
  }
  cachedGradientMaskLayer_ = gradient;
  gradient->removeAllAnimations();
  gradient->setContentsScale(scale);
  const float share = static_cast<float>(fade / box.width());
  gradient->setLocations(std::vector<double>{0.0, share, 1.0f - share, 1.0});
  gradient->setBounds(own->bounds());
  gradient->setPosition(QPointF(box.center().x() + extraFadeLength_, box.center().y()));
  if (own->mask() != gradient.get()) own->setMask(gradient);
  const QColor opaque(Qt::black);
  const QColor clear(Qt::transparent);
  const bool leftClear = endOnLeft ? overflows : fadeLeadingEdge_;
  const bool rightClear = endOnLeft ? fadeLeadingEdge_ : overflows;
  gradient->setColors(
      std::vector<QColor>{leftClear ? clear : opaque, opaque, opaque, rightClear ? clear : opaque});
  Transaction::commit();
}

} // namespace zentact
