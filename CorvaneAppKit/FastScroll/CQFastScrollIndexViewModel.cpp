#include "CorvaneAppKit/FastScroll/CQFastScrollIndexViewModel.h"

#include "Fundex/Font/FontStringForm.h"

#include <algorithm>
#include <cmath>

namespace zentact {

namespace {

struct SizeColumn {
  double fontSize;
  double insetTopBottom;
  double insetLeftRight;
  double minimumSlotHeight;
  double visualItemHeight;
  double visualItemSpacing;
  double cornerRadius;
  double revealHeight;
  double preferredWidth;
};

const SizeColumn& column(CQFastScrollIndexControlSize size) {
  static const SizeColumn columns[] = {
      {10, 8, 2, 12, 11, 2, 7, 18, 22},
      {12, 10, 2, 15, 14, 3, 9, 24, 28},
      {14, 12, 3, 18, 17, 3, 11, 30, 34},
  };
  return columns[std::clamp(int(size), 0, 2)];
}

bool hasOverride(double value) {
  return value >= 0; // false for negative and NaN
}

// A change for the override rule: NaN always counts as one.
bool differs(double a, double b) {
  return !(a == b);
}

double finiteOr(double value, double fallback) {
  return std::isfinite(value) ? value : fallback;
}

} // namespace

std::optional<CQFastScrollIndexRevealShape> revealShapeFromRaw(int raw) {
  if (raw < 0 || raw > 1) return std::nullopt;
  return CQFastScrollIndexRevealShape(raw);
}
std::optional<CQFastScrollIndexControlSize> controlSizeFromRaw(int raw) {
  if (raw < 0 || raw > 2) return std::nullopt;
  return CQFastScrollIndexControlSize(raw);
}
std::optional<CQFastScrollIndexStyle> indexStyleFromRaw(int raw) {
  if (raw < 0 || raw > 1) return std::nullopt;
  return CQFastScrollIndexStyle(raw);
}
std::optional<CQFastScrollIndexHeatBarAlignment> heatBarAlignmentFromRaw(int raw) {
  if (raw < 0 || raw > 1) return std::nullopt;
  return CQFastScrollIndexHeatBarAlignment(raw);
}

ui::Color systemOrangeColor() {
  return ui::Color::dynamic(QColor(255, 149, 0), QColor(255, 159, 10));
}

QFont indexSystemFont(double pointSize, bool heavy) {
  return fonts::systemFont(
      pointSize, heavy ? fonts::SystemFontWeight::heavy : fonts::SystemFontWeight::semibold);
}

void CQFastScrollIndexItem::setAdditionalBottomSpacing(double spacing) {
  additionalBottomSpacing_ = finiteOr(spacing, 0);
}

CQFastScrollIndexViewModel::CQFastScrollIndexViewModel()
    : textFont(indexSystemFont(10)), activeRevealColor(systemOrangeColor()) {
  applySizeMetrics(controlSize_);
}

CQFastScrollIndexViewModel::CQFastScrollIndexViewModel(std::vector<CQFastScrollIndexItemRef> items)
    : CQFastScrollIndexViewModel() {
  this->items = std::move(items);
}

void CQFastScrollIndexViewModel::setControlSize(CQFastScrollIndexControlSize size) {
  controlSize_ = size;
  applySizeMetrics(size);
}

void CQFastScrollIndexViewModel::setHorizontalContentInsetOverride(double value) {
  const bool changed = differs(value, horizontalContentInsetOverride_);
  horizontalContentInsetOverride_ = value;
  if (changed) applySizeMetrics(controlSize_);
}

void CQFastScrollIndexViewModel::setItemHorizontalInsetOverride(double value) {
  const bool changed = differs(value, itemHorizontalInsetOverride_);
  itemHorizontalInsetOverride_ = value;
  if (changed) applySizeMetrics(controlSize_);
}

void CQFastScrollIndexViewModel::setHeatBarThickness(double value) {
  heatBarThickness_ = std::clamp(finiteOr(value, 3), 2.0, 11.0);
}

void CQFastScrollIndexViewModel::setHeatBarMinimumOpacity(double value) {
  heatBarMinimumOpacity_ = std::clamp(finiteOr(value, 0.6), 0.0, 1.0);
}

void CQFastScrollIndexViewModel::setHeatBarMaximumOpacity(double value) {
  heatBarMaximumOpacity_ = std::clamp(finiteOr(value, 0.95), 0.0, 1.0);
}

CQFastScrollIndexViewModel::SizeMetrics CQFastScrollIndexViewModel::sizeMetrics(
    CQFastScrollIndexControlSize size) const {
  const SizeColumn& c = column(size);
  SizeMetrics m;
  const double horizontal = hasOverride(horizontalContentInsetOverride_)
                                ? horizontalContentInsetOverride_
                                : c.insetLeftRight;
  m.contentInsets = {c.insetTopBottom, horizontal, c.insetTopBottom, horizontal};
  const bool itemOverride = hasOverride(itemHorizontalInsetOverride_);
  m.itemHorizontalInset = itemOverride ? itemHorizontalInsetOverride_ : 8;
  m.itemContentInsets = itemContentInsets;
  if (itemOverride) {
    m.itemContentInsets.left = itemHorizontalInsetOverride_;
    m.itemContentInsets.right = itemHorizontalInsetOverride_;
  }
  m.minimumSlotHeight = c.minimumSlotHeight;
  m.spacingWeightUnit = 12;
  m.visualItemHeight = c.visualItemHeight;
  m.visualItemSpacing = c.visualItemSpacing;
  m.textFont = indexSystemFont(c.fontSize);
  m.activeSlotCornerRadius = c.cornerRadius;
  m.interactionRevealHeight = c.revealHeight;
  m.activeSlotVerticalInset = 1;
  m.activeSlotHorizontalInset = 1;
  return m;
}

void CQFastScrollIndexViewModel::applySizeMetrics(CQFastScrollIndexControlSize size) {
  const SizeMetrics m = sizeMetrics(size);
  contentInsets = m.contentInsets;
  itemHorizontalInset = m.itemHorizontalInset;
  minimumSlotHeight = m.minimumSlotHeight;
  spacingWeightUnit = m.spacingWeightUnit;
  visualItemHeight = m.visualItemHeight;
  visualItemSpacing = m.visualItemSpacing;
  textFont = m.textFont;
  activeSlotCornerRadius = m.activeSlotCornerRadius;
  interactionRevealHeight = m.interactionRevealHeight;
  activeSlotVerticalInset = m.activeSlotVerticalInset;
  activeSlotHorizontalInset = m.activeSlotHorizontalInset;
}

void CQFastScrollIndexViewModel::applyHeatBarsPreset() {
  style = CQFastScrollIndexStyle::heatBars;
  setHeatBarThickness(3);
  heatBarAlignment = CQFastScrollIndexHeatBarAlignment::trailing;
  setHeatBarSaturationCount(9);
  setHeatBarMinimumOpacity(0.6);
  setHeatBarMaximumOpacity(0.95);
  setHorizontalContentInsetOverride(0);
  setItemHorizontalInsetOverride(2);
  visualItemHeight = 13;
  visualItemSpacing = 0;
  minimumSlotHeight = 13;
  inactiveForegroundColor = heatBarRestingColor();
  currentForegroundColor = heatBarCurrentColor();
  selectedForegroundColor = ui::Color::controlAccentColor();
  activeRevealColor = ui::Color::controlAccentColor();
  revealShape = CQFastScrollIndexRevealShape::roundedRectangle;
  animatesActiveItemScale = true;
}

double CQFastScrollIndexViewModel::preferredWidth(CQFastScrollIndexControlSize size) {
  return column(size).preferredWidth;
}

const ui::Color& CQFastScrollIndexViewModel::heatBarRestingColor() {
  static const ui::Color color = ui::Color::dynamic(QColor(166, 166, 172), QColor(92, 92, 98));
  return color;
}

const ui::Color& CQFastScrollIndexViewModel::heatBarCurrentColor() {
  static const ui::Color color = ui::Color::dynamic(QColor(29, 29, 31), QColor(245, 245, 247));
  return color;
}

} // namespace zentact
