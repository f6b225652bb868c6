#include "ui/controls/ValueControls.h"

#include "ui/events/Event.h"
#include "ui/view/ViewHost.h"

#include <QApplication>
#include <QFontMetricsF>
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

namespace ui {

namespace {
constexpr double kSegmentPadding = 16;
} // namespace

void SegmentedControl::setSegmentCount(int count) {
  segments_.resize(static_cast<size_t>(std::max(0, count)));
  if (selected_ >= segmentCount()) selected_ = -1;
  invalidateIntrinsicContentSize();
}

QString SegmentedControl::labelForSegment(int segment) const {
  return segment >= 0 && segment < segmentCount() ? segments_[static_cast<size_t>(segment)].label
                                                  : QString();
}

void SegmentedControl::setLabel(const QString& label, int segment) {
  if (segment < 0 || segment >= segmentCount()) return;
  segments_[static_cast<size_t>(segment)].label = label;
  invalidateIntrinsicContentSize();
}

double SegmentedControl::widthForSegment(int segment) const {
  return segment >= 0 && segment < segmentCount() ? segments_[static_cast<size_t>(segment)].width
                                                  : 0;
}

void SegmentedControl::setWidth(double width, int segment) {
  if (segment < 0 || segment >= segmentCount()) return;
  segments_[static_cast<size_t>(segment)].width = std::max(0.0, width);
  invalidateIntrinsicContentSize();
}

double SegmentedControl::effectiveWidth(int segment) const {
  const Segment& s = segments_[static_cast<size_t>(segment)];
  if (s.width > 0) return s.width;
  return std::ceil(QFontMetricsF(font()).horizontalAdvance(s.label) + kSegmentPadding);
}

void SegmentedControl::setSelectedSegment(int segment) {
  for (int i = 0; i < segmentCount(); ++i)
    if (mode_ != TrackingMode::selectAny || i == segment)
      segments_[static_cast<size_t>(i)].selected = i == segment;
  selected_ = segment >= 0 && segment < segmentCount() ? segment : -1;
  setNeedsDisplay();
}

bool SegmentedControl::isSelectedForSegment(int segment) const {
  return segment >= 0 && segment < segmentCount() &&
         segments_[static_cast<size_t>(segment)].selected;
}

void SegmentedControl::setSelected(bool selected, int segment) {
  if (segment < 0 || segment >= segmentCount()) return;
  if (selected && mode_ != TrackingMode::selectAny) return setSelectedSegment(segment);
  segments_[static_cast<size_t>(segment)].selected = selected;
  if (selected)
    selected_ = segment;
  else if (selected_ == segment)
    selected_ = -1;
  setNeedsDisplay();
}

int SegmentedControl::segmentAtX(double x) const {
  double left = 0;
  for (int i = 0; i < segmentCount(); ++i) {
    const double width = effectiveWidth(i);
    if (x >= left && x < left + width) return i;
    left += width;
  }
  return -1;
}

void SegmentedControl::mouseDown(const Event& event) {
  if (!isEnabled()) return;
  const int segment = segmentAtX(convertPointFrom(event.locationInWindow, nullptr).x());
  if (segment < 0) return;
  switch (mode_) {
    case TrackingMode::selectOne:
      setSelectedSegment(segment);
      break;
    case TrackingMode::selectAny:
      setSelected(!isSelectedForSegment(segment), segment);
      break;
    case TrackingMode::momentary:
      setSelectedSegment(segment);
      sendAction();
      setSelected(false, segment);
      selected_ = segment;
      return;
  }
  sendAction();
}

QSizeF SegmentedControl::cellSizeForBounds(const QRectF& bounds) const {
  double width = 0;
  for (int i = 0; i < segmentCount(); ++i) width += effectiveWidth(i);
  return {width, Control::cellSizeForBounds(bounds).height()};
}

} // namespace ui

namespace ui {

void LevelIndicator::setDoubleValue(double value) {
  value_ = std::clamp(value, min_, max_);
  setNeedsDisplay();
}

LevelIndicator::Level LevelIndicator::level() const {
  if (value_ >= critical_) return Level::critical;
  if (value_ >= warning_) return Level::warning;
  return Level::normal;
}

void LevelIndicator::draw(const QRectF& dirtyRect) {
  (void)dirtyRect;
  QPainter* painter = currentPainter();
  if (!painter || max_ <= min_) return;
  const QColor fill = level() == Level::critical  ? QColor(Qt::red)
                      : level() == Level::warning ? QColor(255, 190, 0)
                                                  : QColor(40, 180, 60);
  QRectF filled = bounds();
  filled.setWidth(bounds().width() * (value_ - min_) / (max_ - min_));
  painter->fillRect(bounds(), QApplication::palette().base());
  painter->fillRect(filled, fill);
}

void ImageView::setImage(const QImage& image) {
  image_ = image;
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

QRectF ImageView::imageRect() const {
  if (image_.isNull()) return {};
  QSizeF size = image_.size();
  if (size.width() > bounds().width() || size.height() > bounds().height())
    size.scale(bounds().size(), Qt::KeepAspectRatio);
  QRectF rect(QPointF(), size);
  rect.moveCenter(bounds().center());
  return rect;
}

QSizeF ImageView::intrinsicContentSize() const {
  if (image_.isNull()) return {kNoIntrinsicMetric, kNoIntrinsicMetric};
  return image_.size();
}

void ImageView::draw(const QRectF& dirtyRect) {
  (void)dirtyRect;
  if (QPainter* painter = currentPainter(); painter && !image_.isNull())
    painter->drawImage(imageRect(), image_);
}

} // namespace ui
