#include "ui/controls/Cell.h"

#include "ui/view/ViewHost.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace ui {

namespace {
constexpr double kCheckBoxSide = 18;
} // namespace

QString Cell::stringValue() const {
  if (hasAttributedValue()) return value_.value<basis::AttributedString>().string();
  return value_.toString();
}

bool Cell::hasAttributedValue() const {
  return value_.metaType() == QMetaType::fromType<basis::AttributedString>();
}

basis::AttributedString Cell::attributedStringValue() const {
  if (hasAttributedValue()) return value_.value<basis::AttributedString>();
  return basis::AttributedString(stringValue(), baseAttributes());
}

void Cell::setAttributedStringValue(const basis::AttributedString& text) {
  setObjectValue(QVariant::fromValue(text));
}

basis::AttributedString::Attributes Cell::baseAttributes() const {
  namespace attributed = zentact::attributed;
  basis::Value style = attributed::paragraphStyleValue(attributed::ParagraphStyle{alignment_});
  static const char* const kModes[] = {"wordWrapping",   "charWrapping",   "clipping",
                                       "truncatingHead", "truncatingTail", "truncatingMiddle"};
  basis::Value::Dictionary dictionary = style.toDictionary().value_or(basis::Value::Dictionary());
  dictionary.insert(QStringLiteral("lineBreakMode"),
                    QString::fromLatin1(kModes[static_cast<int>(lineBreakMode_)]));
  if (direction_ != WritingDirection::natural)
    dictionary.insert(QStringLiteral("baseWritingDirection"),
                      basis::Value(static_cast<int>(direction_)));
  return {{attributed::kFontAttribute, attributed::fontValue(font_)},
          {attributed::kParagraphStyleAttribute, basis::Value(dictionary)}};
}

void Cell::setLineBreakMode(LineBreakMode mode) {
  lineBreakMode_ = mode;
  wraps_ = mode == LineBreakMode::wordWrapping || mode == LineBreakMode::charWrapping;
}

void Cell::setBordered(bool bordered) {
  bordered_ = bordered;
  if (bordered) bezeled_ = false;
}

void Cell::setBezeled(bool bezeled) {
  bezeled_ = bezeled;
  if (bezeled) bordered_ = false;
}

void Cell::drawWithFrame(const QRectF& frame, View* controlView) {
  drawInteriorWithFrame(drawingRectForBounds(frame), controlView);
}

void Cell::drawInteriorWithFrame(const QRectF& frame, View* controlView) {
  (void)frame, (void)controlView;
}

QSizeF Cell::cellSizeForBounds(const QRectF& bounds) const {
  (void)bounds;
  return {};
}

QRectF Cell::drawingRectForBounds(const QRectF& bounds) const {
  return bounds;
}

void ImageCell::drawInteriorWithFrame(const QRectF& frame, View*) {
  QPainter* painter = currentPainter();
  const QImage image = objectValue().value<QImage>();
  if (!painter || image.isNull()) return;
  QSizeF size = image.size();
  if (size.width() > frame.width() || size.height() > frame.height())
    size.scale(frame.size(), Qt::KeepAspectRatio);
  QRectF target(QPointF(), size);
  target.moveCenter(frame.center());
  painter->drawImage(target, image);
}

QSizeF ImageCell::cellSizeForBounds(const QRectF&) const {
  return objectValue().value<QImage>().size();
}

void ButtonCell::drawInteriorWithFrame(const QRectF& frame, View*) {
  QPainter* painter = currentPainter();
  if (!painter) return;
  QStyleOptionButton option;
  option.rect = frame.toRect();
  option.text = title_;
  option.state = isEnabled() ? QStyle::State_Enabled : QStyle::State_None;
  option.state |= state() == 1    ? QStyle::State_On
                  : state() == -1 ? QStyle::State_NoChange
                                  : QStyle::State_Off;
  QApplication::style()->drawControl(QStyle::CE_CheckBox, &option, painter);
}

QSizeF ButtonCell::cellSizeForBounds(const QRectF&) const {
  return {kCheckBoxSide + QFontMetricsF(QApplication::font()).horizontalAdvance(title_),
          kCheckBoxSide};
}

} // namespace ui
