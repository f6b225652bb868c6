#include "Fundex/CGSize/SizeHelpers.h"

namespace zentact::geometry {

QSizeF rounded(const QSizeF& size, RoundingRule rule) {
  return QSizeF(rounded(size.width(), rule), rounded(size.height(), rule));
}

QSizeF enlarge(const QSizeF& size, double amount) {
  const auto grow = [amount](double side) {
    return side == kNoIntrinsicMetric ? side : side + amount;
  };
  return QSizeF(grow(size.width()), grow(size.height()));
}

} // namespace zentact::geometry
