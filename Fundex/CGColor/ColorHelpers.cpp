#include "Fundex/CGColor/ColorHelpers.h"

namespace zentact::geometry {

double luminanceValue(const QColor& color) {
  switch (color.spec()) {
    case QColor::Rgb:
    case QColor::Hsv:
    case QColor::Hsl:
    case QColor::ExtendedRgb: {
      const QColor rgb = color.toRgb();
      return (rgb.redF() * 0.299 + rgb.greenF() * 0.587) + rgb.blueF() * 0.114;
    }
    case QColor::Cmyk:
    case QColor::Invalid:
      return 0;
  }
  return 0;
}

bool isLight(const QColor& color) {
  return luminanceValue(color) >= 0.85;
}

} // namespace zentact::geometry
