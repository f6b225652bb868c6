#include "VantoCoreUI/Controls/InfoTokenField.h"

#include "Hexhue/ColorVisibility.h"
#include "VantoCoreUI/Text/ScrollIntoView.h"
#include "ui/appearance/Appearance.h"
#include "ui/view/ViewHost.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <limits>
#include <typeinfo>

namespace zentact {

// --- the token cell

QSizeF InfoTokenAttachmentCell::cellSizeForBounds(const QRectF& bounds) const {
  QSizeF size = TokenAttachmentCell::cellSizeForBounds(bounds);
  size.setWidth(size.width() - 16);
  return size;
}

QRectF InfoTokenAttachmentCell::titleRectForBounds(const QRectF& bounds) const {
  return TokenAttachmentCell::titleRectForBounds(bounds).adjusted(-8, 0, 8, 0);
}

std::optional<QColor> InfoTokenAttachmentCell::tokenColor(ui::View* view) {
  const QVariant object = representedObject();
  for (ui::View* current = view; current;) {
    if (auto* editor = dynamic_cast<ui::TextView*>(current)) {
      // The field editor: its delegate is the field being edited.
      current = editor->delegateView();
      continue;
    }
    if (auto* field = dynamic_cast<ui::TextField*>(current)) {
      if (auto* delegate = dynamic_cast<InfoTokenFieldDelegate*>(field->delegate()))
        return delegate->colorForRepresentedObject(*this, object);
      return std::nullopt;
    }
    current = current->superview();
  }
  return std::nullopt;
}

QColor InfoTokenAttachmentCell::textColorForTokenColor(const std::optional<QColor>& color) {
  if (!color) return ui::Color::labelColor().cgColor();
  const QColor base = luminanceValue(*color) > 0.55 ? QColor(Qt::black) : QColor(Qt::white);
  const bool dark = ui::Appearance::effectiveApplicationAppearance().name().contains(
      QLatin1String("Dark"), Qt::CaseInsensitive);
  return visibleColorAgainst(base, *color, dark, 0.5);
}

QRectF InfoTokenAttachmentCell::capsuleRectForFrame(const QRectF& frame) {
  return frame.adjusted(3.5, 0.5, -3.5, -0.5).translated(1, 0);
}

void InfoTokenAttachmentCell::drawTokenWithFrame(const QRectF& frame, ui::View* controlView) {
  const std::optional<QColor> color = tokenColor(controlView);
  QPainter* painter = ui::currentPainter();
  if (!color || !painter) {
    TokenAttachmentCell::drawTokenWithFrame(frame, controlView);
    return;
  }
  QPainterPath capsule;
  capsule.addRoundedRect(capsuleRectForFrame(frame), 4, 4);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->fillPath(capsule, *color);
  const QColor stroke = QColor::fromRgbF(color->redF() * 0.75, color->greenF() * 0.75,
                                         color->blueF() * 0.75, color->alphaF());
  painter->setPen(QPen(stroke, 0)); // the thinnest line the device draws
  painter->drawPath(capsule);
  painter->restore();
}

void InfoTokenAttachmentCell::drawInteriorWithFrame(const QRectF& frame, ui::View* controlView) {
  const QString text = representedObject().toString();
  QPainter* painter = ui::currentPainter();
  if (text.isEmpty() || !painter) return;
  const QColor textColor = textColorForTokenColor(tokenColor(controlView));
  const QRectF title = titleRectForBounds(frame);
  const QFontMetricsF metrics(font());
  const QSizeF measured =
      metrics.boundingRect(QRectF(QPointF(), title.size()), Qt::TextWordWrap, text).size();
  const QRectF centred = title.translated((title.width() - measured.width()) / 2,
                                          (title.height() - measured.height()) / 2);
  painter->save();
  painter->setFont(font());
  painter->setPen(textColor);
  painter->drawText(QRectF(centred.topLeft(), title.size()), Qt::TextWordWrap, text);
  painter->restore();
}

std::shared_ptr<ui::TokenAttachmentCell> infoTokenAttachmentCellByConvertingObject(
    std::shared_ptr<ui::TokenAttachmentCell> cell) {
  if (!cell || typeid(*cell) != typeid(ui::TokenAttachmentCell)) return cell;
  return std::make_shared<InfoTokenAttachmentCell>(*cell);
}

// --- the field's cell

void InfoTokenFieldCell::setPlaceholderAttributedString(
    const std::optional<basis::AttributedString>& text) {
  placeholder_ = text ? std::make_shared<const basis::AttributedString>(*text) : nullptr;
  TextFieldCell::setPlaceholderAttributedString(text);
}

void InfoTokenFieldCell::drawWithFrame(const QRectF& frame, ui::View* controlView) {
  if (placeholder_) TextFieldCell::setPlaceholderAttributedString(*placeholder_);
  TextFieldCell::drawWithFrame(frame, controlView);
}

// --- the field

InfoTokenField::InfoTokenField(const QRectF& frame) : TokenField(frame) {
  auto cell = std::make_unique<InfoTokenFieldCell>(*this->cell());
  cell->setWraps(true);
  setCell(std::move(cell));
  setPreferredMaxLayoutWidth(frame.width());
}

void InfoTokenField::setPlaceholderAttributedString(
    const std::optional<basis::AttributedString>& text) {
  if (auto* own = dynamic_cast<InfoTokenFieldCell*>(cell()))
    own->setPlaceholderAttributedString(text);
  TokenField::setPlaceholderAttributedString(text);
}

void InfoTokenField::installColoredTokenRendering() {
  if (!tokenDelegate()) return;
  coloredTokens_ = true;
}

std::shared_ptr<ui::TokenAttachmentCell> InfoTokenField::setUpTokenAttachmentCell(
    std::shared_ptr<ui::TokenAttachmentCell> cell, const QVariant& object) {
  cell = TokenField::setUpTokenAttachmentCell(std::move(cell), object);
  return coloredTokens_ ? infoTokenAttachmentCellByConvertingObject(std::move(cell)) : cell;
}

QSizeF InfoTokenField::intrinsicContentSize() const {
  if (!cell() || !cell()->wraps()) return TokenField::intrinsicContentSize();
  const double inset = cell()->alignment() == ui::TextAlignment::center ? 4 : 2;
  QRectF rect = bounds();
  rect.setHeight(std::numeric_limits<double>::max());
  rect.setWidth(std::max(rect.width() - 2 * inset, 0.0));
  return {kNoIntrinsicMetric, cell()->cellSizeForBounds(rect).height()};
}

void InfoTokenField::setFrame(const QRectF& frame) {
  TokenField::setFrame(frame);
  setPreferredMaxLayoutWidth(frame.width());
}

void InfoTokenField::textDidChange(ui::TextView& editor) {
  TokenField::textDidChange(editor);
  invalidateIntrinsicContentSize();
}

bool InfoTokenField::becomeFirstResponder() {
  if (!TokenField::becomeFirstResponder()) return false;
  if (auto* delegate = dynamic_cast<InfoTokenFieldDelegate*>(tokenDelegate()))
    delegate->tokenFieldDidBecomeFirstResponder(*this);
  scrollFocusAreaIntoView(*this);
  return true;
}

} // namespace zentact
