#include "CorvaneAppKit/Rounded/CQRoundedViewLayer.h"

#include "ui/view/View.h"

#include <cstdio>
#include <cstdlib>

namespace zentact {

void CQRoundedViewLayer::setContinuousCornerRadius(double radius) {
  continuousCornerRadius_ = radius;
  setCornerRadius(radius);
  setCornerCurve(CornerCurve::continuous);
  setMasksToBounds(true);
}

void CQRoundedViewLayer::setNormalCornerRadius(double radius) {
  normalCornerRadius_ = radius;
  setCornerRadius(radius);
  setMasksToBounds(true);
}

void CQRoundedViewLayer::setRoundedCorners(unsigned corners) {
  roundedCorners_ = corners;
  setMaskedCorners(corners);
  setMasksToBounds(true);
}

CQRoundedViewLayer& CQRoundedViewProtocol::roundedLayer() const {
  auto* layer = dynamic_cast<CQRoundedViewLayer*>(roundedView().layer());
  if (!layer) {
    std::fprintf(stderr, "%s: the backing layer is not a CQRoundedViewLayer\n",
                 roundedView().className().toUtf8().constData());
    std::abort();
  }
  return *layer;
}

void CQRoundedViewProtocol::setAllCornersRounded(bool) {
  setRoundedCorners(kAllCorners);
}

void CQRoundedViewProtocol::setTopCornersRounded(bool) {
  setRoundedCorners(kMinXMaxYCorner | kMaxXMaxYCorner);
}

void CQRoundedViewProtocol::setBottomCornersRounded(bool) {
  setRoundedCorners(kMinXMinYCorner | kMaxXMinYCorner);
}

void CQRoundedViewProtocol::removeTopCornersRounded(bool) {
  setRoundedCorners(roundedCorners() & ~unsigned(kMinXMaxYCorner | kMaxXMaxYCorner));
}

void CQRoundedViewProtocol::removeBottomCornersRounded(bool) {
  setRoundedCorners(roundedCorners() & ~unsigned(kMinXMinYCorner | kMaxXMinYCorner));
}

} // namespace zentact
