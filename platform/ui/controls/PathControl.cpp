#include "ui/controls/PathControl.h"

#include "ui/image/Image.h"
#include "ui/menus/Menu.h"
#include "ui/view/ViewHost.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>

namespace ui {

namespace {
constexpr double kItemPadding = 4;
constexpr double kIconSide = 16;
const QString kSeparator = QStringLiteral("\u203a");
// The choice of an item of the pop-up style's menu, sent to the control.
const QString kChoosePathItem = QStringLiteral("_pathItemChosen:");
} // namespace

void PathControl::setUrl(std::optional<basis::Url> url) {
  url_ = std::move(url);
  std::vector<std::shared_ptr<PathControlItem>> items;
  if (url_) {
    const QStringList components = url_->pathComponents();
    std::optional<basis::Url> partial;
    for (qsizetype i = 0; i < components.size(); ++i) {
      const bool last = i + 1 == components.size();
      const bool folder = !last || url_->hasDirectoryPath();
      if (!partial) {
        // The first component: the root, or the first of a relative path.
        partial = url_->isFileUrl()
                      ? basis::Url::fromFilePath(components[i], folder)
                      : basis::Url::fromString(
                            url_->absoluteString().left(url_->absoluteString().size() -
                                                        url_->percentEncodedPath().size()) +
                            QLatin1Char('/'));
      } else {
        partial = partial->appendingPathComponent(components[i], folder);
      }
      auto item = std::make_shared<PathControlItem>();
      item->setTitle(components[i]);
      item->setUrl(partial);
      items.push_back(std::move(item));
    }
  }
  items_ = std::move(items);
  clicked_.reset();
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void PathControl::setPathItems(std::vector<std::shared_ptr<PathControlItem>> items) {
  items_ = std::move(items);
  url_ = items_.empty() ? std::nullopt : items_.back()->url();
  clicked_.reset();
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void PathControl::setPathStyle(Style style) {
  style_ = style;
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void PathControl::setPlaceholderString(const QString& text) {
  placeholder_ = text;
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

std::vector<QRectF> PathControl::itemRects() const {
  std::vector<QRectF> rects;
  const QFontMetricsF metrics(font());
  const double separator = metrics.horizontalAdvance(kSeparator) + 2 * kItemPadding;
  double x = bounds().left() + kItemPadding;
  for (size_t i = 0; i < items_.size(); ++i) {
    const PathControlItem& item = *items_[i];
    const double width =
        metrics.horizontalAdvance(item.title()) + (item.image() ? kIconSide + 2 : 0);
    const bool shown = style_ == Style::standard || i + 1 == items_.size();
    rects.push_back(shown ? QRectF(x, bounds().top(), width, bounds().height()) : QRectF());
    if (shown) x += width + separator;
  }
  return rects;
}

PathControlItem* PathControl::itemAtPoint(const QPointF& point) const {
  const std::vector<QRectF> rects = itemRects();
  for (size_t i = 0; i < rects.size(); ++i)
    if (rects[i].contains(point)) return items_[i].get();
  return nullptr;
}

QSizeF PathControl::cellSizeForBounds(const QRectF& bounds) const {
  const QFontMetricsF metrics(font());
  double width = 0;
  if (items_.empty()) {
    width = metrics.horizontalAdvance(placeholder_) + 2 * kItemPadding;
  } else {
    const QRectF last = itemRects().back();
    width = last.right() - this->bounds().left() + kItemPadding;
  }
  width = std::ceil(width);
  return {bounds.width() > 0 ? std::min(width, bounds.width()) : width,
          Control::cellSizeForBounds(bounds).height()};
}

void PathControl::choose(std::shared_ptr<PathControlItem> item, bool doubleClick) {
  clicked_ = std::move(item);
  if (doubleClick && !doubleAction_.isEmpty()) {
    if (isEnabled())
      ApplicationResponder::shared().sendAction(doubleAction_, target(), static_cast<View*>(this));
    return;
  }
  sendAction();
}

const ActionTable& PathControl::actionTable() const {
  static const ActionTable table(&Control::actionTable(),
                                 {{kChoosePathItem, ui::action(&PathControl::itemChosen)}});
  return table;
}

void PathControl::itemChosen(const ActionSender& sender) {
  auto* const* menuItem = std::any_cast<MenuItem*>(&sender);
  if (!menuItem) return;
  const int index = (*menuItem)->tag();
  if (index >= 0 && index < static_cast<int>(items_.size())) choose(items_[size_t(index)], false);
}

void PathControl::mouseDown(const Event& event) {
  if (!isEnabled()) return;
  if (style_ == Style::popUp) {
    // The menu lists the items from the last (nearest) to the root.
    Menu menu;
    for (int i = static_cast<int>(items_.size()) - 1; i >= 0; --i) {
      MenuItem* item = menu.addItem(items_[size_t(i)]->title(), kChoosePathItem, QString());
      item->setTarget(this);
      item->setTag(i);
    }
    menu.popUp(QPointF(0, bounds().bottom()), this);
    return;
  }
  const QPointF point = convertPointFrom(event.locationInWindow, nullptr);
  for (const auto& item : items_)
    if (item.get() == itemAtPoint(point)) return choose(item, event.clickCount >= 2);
}

QString PathControl::accessibilityValue() const {
  return url_ ? url_->absoluteString() : QString();
}

void PathControl::draw(const QRectF& dirtyRect) {
  (void)dirtyRect;
  QPainter* painter = currentPainter();
  if (!painter) return;
  painter->save();
  painter->setFont(font());
  const QPalette palette = QApplication::palette();
  const QColor text =
      palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text);
  if (items_.empty()) {
    painter->setPen(palette.color(QPalette::PlaceholderText));
    painter->drawText(bounds().adjusted(kItemPadding, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      placeholder_);
    painter->restore();
    return;
  }
  const std::vector<QRectF> rects = itemRects();
  const QFontMetricsF metrics(font());
  bool first = true;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (rects[i].isNull()) continue;
    QRectF rect = rects[i];
    if (!first) {
      const double width = metrics.horizontalAdvance(kSeparator);
      painter->setPen(palette.color(QPalette::PlaceholderText));
      painter->drawText(
          QRectF(rect.left() - kItemPadding - width, rect.top(), width, rect.height()),
          Qt::AlignCenter, kSeparator);
    }
    first = false;
    if (const auto image = items_[i]->image()) {
      image->draw(*painter,
                  QRectF(rect.left(), rect.center().y() - kIconSide / 2, kIconSide, kIconSide));
      rect.setLeft(rect.left() + kIconSide + 2);
    }
    painter->setPen(text);
    painter->drawText(rect, Qt::AlignVCenter | Qt::AlignLeft, items_[i]->title());
  }
  painter->restore();
}

} // namespace ui
