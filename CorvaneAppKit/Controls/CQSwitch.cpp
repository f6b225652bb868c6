#include "CorvaneAppKit/Controls/CQSwitch.h"

#include "Fundex/CALayer/Animation.h"
#include "Fundex/CATransaction/Transaction.h"
#include "ui/events/Event.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include <QPainter>

#include <cmath>

namespace zentact {
namespace {

constexpr double kGoldenRatio = 1.61803398875;
constexpr double kPressedKnobDivisor = 1.38;
constexpr double kAnimationDuration = 0.4;
constexpr double kDragThreshold = 3;

const QColor& defaultTintColor() {
  static const QColor color = QColor::fromRgbF(0.27f, 0.86f, 0.36f, 1);
  return color;
}

const QColor& knobColor() {
  static const QColor color = QColor::fromRgbF(1, 1, 1, 1);
  return color;
}

} // namespace

CQSwitch::CQSwitch(const QRectF& frame)
    : Control(frame),
      tintColor_(defaultTintColor()),
      offBorderColor_(Qt::transparent),
      offColor_(QColor::fromRgbF(0, 0, 0, 0.3f)) {
  Control::setEnabled(true);
  buildLayers();
}

void CQSwitch::buildLayers() {
  rootLayer_ = std::make_shared<Layer>();
  setLayer(rootLayer_);
  setWantsLayer(true);
  backgroundLayer_ = std::make_shared<Layer>();
  backgroundLayer_->setBounds(rootLayer_->bounds());
  backgroundLayer_->setAnchorPoint(QPointF(0, 0));
  backgroundLayer_->setBorderWidth(0);
  rootLayer_->addSublayer(backgroundLayer_);
  knobLayer_ = std::make_shared<Layer>();
  knobLayer_->setFrame(knobFrame());
  knobLayer_->setBackgroundColor(knobColor());
  rootLayer_->addSublayer(knobLayer_);
  knobInsideLayer_ = std::make_shared<Layer>();
  knobInsideLayer_->setFrame(knobLayer_->bounds());
  knobInsideLayer_->setBackgroundColor(QColor(Qt::white));
  knobLayer_->addSublayer(knobInsideLayer_);
  layoutStatically();
  updateAnimated();
}

QRectF CQSwitch::trackFrame(bool anyNonZeroSize) const {
  const QRectF r = rootLayer_->bounds();
  const bool ownWidth = anyNonZeroSize ? shapeWidth_ != 0 : shapeWidth_ > 0;
  const bool ownHeight = anyNonZeroSize ? shapeHeight_ != 0 : shapeHeight_ > 0;
  const double x = ownWidth ? (r.width() - shapeWidth_) / 2 : r.x();
  const double width = ownWidth ? shapeWidth_ : r.width();
  const double y = ownHeight ? (r.height() - shapeHeight_) / 2 : r.y();
  const double height = ownHeight ? shapeHeight_ : r.height();
  return QRectF(x, y, width, height);
}

QRectF CQSwitch::knobFrame() const {
  const QRectF track = backgroundLayer_ ? backgroundLayer_->bounds() : QRectF();
  const QRectF r = rootLayer_->bounds();
  const double w = knobBorderLineWidth_;
  const double knobWidth =
      active_ ? track.width() / kPressedKnobDivisor : (track.width() - 2 * w) / kGoldenRatio;
  const double x = displayedOn() ? track.width() - knobWidth - w : w;
  const double xOffset = shapeWidth_ != 0 ? (r.width() - shapeWidth_) / 2 : 0;
  const double yOffset = shapeHeight_ != 0 ? (r.height() - shapeHeight_) / 2 : 0;
  return QRectF(x + xOffset, yOffset + w, knobWidth, track.height() - 2 * w);
}

void CQSwitch::drawFocusRingMask() {
  if (QPainter* painter = ui::currentPainter()) {
    const QRectF b = bounds();
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    painter->drawRoundedRect(b, b.height() / 2, b.height() / 2);
    painter->restore();
  }
  layoutStatically();
}

void CQSwitch::layoutStatically() {
  if (!backgroundLayer_) return;
  backgroundLayer_->setFrame(trackFrame(true));
  Transaction::disableAnimations([&] {
    knobLayer_->setFrame(knobFrame());
    knobInsideLayer_->setFrame(knobLayer_->bounds());
    backgroundLayer_->setCornerRadius(backgroundLayer_->frame().height() / 2);
    knobLayer_->setCornerRadius(knobLayer_->frame().height() / 2);
    knobInsideLayer_->setCornerRadius(knobLayer_->frame().height() / 2);
  });
}

void CQSwitch::updateAnimated() {
  if (!backgroundLayer_) return;
  backgroundLayer_->setFrame(trackFrame(false));
  Transaction::begin();
  Transaction::setAnimationDuration(kAnimationDuration);
  if (displayedOn()) {
    backgroundLayer_->setBorderColor(QColor(Qt::transparent));
    backgroundLayer_->setBackgroundColor(tintColor_);
  } else {
    backgroundLayer_->setBorderColor(offBorderColor_);
    backgroundLayer_->setBackgroundColor(offColor_);
  }
  rootLayer_->setOpacity(isEnabled() ? 1 : 0.5);
  // Overshoots a little and settles; a drag follows the pointer with the plain curve.
  if (!dragged_) Transaction::setAnimationTimingFunction(TimingFunction(0.25, 1.5, 0.5, 1.0));
  knobLayer_->setFrame(knobFrame());
  knobInsideLayer_->setFrame(knobLayer_->bounds());
  Transaction::commit();
}

void CQSwitch::setOn(bool on) {
  if (on == on_) return;
  on_ = on;
  updateAnimated();
}

void CQSwitch::setTintColor(std::optional<QColor> color) {
  tintColor_ = std::move(color);
  updateAnimated();
}

void CQSwitch::setOffBorderColor(const QColor& color) {
  offBorderColor_ = color;
  updateAnimated();
}

void CQSwitch::setOffColor(const QColor& color) {
  offColor_ = color;
  updateAnimated();
}

void CQSwitch::setShapeWidth(int width) {
  if (width == shapeWidth_) return;
  shapeWidth_ = width;
  updateAnimated();
}

void CQSwitch::setShapeHeight(int height) {
  if (height == shapeHeight_) return;
  shapeHeight_ = height;
  updateAnimated();
}

void CQSwitch::setKnobBorderLineWidth(double width) {
  // A width that is not a number always counts as a change.
  if (width == knobBorderLineWidth_) return;
  knobBorderLineWidth_ = width;
  updateAnimated();
}

void CQSwitch::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  updateAnimated();
}

