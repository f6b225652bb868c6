#pragma once
// ui::PathControl: the components of a URL's path shown as items side by side (the
// standard style) or as one item whose menu lists them (the pop-up style). A click
// chooses the item under it: clickedPathItem answers it while the action (or, on a
// double click, the double action) runs, and until the next click.
//
// Threads: main thread only.

#include "ui/accessibility/Accessibility.h"
#include "ui/controls/Control.h"

#include "basis/url/Url.h"

#include <optional>

namespace ui {

class PathControlItem {
public:
  QString title() const { return title_; }
  void setTitle(const QString& title) { title_ = title; }
  // The URL up to and with this component.
  std::optional<basis::Url> url() const { return url_; }
  void setUrl(std::optional<basis::Url> url) { url_ = std::move(url); }
  std::shared_ptr<Image> image() const { return image_; }
  void setImage(std::shared_ptr<Image> image) { image_ = std::move(image); }

private:
  QString title_;
  std::optional<basis::Url> url_;
  std::shared_ptr<Image> image_;
};

class PathControl : public Control, public Accessible {
public:
  enum class Style { standard = 0, popUp = 2 };
  using Control::Control;
  QString className() const override { return QStringLiteral("NSPathControl"); }

  std::optional<basis::Url> url() const { return url_; }
  // Makes one item per path component, from the root down.
  void setUrl(std::optional<basis::Url> url);
  const std::vector<std::shared_ptr<PathControlItem>>& pathItems() const { return items_; }
  void setPathItems(std::vector<std::shared_ptr<PathControlItem>> items);
  PathControlItem* clickedPathItem() const { return clicked_.get(); }
  Style pathStyle() const { return style_; }
  void setPathStyle(Style style);
  QString placeholderString() const { return placeholder_; }
  void setPlaceholderString(const QString& text);
  QString doubleAction() const { return doubleAction_; }
  void setDoubleAction(const QString& action) { doubleAction_ = action; }

  // Where each item stands (standard style; the pop-up style shows the last item).
  std::vector<QRectF> itemRects() const;
  PathControlItem* itemAtPoint(const QPointF& point) const;

  QSizeF cellSizeForBounds(const QRectF& bounds) const override;
  QSizeF intrinsicContentSize() const override { return cellSizeForBounds({}); }
  bool isFlipped() const override { return true; }
  void mouseDown(const Event& event) override;
  void draw(const QRectF& dirtyRect) override;
  const ActionTable& actionTable() const override;

  QString accessibilityRole() const override { return QStringLiteral("AXPathControl"); }
  QString accessibilityValue() const override;
  bool isAccessibilityElement() const override { return true; }

private:
  void choose(std::shared_ptr<PathControlItem> item, bool doubleClick);
  void itemChosen(const ActionSender& sender);
  std::optional<basis::Url> url_;
  std::vector<std::shared_ptr<PathControlItem>> items_;
  std::shared_ptr<PathControlItem> clicked_;
  Style style_ = Style::standard;
  QString placeholder_;
  QString doubleAction_;
};

} // namespace ui
