#pragma once
// Drawing services the menus, lists and controls share: images of a colour (swatches,
// dots, pills, checkboxes), colour blends for highlights and backgrounds, icon tinting
// through the shared tint cache, the boolean-to-text-colour transformers of bindings, a
// gradient paint, and paths with chosen corners rounded.
//
// Colour images are drawn by a handler whenever a scale is needed, so they stay sharp.
// Coordinates are y up (the bottom is the smaller y). Main thread only.

#include "ui/appearance/Appearance.h"
#include "ui/image/Image.h"

#include <QBrush>
#include <QImage>
#include <QPainterPath>

#include <memory>
#include <optional>
#include <vector>

namespace zentact {

// --- colour images
// A rounded square (corner radius 0.3 × width) or circle (0.5 × width), filled (inset 1)
// or outlined with a 3.5 line (inset 2.5).
std::shared_ptr<ui::Image> swatchOfSize(const ui::Color& color, const QSizeF& size,
                                        bool filled = true, bool circular = true);
// A filled ellipse in the image inset by the inset's width and height.
std::shared_ptr<ui::Image> circleOfSize(const ui::Color& color, const QSizeF& size,
                                        const QSizeF& inset);
std::shared_ptr<ui::Image> pillOfSize(const ui::Color& color, const QSizeF& size,
                                      const QSizeF& inset);
// Checkbox states: -1 mixed (a bar), 0 off (a round outline; centre shape 1 adds a
// chevron), 1 on (a check mark); other states draw nothing. The plain checkbox insets
// its box by 1 when off and 0 otherwise (the inset argument is not used); the rounded
// one by the inset + 1, truncated, in every state.
std::shared_ptr<ui::Image> checkboxOfSize(const ui::Color& color, const QSizeF& size, double inset,
                                          int state, int centerShape);
std::shared_ptr<ui::Image> roundedCheckboxOfSize(const ui::Color& color, const QSizeF& size,
                                                 double inset, int state, int centerShape);
// The checkbox's box rectangle and line width (exposed for the drawing's tests).
struct CheckboxGeometry {
  QRectF box;
  double lineWidth = 1;
};
CheckboxGeometry checkboxGeometry(const QSizeF& size, double boxInset);

// --- colour blends
// Toward opaque white by 0.33 (true) or 0.7 (false).
ui::Color inactiveHighlightColor(const ui::Color& color, bool flag);
// Toward white (black) with alpha 0.9, by the fraction.
ui::Color lightBackgroundColor(const ui::Color& color, double fraction);
ui::Color darkBackgroundColor(const ui::Color& color, double fraction);

// --- icons
// With a colour, the shared tint cache's copy for this image, name and colour (source-in
// when printing, source-atop otherwise); without one, a plain copy.
std::shared_ptr<ui::Image> imageColorized(const ui::Image& image,
                                          const std::optional<ui::Color>& color,
                                          const QString& name, bool forPrinting);

// --- binding transformers: no value gives no colour
std::optional<ui::Color> grayIfYes(std::optional<bool> value);
std::optional<ui::Color> grayIfNo(std::optional<bool> value);
std::optional<ui::Color> grayIfNoBlueIfYes(std::optional<bool> value);

// --- a colour that paints a vertical gradient
// Equal when the gradients' colours are; the pattern is an h × h image of the gradient
// from top to bottom, made again only when the height changes.
class GradientColor {
public:
  explicit GradientColor(std::vector<QColor> colors) : colors_(std::move(colors)) {}
  explicit GradientColor(const QColor& color) : GradientColor(std::vector<QColor>{color}) {}
  const std::vector<QColor>& colors() const { return colors_; }
  void setPatternColorForHeight(double height);
  // The pattern for a rectangle of a view, its phase set so the gradient starts at the
  // rectangle's top (in a y-down painter of the view's bounds height when flipped is
  // false, the rectangle's y is measured up).
  QBrush brushForRect(const QRectF& rect, bool viewIsFlipped, double viewBoundsHeight);
  const QImage& patternImage() const { return patternImage_; }
  const QBrush& patternColor() const { return patternColor_; }
  bool operator==(const GradientColor& other) const { return colors_ == other.colors_; }

private:
  std::vector<QColor> colors_;
  QImage patternImage_;
  QBrush patternColor_;
};

// --- paths (closed; b the bounds, r the radius)
QPainterPath bottomRightRoundedPath(const QRectF& bounds, double radius);
QPainterPath topRightRoundedPath(const QRectF& bounds, double radius);
QPainterPath bottomRoundedPath(const QRectF& bounds, double radius);
// The path with an open last subpath closed (one that ends closed stays as it is);
// none for a path without elements.
std::optional<QPainterPath> quartzPath(const QPainterPath& path);

} // namespace zentact
