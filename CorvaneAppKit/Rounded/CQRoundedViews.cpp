#include "CorvaneAppKit/Rounded/CQRoundedViews.h"

#include <cstdio>
#include <cstdlib>

namespace zentact {

CQRoundedPieProgressView::CQRoundedPieProgressView(const QRectF& frame) : ui::View(frame) {
  setWantsLayer(true);
  progressPieLayer().layoutSublayers(bounds());
}

std::shared_ptr<Layer> CQRoundedPieProgressView::makeBackingLayer() {
  auto layer = std::make_shared<CircularProgressPieLayer>();
  layer->setNeedsDisplayOnBoundsChange(true);
  return layer;
}

CircularProgressPieLayer& CQRoundedPieProgressView::progressPieLayer() const {
  auto* layer = dynamic_cast<CircularProgressPieLayer*>(this->layer());
  if (!layer) {
    std::fputs("CQRoundedPieProgressView: the backing layer is not a progress pie layer\n", stderr);
    std::abort();
  }
  return *layer;
}

void CQRoundedPieProgressView::setFrame(const QRectF& frame) {
  ui::View::setFrame(frame);
  progressPieLayer().layoutSublayers(bounds());
}

} // namespace zentact
