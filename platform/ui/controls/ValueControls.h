#pragma once
// Controls that hold a number within limits: slider, stepper and progress indicator.
// Values are kept within minValue … maxValue; a slider with tick marks that allows only
// their values snaps to the nearest one.
//
// Threads: main thread only.

#include "ui/controls/Control.h"

#include <QImage>

namespace ui {

// The limits of a number control whose limits are plain settings.
class ValueLimits {
public:
  double minValue() const { return min_; }
  void setMinValue(double value) { min_ = value; }
  double maxValue() const { return max_; }
  void setMaxValue(double value) { max_ = value; }

protected:
  ValueLimits(double min, double max) : min_(min), max_(max) {}
  double min_, max_;
};

class Slider : public Control {
public:
  using Control::Control;
  QString className() const override { return QStringLiteral("NSSlider"); }
  double minValue() const { return min_; }
  void setMinValue(double value);
  double maxValue() const { return max_; }
  void setMaxValue(double value);
  double doubleValue() const { return value_; }
  void setDoubleValue(double value);
  int numberOfTickMarks() const { return ticks_; }
  void setNumberOfTickMarks(int count);
  bool allowsTickMarkValuesOnly() const { return ticksOnly_; }
  void setAllowsTickMarkValuesOnly(bool only);
  // The value at a point along the track (own coordinates); the click sets it and
  // sends the action.
  double valueAtPoint(const QPointF& point) const;
  void mouseDown(const Event& event) override;
  void draw(const QRectF& dirtyRect) override;
  QSizeF cellSizeForBounds(const QRectF& bounds) const override;

private:
  double min_ = 0, max_ = 1, value_ = 0;
  int ticks_ = 0;
  bool ticksOnly_ = false;
};

class Stepper : public Control, public ValueLimits {
public:
  explicit Stepper(const QRectF& frame = QRectF()) : Control(frame), ValueLimits(0, 59) {}
  QString className() const override { return QStringLiteral("NSStepper"); }
  double increment() const { return increment_; }
  void setIncrement(double increment) { increment_ = increment; }
  bool valueWraps() const { return wraps_; }
  void setValueWraps(bool wraps) { wraps_ = wraps; }
  double doubleValue() const { return value_; }
  void setDoubleValue(double value);
  // One step up or down, wrapping past a limit when valueWraps, and the action.
  void stepBy(int direction);
  // The upper half steps up, the lower half down.
  void mouseDown(const Event& event) override;
  QSizeF cellSizeForBounds(const QRectF& bounds) const override;

private:
  double value_ = 0, increment_ = 1;
  bool wraps_ = false;
};

class ProgressIndicator : public View, public ValueLimits {
public:
  enum class Style { bar, spinning };
  explicit ProgressIndicator(const QRectF& frame = QRectF()) : View(frame), ValueLimits(0, 100) {}
  QString className() const override { return QStringLiteral("NSProgressIndicator"); }
  Style style() const { return style_; }
  void setStyle(Style style);
  bool isIndeterminate() const { return indeterminate_; }
  void setIndeterminate(bool indeterminate);
  double doubleValue() const { return value_; }
  void setDoubleValue(double value);
  void incrementBy(double delta) { setDoubleValue(value_ + delta); }
  bool isAnimating() const { return animating_; }
  void startAnimation() { animating_ = true; }
  void stopAnimation() { animating_ = false; }
  // Hidden while not animating, when set (a spinner's usual setting).
  bool isDisplayedWhenStopped() const { return displayedWhenStopped_; }
  void setDisplayedWhenStopped(bool displayed) { displayedWhenStopped_ = displayed; }
  // The share of the bar that is full (0 … 1; 0 when indeterminate).
  double fraction() const;
  void draw(const QRectF& dirtyRect) override;

private:
  Style style_ = Style::bar;
  bool indeterminate_ = true;
  bool animating_ = false;
  bool displayedWhenStopped_ = true;
  double value_ = 0;
};

} // namespace ui

namespace ui {

// Segments side by side; a click selects by the tracking mode: one at a time, any
// number (toggling), or momentarily (selected only while the action runs).
class SegmentedControl : public Control {
public:
  enum class TrackingMode { selectOne, selectAny, momentary };
  using Control::Control;
  QString className() const override { return QStringLiteral("NSSegmentedControl"); }
  int segmentCount() const { return static_cast<int>(segments_.size()); }
  void setSegmentCount(int count);
  QString labelForSegment(int segment) const;
  void setLabel(const QString& label, int segment);
  // 0 sizes the segment to its label.
  double widthForSegment(int segment) const;
  void setWidth(double width, int segment);
  TrackingMode trackingMode() const { return mode_; }
  void setTrackingMode(TrackingMode mode) { mode_ = mode; }
  // The last segment selected; -1 with none.
  int selectedSegment() const { return selected_; }
  void setSelectedSegment(int segment);
  bool isSelectedForSegment(int segment) const;
  void setSelected(bool selected, int segment);
  // The segment under an x of the control's coordinates; -1 outside.
  int segmentAtX(double x) const;
  void mouseDown(const Event& event) override;
  QSizeF cellSizeForBounds(const QRectF& bounds) const override;

private:
  struct Segment {
    QString label;
    double width = 0;
    bool selected = false;
  };
  double effectiveWidth(int segment) const;
  std::vector<Segment> segments_;
  TrackingMode mode_ = TrackingMode::selectOne;
  int selected_ = -1;
};

} // namespace ui

namespace ui {

// A row of marks filled up to the value (a rating or a capacity).
class LevelIndicator : public Control, public ValueLimits {
public:
  explicit LevelIndicator(const QRectF& frame = QRectF()) : Control(frame), ValueLimits(0, 5) {}
  QString className() const override { return QStringLiteral("NSLevelIndicator"); }
  double doubleValue() const { return value_; }
  void setDoubleValue(double value);
  double warningValue() const { return warning_; }
  void setWarningValue(double value) { warning_ = value; }
  double criticalValue() const { return critical_; }
  void setCriticalValue(double value) { critical_ = value; }
  // The fill colour the value calls for: normal, warning or critical.
  enum class Level { normal, warning, critical };
  Level level() const;
  void draw(const QRectF& dirtyRect) override;

private:
  double value_ = 0;
  double warning_ = 1e300, critical_ = 1e300;
};

// An image scaled down (proportionally) into the bounds, centred.
class ImageView : public Control {
public:
  using Control::Control;
  QString className() const override { return QStringLiteral("NSImageView"); }
  QImage image() const { return image_; }
  void setImage(const QImage& image);
  // Where the image is drawn within the bounds.
  QRectF imageRect() const;
  QSizeF intrinsicContentSize() const override;
  void draw(const QRectF& dirtyRect) override;

private:
  QImage image_;
};

} // namespace ui
