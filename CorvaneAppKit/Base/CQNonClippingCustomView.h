#pragma once
// Base views that differ only in their backing layer: one whose layer never clips, so
// shadows and sublayers outside the bounds stay visible, and one backed by a shape
// layer, drawn by configuring the layer. Both turn layer backing on in constructView().
// Main thread only.

#include "CorvaneAppKit/Base/CQBaseCustomView.h"

#include "Fundex/CALayer/SpecialLayers.h"

namespace zentact {

// A layer whose masksToBounds always reads false; setting it does nothing.
class NonClippingCALayer : public Layer {
public:
  bool masksToBounds() const override { return false; }
  void setMasksToBounds(bool) override {}
};

class CQNonClippingCustomView : public CQBaseCustomView {
public:
  using CQBaseCustomView::CQBaseCustomView;
  QString className() const override { return QStringLiteral("CQNonClippingCustomView"); }
  std::shared_ptr<Layer> makeBackingLayer() override;
  void constructView() override { setWantsLayer(true); }
};

// Made in code only.
class CQShapeLayerView : public CQBaseCustomView {
public:
  explicit CQShapeLayerView(const QRectF& frame = QRectF()) : CQBaseCustomView(frame) {}
  QString className() const override { return QStringLiteral("CQShapeLayerView"); }
  // The backing layer; none until the view is layer-backed.
  ShapeLayer* shapeLayer() const { return dynamic_cast<ShapeLayer*>(layer()); }
  std::shared_ptr<Layer> makeBackingLayer() override;
  void constructView() override { setWantsLayer(true); }
};

} // namespace zentact
