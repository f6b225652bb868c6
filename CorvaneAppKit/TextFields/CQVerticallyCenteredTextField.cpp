#include "CorvaneAppKit/TextFields/CQVerticallyCenteredTextField.h"

#include "CorvaneAppKit/TextFields/CQTextField+Internal.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "Fundex/AttributedStrings/TextMeasurement.h"
#include "ui/appearance/Appearance.h"
#include "ui/view/ViewHost.h"

#include <QPainter>

#include <cmath>

namespace zentact {

namespace {

// The smallest rectangle of whole points that holds the rectangle.
QRectF integral(const QRectF& r) {
  const double left = std::floor(r.left()), top = std::floor(r.top());
  return QRectF(left, top, std::ceil(r.right()) - left, std::ceil(r.bottom()) - top);
}

} // namespace

QRectF CQVerticallyCenteredTextFieldCell::titleRectForBounds(const QRectF& bounds) const {
  QRectF rect = TextFieldCell::titleRectForBounds(bounds);
  const double textHeight = attributed::measuredSize(attributedStringValue()).height();
  rect.moveTop(bounds.y() + (bounds.height() - textHeight) * 0.5);
  return integral(rect);
}

void CQVerticallyCenteredTextFieldCell::drawInteriorWithFrame(const QRectF& frame,
                                                              ui::View* controlView) {
  if (const auto* field = dynamic_cast<ui::TextField*>(controlView);
      field && field->currentEditor())
    return;
  QPainter* painter = ui::currentPainter();
  if (!painter) return;
  const QColor color =
      textColor().isValid()
          ? textColor()
          : ui::Color::labelColor().resolved(ui::Appearance::currentDrawingAppearance());
  const basis::AttributedString text(
      stringValue(), {{attributed::kFontAttribute, attributed::fontValue(font())},
                      {attributed::kForegroundColorAttribute, attributed::colorValue(color)},
                      {attributed::kParagraphStyleAttribute,
                       attributed::paragraphStyleValue(
                           attributed::ParagraphStyle{attributed::TextAlignment::center})}});
  const QRectF rect = titleRectForBounds(frame);
  painter->save();
  painter->setClipRect(rect, Qt::IntersectClip);
  textfield::drawText(text, rect, 0);
  painter->restore();
}

} // namespace zentact
