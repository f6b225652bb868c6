#include "ui/controls/SearchField.h"

#include "ui/view/ViewHost.h"

#include "basis/dispatch/DispatchQueue.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace ui {

namespace {
constexpr double kButtonSide = 14;
constexpr double kButtonMargin = 4;
} // namespace

QRectF SearchFieldCell::searchButtonRectForBounds(const QRectF& bounds) const {
  return {bounds.left() + kButtonMargin, bounds.center().y() - kButtonSide / 2, kButtonSide,
          kButtonSide};
}

QRectF SearchFieldCell::cancelButtonRectForBounds(const QRectF& bounds) const {
  return {bounds.right() - kButtonMargin - kButtonSide, bounds.center().y() - kButtonSide / 2,
          kButtonSide, kButtonSide};
}

QRectF SearchFieldCell::drawingRectForBounds(const QRectF& bounds) const {
  const QRectF inner = TextFieldCell::drawingRectForBounds(bounds);
  const double room = kButtonMargin + kButtonSide;
  return inner.adjusted(room, 0, -room, 0);
}

void SearchFieldCell::drawWithFrame(const QRectF& frame, View* controlView) {
  TextFieldCell::drawWithFrame(frame, controlView);
  QPainter* painter = currentPainter();
  if (!painter) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(QApplication::palette().color(QPalette::PlaceholderText), 1.5));
  // The magnifier: a lens and its handle.
  const QRectF glass = searchButtonRectForBounds(frame);
  const QRectF lens(glass.topLeft() + QPointF(1, 1), QSizeF(9, 9));
  painter->drawEllipse(lens);
  painter->drawLine(lens.center() + QPointF(3.2, 3.2), glass.bottomRight() - QPointF(1, 1));
  // The cancel button while there is text: a cross in a disc.
  const auto* field = dynamic_cast<TextField*>(controlView);
  if (field ? !field->stringValue().isEmpty() : !stringValue().isEmpty()) {
    const QRectF cancel = cancelButtonRectForBounds(frame);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QApplication::palette().color(QPalette::Mid));
    painter->drawEllipse(cancel);
    painter->setPen(QPen(QApplication::palette().color(QPalette::Base), 1.5));
    const QRectF cross = cancel.adjusted(4, 4, -4, -4);
    painter->drawLine(cross.topLeft(), cross.bottomRight());
    painter->drawLine(cross.topRight(), cross.bottomLeft());
  }
  painter->restore();
}

SearchField::SearchField(const QRectF& frame)
    : TextField(frame, std::make_unique<SearchFieldCell>()) {
  setUsesSingleLineMode(true);
  setLineBreakMode(LineBreakMode::clipping);
  cell()->setScrollable(true);
  setBezelStyle(TextFieldCell::BezelStyle::rounded);
  setPlaceholderString(QStringLiteral("Search"));
}

SearchField::~SearchField() {
  if (pending_) pending_->cancel();
}

void SearchField::setSearchDelegate(SearchFieldDelegate* delegate) {
  searchDelegate_ = delegate;
  setDelegate(delegate);
}

void SearchField::setStringValue(const QString& text) {
  TextField::setStringValue(text);
  searchingMayHaveChanged();
}

void SearchField::searchingMayHaveChanged() {
  const bool searching = !stringValue().isEmpty();
  if (searching == searching_) return;
  searching_ = searching;
  if (!searchDelegate_) return;
  if (searching)
    searchDelegate_->searchFieldDidStartSearching(*this);
  else
    searchDelegate_->searchFieldDidEndSearching(*this);
}

void SearchField::cancelSearch() {
  if (pending_) pending_->cancel();
  setStringValue(QString());
  sendAction();
}

void SearchField::mouseDown(const Event& event) {
  const QPointF point = convertPointFrom(event.locationInWindow, nullptr);
  if (!stringValue().isEmpty() && searchCell()->cancelButtonRectForBounds(bounds()).contains(point))
    return cancelSearch();
  TextField::mouseDown(event);
}

void SearchField::keyDown(const Event& event) {
  // Escape in the field editor comes up the responder chain to the field.
  if (event.keyCode == Event::kKeyEscape && !stringValue().isEmpty()) return cancelSearch();
  TextField::keyDown(event);
}

void SearchField::textDidChange(TextView& editor) {
  TextField::textDidChange(editor);
  searchingMayHaveChanged();
  setNeedsDisplay();
  if (sendsWhole_) return;
  if (immediately_) {
    sendAction();
    return;
  }
  if (pending_) pending_->cancel();
  std::weak_ptr<View> weak = weak_from_this();
  pending_ = std::make_shared<basis::DispatchWorkItem>([weak] {
    if (auto field = std::static_pointer_cast<SearchField>(weak.lock())) field->sendAction();
  });
  basis::DispatchQueue::main().asyncAfter(kSearchDelay, pending_);
}

void SearchField::textDidEndEditing(TextView& editor, int movement) {
  if (movement == kTextMovementReturn && pending_) pending_->cancel();
  TextField::textDidEndEditing(editor, movement);
}

} // namespace ui