void CQSwitch::setFrame(const QRectF& frame) {
  Control::setFrame(frame);
  layoutStatically();
}

void CQSwitch::setFrameSize(const QSizeF& size) {
  Control::setFrameSize(size);
  layoutStatically();
}

void CQSwitch::setBounds(const QRectF& bounds) {
  Control::setBounds(bounds);
  layoutStatically();
}

void CQSwitch::resetDrag() {
  dragged_ = false;
  draggingTowardsOn_ = false;
  dragBeganOnKnob_ = false;
  dragStartPoint_.reset();
}

void CQSwitch::changeByUser(bool on) {
  on_ = on;
  updateAnimated();
  if (target() && !action().isEmpty()) sendAction();
}

void CQSwitch::mouseDown(const ui::Event& event) {
  if (!isEnabled()) return;
  resetDrag();
  const QPointF point = convertPointFrom(event.locationInWindow, nullptr);
  dragStartPoint_ = point;
  dragBeganOnKnob_ = knobLayer_->frame().contains(point);
  active_ = true;
  updateAnimated();
}

void CQSwitch::mouseDragged(const ui::Event& event) {
  if (!isEnabled() || !active_ || !dragBeganOnKnob_ || !dragStartPoint_) return;
  const QPointF point = convertPointFrom(event.locationInWindow, nullptr);
  const QPointF moved = point - *dragStartPoint_;
  if (std::hypot(moved.x(), moved.y()) < kDragThreshold) return;
  dragged_ = true;
  draggingTowardsOn_ = point.x() >= bounds().width() / 2;
  updateAnimated();
}

void CQSwitch::mouseUp(const ui::Event&) {
  active_ = false;
  if (isEnabled()) {
    const bool newState = dragged_ ? draggingTowardsOn_ : !on_;
    if (newState != on_) changeByUser(newState);
  }
  resetDrag();
  updateAnimated();
}

void CQSwitch::moveLeft(const ui::ActionSender&) {
  if (on_) changeByUser(false);
}

void CQSwitch::moveRight(const ui::ActionSender&) {
  if (!on_) changeByUser(true);
}

bool CQSwitch::performKeyEquivalent(const ui::Event& event) {
  if (!window() || window()->firstResponder() != this || event.keyCode != ui::Event::kKeySpace)
    return false;
  changeByUser(!on_);
  return true;
}

const ui::ActionTable& CQSwitch::actionTable() const {
  static const ui::ActionTable table(
      &Control::actionTable(), {{QStringLiteral("moveLeft:"), ui::action(&CQSwitch::moveLeft)},
                                {QStringLiteral("moveRight:"), ui::action(&CQSwitch::moveRight)}});
  return table;
}

} // namespace zentact
