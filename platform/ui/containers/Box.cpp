#include "ui/containers/Box.h"

#include "ui/view/ViewHost.h"

#include <QPainter>
#include <QPainterPath>

namespace ui {

Box::Box(const QRectF& frame) : View(frame) {
  setContentView(std::make_shared<View>());
}

void Box::setBoxType(BoxType type) {
  type_ = type;
  placeContent();
}

void Box::setTitle(const QString& title) {
  title_ = title;
  placeContent();
}

void Box::setTitlePosition(TitlePosition position) {
  titlePosition_ = position;
  placeContent();
}

void Box::setTransparent(bool transparent) {
  transparent_ = transparent;
  setNeedsDisplay(true);
}

void Box::setFillColor(const Color& color) {
  fill_ = color;
  setNeedsDisplay(true);
}

void Box::setBorderColor(const Color& color) {
  border_ = color;
  setNeedsDisplay(true);
}

void Box::setBorderWidth(double width) {
  borderWidth_ = width;
  placeContent();
}

void Box::setCornerRadius(double radius) {
  cornerRadius_ = radius;
  setNeedsDisplay(true);
}

void Box::setContentViewMargins(const QSizeF& margins) {
  margins_ = margins;
  placeContent();
}

void Box::setContentView(std::shared_ptr<View> view) {
  if (content_) content_->removeFromSuperview();
  content_ = std::move(view);
  if (content_) {
    addSubview(content_);
    content_->setAutoresizingMask(kViewWidthSizable | kViewHeightSizable);
  }
  placeContent();
}

QRectF Box::contentRect() const {
  if (type_ == BoxType::separator) return QRectF();
  QRectF rect = bounds();
  if (!title_.isEmpty() && titlePosition_ != TitlePosition::noTitle)
    rect.setTop(rect.top() + kTitleHeight);
  const double border = type_ == BoxType::custom ? borderWidth_ : 1;
  return rect.adjusted(border + margins_.width(), border + margins_.height(),
                       -border - margins_.width(), -border - margins_.height());
}

void Box::placeContent() {
  if (content_ && content_->translatesAutoresizingMaskIntoConstraints())
    content_->setFrame(contentRect());
  setNeedsDisplay(true);
}

void Box::layout() {
  View::layout();
  placeContent();
}

void Box::draw(const QRectF& dirtyRect) {
  (void)dirtyRect;
  QPainter* painter = currentPainter();
  if (!painter || transparent_) return;
  const QRectF b = bounds();
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (type_ == BoxType::separator) {
    painter->fillRect(b.width() >= b.height() ? QRectF(b.left(), b.center().y(), b.width(), 1)
                                              : QRectF(b.center().x(), b.top(), 1, b.height()),
                      Color::separatorColor().cgColor());
    painter->restore();
    return;
  }
  QRectF frameRect = b;
  if (!title_.isEmpty() && titlePosition_ != TitlePosition::noTitle) {
    painter->setPen(Color::labelColor().cgColor());
    painter->drawText(QRectF(b.left() + 4, b.top(), b.width() - 8, kTitleHeight),
                      Qt::AlignLeft | Qt::AlignVCenter, title_);
    frameRect.setTop(frameRect.top() + kTitleHeight);
  }
  const double width = type_ == BoxType::custom ? borderWidth_ : 1;
  const QRectF inset = frameRect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
  QPainterPath path;
  path.addRoundedRect(inset, cornerRadius_, cornerRadius_);
  if (type_ == BoxType::custom) painter->fillPath(path, fill_.cgColor());
  if (width > 0) painter->strokePath(path, QPen(border_.cgColor(), width));
  painter->restore();
}

} // namespace ui
