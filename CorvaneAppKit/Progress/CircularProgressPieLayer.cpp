#include "CorvaneAppKit/Progress/CircularProgressPieLayer.h"

#include "CorvaneAppKit/Tracking/KitTimer.h"

#include "Fundex/CATransaction/Transaction.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zentact {

namespace {
constexpr double kRingWidth = 2;
constexpr double kStep = 1.0 / 60;
// The system blue of the light appearance.
const QColor kSystemBlue(0, 122, 255);
} // namespace

CircularProgressPieLayer::CircularProgressPieLayer()
    : progressColor_(kSystemBlue), borderLayer_(std::make_shared<Layer>()) {
  borderLayer_->setBorderWidth(kRingWidth);
  borderLayer_->setBorderColor(progressColor_);
  addSublayer(borderLayer_);
}

CircularProgressPieLayer::~CircularProgressPieLayer() = default;

bool CircularProgressPieLayer::isAnimating() const {
  return timer_ && timer_->isValid();
}

void CircularProgressPieLayer::stopAnimation() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void CircularProgressPieLayer::setProgress(double percent, bool animated) {
  if (percent == progress_) return;
  progress_ = percent;
  stopAnimation();
  if (animated && percent >= 0) {
    timer_ = KitTimer::scheduled(kStep, true, [this] { step(); });
    return;
  }
  drawnProgress_ = percent;
  setNeedsDisplay();
}

void CircularProgressPieLayer::step() {
  const double remaining = progress_ - drawnProgress_;
  if (std::abs(remaining) < 0.01) {
    drawnProgress_ = progress_;
    stopAnimation();
  } else {
    drawnProgress_ += remaining / 10;
  }
  setNeedsDisplay();
}

void CircularProgressPieLayer::setProgressColor(const QColor& color) {
  progressColor_ = color;
  // The ring follows at once, never through an implicit animation.
  Transaction::disableAnimations([&] { borderLayer_->setBorderColor(color); });
  setNeedsDisplay();
}

void CircularProgressPieLayer::setInset(double inset) {
  inset_ = inset;
  setNeedsDisplay();
}

void CircularProgressPieLayer::layoutSublayers(const QRectF& b) {
  Transaction::disableAnimations([&] {
    borderLayer_->setFrame(b);
    borderLayer_->setCornerRadius(b.width() / 2);
  });
}

void CircularProgressPieLayer::drawInContext(QPainter& painter) {
  const QRectF r = bounds().adjusted(inset_, inset_, -inset_, -inset_);
  if (r.width() <= 0 || r.height() <= 0 || drawnProgress_ <= 0) return;
  const double sweep = std::min(drawnProgress_, 100.0) / 100 * 360;
  QPainterPath pie;
  pie.moveTo(r.center());
  // Clockwise from twelve o'clock, as the pie fills on screen.
  pie.arcTo(r, 90, -sweep);
  pie.closeSubpath();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(pie, progressColor_);
  painter.restore();
}

} // namespace zentact
