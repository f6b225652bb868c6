#include "CorvaneAppKit/Controls/CQShortcutChipButton.h"

#include "Fundex/Font/FontStringForm.h"

#include <cmath>

namespace zentact {

namespace {
// The platform's font sizes of the small and mini controls.
constexpr double kSmallSystemFontSize = 11;
constexpr double kMiniSystemFontSize = 9;
} // namespace

CQShortcutChipButton::CQShortcutChipButton(const QRectF& frame) : CQTrackingView(frame) {
  setupView();
}

void CQShortcutChipButton::setupView() {
  CQTrackingView::setupView();
  if (chipSetUp_) return;
  chipSetUp_ = true;
  applyChipButtonStyle();
  applyStandardChipBackgroundColors();
  mouseClickedCallback = [weak = weakSelf()](CQTrackingView&) {
    auto* chip = static_cast<CQShortcutChipButton*>(weak.get());
    if (chip && chip->onClick) chip->onClick();
  };
  iconView_->setTranslatesAutoresizingMaskIntoConstraints(true);
  iconView_->setHidden(true);
  addSubview(iconView_);
  for (const auto& label : {titleLabel_, shortcutLabel_}) {
    label->setTranslatesAutoresizingMaskIntoConstraints(true);
    label->setAlignment(ui::TextAlignment::center);
    label->setLineBreakMode(ui::LineBreakMode::clipping);
    label->setMaximumNumberOfLines(1);
    label->cell()->setScrollable(true);
    label->setContentCompressionResistancePriority(1000, ui::LayoutOrientation::horizontal);
    addSubview(label);
  }
  titleLabel_->setTextColor(ui::Color::labelColor().resolved(effectiveAppearance()));
  shortcutLabel_->setTextColor(ui::Color::tertiaryLabelColor().resolved(effectiveAppearance()));
  shortcutLabel_->setHidden(true);
  applyFonts();
}

void CQShortcutChipButton::performClick() {
  if (onClick) onClick();
}

void CQShortcutChipButton::contentChanged() {
  invalidateIntrinsicContentSize();
  setNeedsLayout();
}

void CQShortcutChipButton::setTitle(const QString& title) {
  if (title == titleLabel_->stringValue()) return;
  titleLabel_->setStringValue(title);
  accessibilityTitleText = title;
  contentChanged();
}

void CQShortcutChipButton::setControlSize(ui::ControlSize size) {
  if (size == controlSize_) return;
  controlSize_ = size;
  applyFonts();
  contentChanged();
}

void CQShortcutChipButton::setImage(std::shared_ptr<ui::Image> image) {
  if (image == image_) return;
  image_ = std::move(image);
  iconView_->setImage(image_ ? image_->bitmap(backingScaleFactor()) : QImage());
  iconView_->setHidden(!image_);
  contentChanged();
}

void CQShortcutChipButton::setShortcutTextColor(const std::optional<ui::Color>& color) {
  shortcutTextColor_ = color;
  shortcutLabel_->setTextColor(
      color.value_or(ui::Color::tertiaryLabelColor()).resolved(effectiveAppearance()));
}

void CQShortcutChipButton::setShortcutText(const std::optional<QString>& text) {
  if (text == shortcutText_) return;
  shortcutText_ = text;
  shortcutLabel_->setStringValue(text.value_or(QString()));
  shortcutLabel_->setHidden(!text || text->isEmpty());
  contentChanged();
}

void CQShortcutChipButton::applyFonts() {
  const double title = isMini() ? kMiniSystemFontSize : kSmallSystemFontSize;
  titleLabel_->setFont(fonts::systemFont(title));
  shortcutLabel_->setFont(fonts::systemFont(std::max(title - 1, kMiniSystemFontSize)));
}

void CQShortcutChipButton::applyStandardChipBackgroundColors() {
  const bool dark = usesDarkEffectiveAppearance();
  const QColor base = dark ? QColor(Qt::white) : QColor(Qt::black);
  const auto tone = [&](double alpha) { return ui::Color(base).withAlphaComponent(alpha); };
  const ui::Color pressed = tone(dark ? 0.24 : 0.17);
  setNormalBackgroundColor(tone(dark ? 0.10 : 0.07));
  setMouseOverBackgroundColor(tone(dark ? 0.16 : 0.11));
  setMousePressedBackgroundColor(pressed);
  setSelectedBackgroundColor(pressed);
}

std::vector<CQShortcutChipButton::Item> CQShortcutChipButton::visibleItems() const {
  std::vector<Item> items;
  if (image_ && !iconView_->isHidden()) items.push_back({iconView_.get(), image_->size()});
  if (!titleLabel_->stringValue().isEmpty())
    items.push_back({titleLabel_.get(), titleLabel_->intrinsicContentSize()});
  if (!shortcutLabel_->isHidden())
    items.push_back({shortcutLabel_.get(), shortcutLabel_->intrinsicContentSize()});
  return items;
}

void CQShortcutChipButton::layout() {
  CQTrackingView::layout();
  const std::vector<Item> items = visibleItems();
  if (items.empty()) return;
  const double margin = isMini() ? 7 : 9;
  const double spacing = isMini() ? 4 : 5;
  const double verticalMargins = isMini() ? 4 : 6;
  const double topInset = isMini() ? 2 : 3;
  const double usable = std::max(0.0, bounds().height() - verticalMargins);
  double x = margin;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    if (i > 0) x += spacing;
    if (item.view == shortcutLabel_.get())
      x = std::max(x, bounds().width() - margin - item.size.width());
    const double y = std::max(0.0, (usable - item.size.height()) / 2) + topInset;
    item.view->setFrame(QRectF(QPointF(x, y), item.size));
    x += item.size.width();
  }
}

QSizeF CQShortcutChipButton::intrinsicContentSize() const {
  const std::vector<Item> items = visibleItems();
  const double horizontalMargins = isMini() ? 14 : 18;
  const double verticalMargins = isMini() ? 4 : 6;
  const double spacing = isMini() ? 4 : 5;
  double width = 0, height = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    width += items[i].size.width() + (i > 0 ? spacing : 0);
    height = std::max(height, items[i].size.height());
  }
  return {std::ceil(width) + horizontalMargins, std::ceil(std::max(0.0, height)) + verticalMargins};
}

void CQShortcutChipButton::viewDidChangeEffectiveAppearance() {
  CQTrackingView::viewDidChangeEffectiveAppearance();
  if (appliesStandardChipBackgroundColors) applyStandardChipBackgroundColors();
}

} // namespace zentact
