#include "ui/controls/ValueControls.h"

#include "ui/events/Event.h"
#include "ui/view/ViewHost.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
constexpr double kSliderHeight = 21;
constexpr double kStepperWidth = 15;
constexpr double kStepperHeight = 22;
} // namespace

// --- Slider

void Slider::setMinValue(double value) {
  min_ = value;
  setDoubleValue(value_);
}

void Slider::setMaxValue(double value) {
  max_ = value;
  setDoubleValue(value_);
}

void Slider::setDoubleValue(double value) {
  value = std::clamp(value, std::min(min_, max_), std::max(min_, max_));
  if (ticksOnly_ && ticks_ > 1) {
    const double step = (max_ - min_) / (ticks_ - 1);
    value = min_ + std::round((value - min_) / step) * step;
  }
  if (value == value_) return;
  value_ = value;
  setNeedsDisplay();
}

void Slider::setNumberOfTickMarks(int count) {
  ticks_ = std::max(0, count);
  setDoubleValue(value_);
}

void Slider::setAllowsTickMarkValuesOnly(bool only) {
  ticksOnly_ = only;
  setDoubleValue(value_);
}

double Slider::valueAtPoint(const QPointF& point) const {
  const double width = bounds().width();
  const double share = width > 0 ? std::clamp((point.x() - bounds().left()) / width, 0.0, 1.0) : 0;
  return min_ + share * (max_ - min_);
}

void Slider::mouseDown(const Event& event) {
  if (!isEnabled()) return;
  setDoubleValue(valueAtPoint(convertPointFrom(event.locationInWindow, nullptr)));
  sendAction();
}

QSizeF Slider::cellSizeForBounds(const QRectF& bounds) const {
  return {bounds.width(), kSliderHeight};
}

void Slider::draw(const QRectF& dirtyRect) {
  (void)dirtyRect;
  QPainter* painter = currentPainter();
  if (!painter) return;
  QStyleOptionSlider option;
  option.rect = bounds().toRect();
  option.orientation = Qt::Horizontal;
  option.minimum = 0;
  option.maximum = 1000;
  option.sliderPosition = option.sliderValue =
      max_ == min_ ? 0 : static_cast<int>(std::lround((value_ - min_) / (max_ - min_) * 1000));
  option.tickPosition = ticks_ > 0 ? QSlider::TicksBelow : QSlider::NoTicks;
  option.state = isEnabled() ? QStyle::State_Enabled : QStyle::State_None;
  QApplication::style()->drawComplexControl(QStyle::CC_Slider, &option, painter);
}

// --- Stepper

void Stepper::setDoubleValue(double value) {
  value_ = std::clamp(value, min_, max_);
}

void Stepper::stepBy(int direction) {
  if (!isEnabled()) return;
  double next = value_ + direction * increment_;
  if (next > max_) next = wraps_ ? min_ : max_;
  if (next < min_) next = wraps_ ? max_ : min_;
  value_ = next;
  sendAction();
}

void Stepper::mouseDown(const Event& event) {
  const QPointF point = convertPointFrom(event.locationInWindow, nullptr);
  const bool upper =
      isFlipped() ? point.y() < bounds().center().y() : point.y() >= bounds().center().y();
  stepBy(upper ? 1 : -1);
}

QSizeF Stepper::cellSizeForBounds(const QRectF& bounds) const {
  (void)bounds;
  return {kStepperWidth, kStepperHeight};
}

// --- ProgressIndicator

void ProgressIndicator::setStyle(Style style) {
  style_ = style;
  setNeedsDisplay();
}

void ProgressIndicator::setIndeterminate(bool indeterminate) {
  indeterminate_ = indeterminate;
  setNeedsDisplay();
}

void ProgressIndicator::setDoubleValue(double value) {
  value_ = std::clamp(value, min_, max_);
  setNeedsDisplay();
}

double ProgressIndicator::fraction() const {
  if (indeterminate_ || max_ <= min_) return 0;
  return (value_ - min_) / (max_ - min_);
}

void ProgressIndicator::draw(const QRectF& dirtyRect) {
  (void)dirtyRect;
  QPainter* painter = currentPainter();
  if (!painter || (!animating_ && !displayedWhenStopped_)) return;
  QStyleOptionProgressBar option;
  option.rect = bounds().toRect();
  option.minimum = 0;
  option.maximum = indeterminate_ || style_ == Style::spinning ? 0 : 1000;
  option.progress = static_cast<int>(std::lround(fraction() * 1000));
  option.state = QStyle::State_Enabled | QStyle::State_Horizontal;
  QApplication::style()->drawControl(QStyle::CE_ProgressBar, &option, painter);
}

} // namespace ui
