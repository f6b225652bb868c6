#include "CorvaneAppKit/TextFields/CQSelfSizingTextField.h"

#include "Fundex/AttributedStrings/TextMeasurement.h"

#include <cmath>

namespace zentact {

CQSelfSizingTextField::CQSelfSizingTextField(const QRectF& frame) : TextField(frame) {
  setUsesSingleLineMode(true);
  setMaximumNumberOfLines(1);
  setLineBreakMode(ui::LineBreakMode::clipping);
  cell()->setWraps(false);
  cell()->setScrollable(true);
}

void CQSelfSizingTextField::setMinimumIntrinsicWidth(double width) {
  minimum_ = width;
  invalidateIntrinsicContentSize();
}

void CQSelfSizingTextField::setMaximumIntrinsicWidth(double width) {
  maximum_ = width;
  invalidateIntrinsicContentSize();
}

double CQSelfSizingTextField::measuredTextWidth(const QString& text) const {
  if (text.isEmpty()) return 0;
  return std::ceil(attributed::measuredSize(text, font()).width());
}

double CQSelfSizingTextField::clampedContentWidth() const {
  const ui::TextView* editor = currentEditor();
  const double textWidth = measuredTextWidth(editor ? editor->string() : stringValue());
  // The part of the cell's width that is not text (insets, bezel), taken from the
  // stored value even while the editor holds other text.
  double extra = std::ceil(cell()->cellSize().width()) - measuredTextWidth(cell()->stringValue());
  if (!(extra >= 0)) extra = 0;
  double width = std::ceil(textWidth + extra);
  if (minimum_ > 0 && width <= std::ceil(minimum_)) width = std::ceil(minimum_);
  if (maximum_ > 0 && std::ceil(maximum_) < width) width = std::ceil(maximum_);
  return width;
}

QSizeF CQSelfSizingTextField::intrinsicContentSize() const {
  return {clampedContentWidth(), TextField::intrinsicContentSize().height()};
}

void CQSelfSizingTextField::textDidChange(ui::TextView& editor) {
  TextField::textDidChange(editor);
  invalidateIntrinsicContentSize();
}

void CQSelfSizingTextField::setObjectValue(const QVariant& value) {
  TextField::setObjectValue(value);
  invalidateIntrinsicContentSize();
}

void CQSelfSizingTextField::setStringValue(const QString& text) {
  TextField::setStringValue(text);
  invalidateIntrinsicContentSize();
}

} // namespace zentact
