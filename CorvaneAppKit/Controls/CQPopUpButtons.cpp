#include "CorvaneAppKit/Controls/CQPopUpButtons.h"

#include "ui/menus/Menu.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <cmath>

namespace zentact {
namespace {

constexpr double kMinimumSide = 14;
// The icon of a pop-up item, as the style draws combo box icons, and its gap.
constexpr double kItemIconWidth = 16;
constexpr double kItemIconGap = 4;

QFont systemFont() {
  return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

double titleWidth(const QString& title, const QFont& font) {
  return std::ceil(QFontMetricsF(font).boundingRect(QRectF(0, 0, 1e6, 1e6), 0, title).width());
}

ui::MenuItem* selectedMenuItem(const ui::PopUpButton& button) {
  return button.indexOfSelectedItem() >= 0 ? button.selectedItem() : nullptr;
}

double probeInset(const QRectF& titleRect, const QRectF& probe, double maximum) {
  return std::min(std::max(titleRect.left() - probe.left(), 0.0), maximum);
}

} // namespace

// --- CQIntrinsicSizedPopUpButton

std::optional<double> CQIntrinsicSizedPopUpButton::measuredSelectedItemFootprintWidth() const {
  // A detached copy holding only the shown item; the button's own menu and selection
  // stay untouched.
  ui::PopUpButton copy(QRectF(), pullsDown());
  copy.setControlSize(controlSize());
  std::shared_ptr<ui::MenuItem> item;
  if (ui::MenuItem* selected = selectedMenuItem(*this)) {
    item = std::make_shared<ui::MenuItem>(selected->title());
    if (selected->attributedTitle()) item->setAttributedTitle(*selected->attributedTitle());
    item->setImage(selected->image());
  } else {
    const QString shown = titleOfSelectedItem();
    item = std::make_shared<ui::MenuItem>(shown.isNull() ? title() : shown);
  }
  auto menu = std::make_shared<ui::Menu>(QStringLiteral("CQIntrinsicSizing"));
  menu->addItem(item);
  copy.setMenu(menu);
  copy.selectItemAtIndex(0);
  return std::ceil(copy.cellSizeForBounds(QRectF()).width());
}

QSizeF CQIntrinsicSizedPopUpButton::intrinsicContentSize() const {
  const QSizeF base = PopUpButton::intrinsicContentSize();
  const double height =
      std::max({std::ceil(base.height()), std::ceil(bounds().height()), kMinimumSide});
  const double width = std::ceil(measuredSelectedItemFootprintWidth().value_or(base.width()));
  return {std::max(width, kMinimumSide), height};
}

// --- CQSelectedItemPopUpButtonCell

QFont CQSelectedItemPopUpButtonCell::font() const {
  if (font_) return *font_;
  return controlView_ ? controlView_->font() : systemFont();
}

double CQSelectedItemPopUpButtonCell::preferredSelectedItemWidth(
    const QString& title, const std::optional<QFont>& font, double titleLeadingInset,
    double minimumWidth, double indicatorWidth, double indicatorRightMargin,
    double titleToIndicatorSpacing, double horizontalPadding) {
  const double width = titleWidth(title, font.value_or(systemFont()));
  const double sum = std::ceil(horizontalPadding + titleLeadingInset + width +
                               indicatorRightMargin + indicatorWidth + titleToIndicatorSpacing);
  return std::max(sum, minimumWidth);
}

QString CQSelectedItemPopUpButtonCell::currentTitle(const ui::PopUpButton& button) {
  ui::MenuItem* item = selectedMenuItem(button);
  return item ? item->title() : QString();
}

bool CQSelectedItemPopUpButtonCell::hasLeadingImage(const ui::PopUpButton& button) {
  ui::MenuItem* item = selectedMenuItem(button);
  return item && !item->image().isNull();
}

QRectF CQSelectedItemPopUpButtonCell::platformTitleRect(const ui::PopUpButton& button,
                                                        const QRectF& bounds) {
  QStyleOptionComboBox option;
  option.rect = bounds.toRect();
  QRectF field = QApplication::style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxEditField);
  if (hasLeadingImage(button)) field.setLeft(field.left() + kItemIconWidth + kItemIconGap);
  return field;
}

double CQSelectedItemPopUpButtonCell::titleLeadingInsetFromLayoutProbe(
    const ui::PopUpButton& button, double height) {
  const CQSelectedItemPopUpButtonCell defaults;
  const QRectF probe(0, 0, defaults.defaultLayoutProbeWidth(), std::max(height, 1.0));
  const auto* owner = dynamic_cast<const CQSelectedItemPopUpButton*>(&button);
  const QRectF title = owner && owner->cell() ? owner->cell()->titleRectForBounds(probe)
                                              : platformTitleRect(button, probe);
  return probeInset(title, probe, defaults.defaultMaximumMeasuredLeadingInset());
}

double CQSelectedItemPopUpButtonCell::preferredSelectedItemWidth(const ui::PopUpButton& button,
                                                                 double height) {
  const auto* owner = dynamic_cast<const CQSelectedItemPopUpButton*>(&button);
  if (owner && owner->cell()) return owner->cell()->preferredSelectedItemWidth(height);
  const CQSelectedItemPopUpButtonCell defaults;
  const double layoutHeight = std::max(defaults.buttonSize().height(), height);
  // A plain pop-up button aligns its title to the leading side.
  const double inset =
      hasLeadingImage(button) ? titleLeadingInsetFromLayoutProbe(button, layoutHeight) : 0;
  return preferredSelectedItemWidth(
      currentTitle(button), button.font(), inset, defaults.buttonSize().width(),
      defaults.defaultIndicatorWidth(), defaults.defaultIndicatorRightMargin(),
      defaults.defaultTitleToIndicatorSpacing(), defaults.defaultCellHorizontalPadding());
}

QRectF CQSelectedItemPopUpButtonCell::titleRectForBounds(const QRectF& bounds) const {
  return controlView_ ? platformTitleRect(*controlView_, bounds) : bounds;
}

QString CQSelectedItemPopUpButtonCell::currentTitleForSizing() const {
  return controlView_ ? currentTitle(*controlView_) : QString();
}

bool CQSelectedItemPopUpButtonCell::hasLeadingImageForCurrentSelection() const {
  return controlView_ && hasLeadingImage(*controlView_);
}

double CQSelectedItemPopUpButtonCell::currentTitleWidthForSizing() const {
  return titleWidth(currentTitleForSizing(), font());
}

double CQSelectedItemPopUpButtonCell::titleLeadingInsetFromSuperLayout(double height) const {
  const QRectF probe(0, 0, layoutProbeWidth(), std::max(height, 1.0));
  const QRectF title = controlView_ ? platformTitleRect(*controlView_, probe) : probe;
  return probeInset(title, probe, maximumMeasuredLeadingInset());
}

double CQSelectedItemPopUpButtonCell::resolvedLayoutHeight(const QRectF& bounds) const {
  if (bounds.height() > 0) return bounds.height();
  if (controlView_ && controlView_->bounds().height() > 0) return controlView_->bounds().height();
  return buttonSize().height();
}

double CQSelectedItemPopUpButtonCell::leadingInset(double height) const {
  return hasLeadingImageForCurrentSelection() && !rightAligned_
             ? titleLeadingInsetFromSuperLayout(height)
             : 0;
}

QSizeF CQSelectedItemPopUpButtonCell::contentDrivenCellSize(double height) const {
  const double layoutHeight = std::max(height, buttonSize().height());
  const double width = std::ceil(currentTitleWidthForSizing() + leadingInset(layoutHeight) +
                                 titleToIndicatorSpacing() + indicatorWidth() +
                                 indicatorRightMargin() + cellHorizontalPadding());
  return {std::max(width, buttonSize().width()), layoutHeight};
}

double CQSelectedItemPopUpButtonCell::preferredSelectedItemWidth(double height) const {
  const double inset = leadingInset(std::max(height, buttonSize().height()));
  return preferredSelectedItemWidth(currentTitleForSizing(), font(), inset, buttonSize().width(),
                                    indicatorWidth(), indicatorRightMargin(),
                                    titleToIndicatorSpacing(), cellHorizontalPadding());
}

// --- CQSelectedItemPopUpButton

void CQSelectedItemPopUpButton::setMinimumIntrinsicSize(const QSizeF& size) {
  minimumIntrinsicSize_ = size;
  invalidateIntrinsicContentSize();
}

void CQSelectedItemPopUpButton::setCell(std::unique_ptr<CQSelectedItemPopUpButtonCell> cell) {
  cell_ = std::move(cell);
  if (cell_) cell_->setControlView(this);
  invalidateIntrinsicContentSize();
}

std::optional<double> CQSelectedItemPopUpButton::preferredSelectedItemWidth(double height) const {
  const double width = CQSelectedItemPopUpButtonCell::preferredSelectedItemWidth(*this, height);
  if (width > 0) return width;
  return std::nullopt;
}

QSizeF CQSelectedItemPopUpButton::cellSizeForBounds(const QRectF& bounds) const {
  return cell_ ? cell_->cellSizeForBounds(bounds) : PopUpButton::cellSizeForBounds(bounds);
}

QSizeF CQSelectedItemPopUpButton::intrinsicContentSize() const {
  const QSizeF base = PopUpButton::intrinsicContentSize();
  const double minWidth = std::max(std::ceil(minimumIntrinsicSize_.width()), 0.0);
  const double minHeight = std::max(std::ceil(minimumIntrinsicSize_.height()), 0.0);
  const double height = std::max(minHeight, std::ceil(base.height()));
  const double layoutHeight = std::max(bounds().height(), height);
  const double width = std::ceil(preferredSelectedItemWidth(layoutHeight).value_or(base.width()));
  return {std::max(width, minWidth), height};
}

} // namespace zentact
