#pragma once
// How light a colour looks. Pure; any thread.

#include <QColor>

namespace zentact::geometry {

// (red × 0.299 + green × 0.587) + blue × 0.114 for colours of the RGB family (RGB, HSV,
// HSL, extended RGB, read as RGB); 0 for CMYK colours and invalid colours.
double luminanceValue(const QColor& color);
// Luminance at least 0.85.
bool isLight(const QColor& color);

} // namespace zentact::geometry
