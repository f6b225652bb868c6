#include "CorvaneAppKit/Base/CQNonClippingCustomView.h"

namespace zentact {

std::shared_ptr<Layer> CQNonClippingCustomView::makeBackingLayer() {
  return std::make_shared<NonClippingCALayer>();
}

std::shared_ptr<Layer> CQShapeLayerView::makeBackingLayer() {
  auto layer = std::make_shared<ShapeLayer>();
  layer->setNeedsDisplayOnBoundsChange(true);
  return layer;
}

} // namespace zentact
