#pragma once
// The layer of a progress pie inside a ring: `progress` (percent, 0 to 100) is filled as
// a pie in `progressColor`, `inset` points in from the bounds, inside a 2-point ring
// (borderLayer) of the same colour. An animated change walks the drawn pie towards the
// new value a tenth of the remaining distance per 1/60-second step on the main queue's
// timers (so the test clock drives it), snapping when less than 0.01 away.
//
// Main thread only.

#include "Fundex/CALayer/Layer.h"

#include <QColor>

#include <memory>

namespace zentact {

class KitTimer;

class CircularProgressPieLayer : public Layer {
public:
  CircularProgressPieLayer();
  ~CircularProgressPieLayer() override;
  QString className() const override { return QStringLiteral("CircularProgressPieLayer"); }

  double progress() const { return progress_; }
  // The value the pie shows now (behind progress() while an animation runs).
  double drawnProgress() const { return drawnProgress_; }
  void setProgress(double percent, bool animated);
  bool isAnimating() const;

  QColor progressColor() const { return progressColor_; }
  void setProgressColor(const QColor& color);
  double inset() const { return inset_; }
  void setInset(double inset);

  Layer& borderLayer() const { return *borderLayer_; }
  // Lays the ring out over the rectangle (the layer's bounds as its view has them); the
  // owning view calls it whenever its size changes.
  void layoutSublayers(const QRectF& bounds);

  bool drawsContent() const override { return true; }
  void drawInContext(QPainter& painter) override;

private:
  void stopAnimation();
  void step();

  double progress_ = 0;
  double drawnProgress_ = 0;
  QColor progressColor_;
  double inset_ = 0;
  std::shared_ptr<Layer> borderLayer_;
  std::unique_ptr<KitTimer> timer_;
};

} // namespace zentact
