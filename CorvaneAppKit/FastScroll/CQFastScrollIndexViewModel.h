#pragma once
// The data side of the fast-scroll index bar: its items (one per list section) and every
// size metric, colour and style setting the bar uses. The model is passive: it never
// notifies anybody; the index view reads it on every layout and draw and takes up
// changes when the owner assigns it or calls the view's reloadData().
//
// Setters normalise on every path: an item's count is never negative, its extra bottom
// spacing is finite, heat-bar settings stay in range. Assigning the control size (even
// the same one) or changing an inset override rewrites the size-dependent fields from
// the size table, so an owner sets the control size before its own metrics.
//
// Main thread only (the two shared heat-bar colours are made once, safely, anywhere).

#include "ui/appearance/Appearance.h"
#include "ui/layout/LayoutTypes.h"

#include <QFont>
#include <QImage>

#include <memory>
#include <optional>
#include <vector>

namespace zentact {

enum class CQFastScrollIndexRevealShape { roundedRectangle = 0, circle = 1 };
enum class CQFastScrollIndexControlSize { small = 0, regular = 1, large = 2 };
enum class CQFastScrollIndexStyle { standard = 0, heatBars = 1 };
enum class CQFastScrollIndexHeatBarAlignment { trailing = 0, center = 1 };

// From a raw value; none outside the cases.
std::optional<CQFastScrollIndexRevealShape> revealShapeFromRaw(int raw);
std::optional<CQFastScrollIndexControlSize> controlSizeFromRaw(int raw);
std::optional<CQFastScrollIndexStyle> indexStyleFromRaw(int raw);
std::optional<CQFastScrollIndexHeatBarAlignment> heatBarAlignmentFromRaw(int raw);

class CQFastScrollIndexItem {
public:
  CQFastScrollIndexItem(QString sectionIdentifier, QString sectionTitle,
                        std::optional<QString> indexText)
      : sectionIdentifier_(std::move(sectionIdentifier)),
        sectionTitle(std::move(sectionTitle)),
        indexText(std::move(indexText)) {}

  const QString& sectionIdentifier() const { return sectionIdentifier_; }

  int itemCount() const { return itemCount_; }
  void setItemCount(int count) { itemCount_ = std::max(0, count); }
  double additionalBottomSpacing() const { return additionalBottomSpacing_; }
  // Infinite or non-numeric input stores 0; negative finite values are kept.
  void setAdditionalBottomSpacing(double spacing);

private:
  QString sectionIdentifier_;

public:
  QString sectionTitle;
  std::optional<QString> indexText;
  std::optional<QString> symbolName;
  std::optional<QImage> image;
  std::optional<QString> accessibilityLabel;
  std::optional<QString> tooltipText;
  bool isEnabled = true;

private:
  int itemCount_ = 0;
  double additionalBottomSpacing_ = 0;
};

using CQFastScrollIndexItemRef = std::shared_ptr<CQFastScrollIndexItem>;

class CQFastScrollIndexViewModel {
public:
  struct SizeMetrics {
    ui::EdgeInsets contentInsets;
    double itemHorizontalInset = 0;
    ui::EdgeInsets itemContentInsets;
    double minimumSlotHeight = 0;
    double spacingWeightUnit = 0;
    double visualItemHeight = 0;
    double visualItemSpacing = 0;
    QFont textFont;
    double activeSlotCornerRadius = 0;
    double interactionRevealHeight = 0;
    double activeSlotVerticalInset = 0;
    double activeSlotHorizontalInset = 0;
  };

  CQFastScrollIndexViewModel();
  explicit CQFastScrollIndexViewModel(std::vector<CQFastScrollIndexItemRef> items);

  CQFastScrollIndexControlSize controlSize() const { return controlSize_; }
  // Always rewrites the size-dependent fields, also for the current size.
  void setControlSize(CQFastScrollIndexControlSize size);
  double horizontalContentInsetOverride() const { return horizontalContentInsetOverride_; }
  void setHorizontalContentInsetOverride(double value);
  double itemHorizontalInsetOverride() const { return itemHorizontalInsetOverride_; }
  void setItemHorizontalInsetOverride(double value);

  double heatBarThickness() const { return heatBarThickness_; }
  void setHeatBarThickness(double value);
  int heatBarSaturationCount() const { return heatBarSaturationCount_; }
  void setHeatBarSaturationCount(int value) { heatBarSaturationCount_ = std::max(2, value); }
  double heatBarMinimumOpacity() const { return heatBarMinimumOpacity_; }
  void setHeatBarMinimumOpacity(double value);
  double heatBarMaximumOpacity() const { return heatBarMaximumOpacity_; }
  void setHeatBarMaximumOpacity(double value);

  // The same colour as selectedForegroundColor.
  const ui::Color& activeForegroundColor() const { return selectedForegroundColor; }
  void setActiveForegroundColor(const ui::Color& color) { selectedForegroundColor = color; }
  double preferredWidth() const { return preferredWidth(controlSize_); }

  void applyHeatBarsPreset();
  // The metrics of a control size under the model's overrides.
  SizeMetrics sizeMetrics(CQFastScrollIndexControlSize size) const;
  void applySizeMetrics(CQFastScrollIndexControlSize size);

  static double preferredWidth(CQFastScrollIndexControlSize size);
  static constexpr double kHeatBarsPreferredWidth = 20;
  static const ui::Color& heatBarRestingColor();
  static const ui::Color& heatBarCurrentColor();

  std::vector<CQFastScrollIndexItemRef> items;
  ui::EdgeInsets contentInsets{8, 2, 8, 2};
  double itemHorizontalInset = 8;
  ui::EdgeInsets itemContentInsets{0, 8, 0, 8};
  double minimumSlotHeight = 12;
  double spacingWeightUnit = 12;
  double visualItemHeight = 11;
  double visualItemSpacing = 2;
  bool centersContentVertically = true;
  QFont textFont;
  ui::Color inactiveForegroundColor = ui::Color::secondaryLabelColor();
  ui::Color currentForegroundColor = ui::Color::labelColor();
  ui::Color selectedForegroundColor = ui::Color::labelColor();
  ui::Color activeSlotFillColor = ui::Color::clearColor();
  ui::Color activeRevealColor;
  CQFastScrollIndexRevealShape revealShape = CQFastScrollIndexRevealShape::roundedRectangle;
  double activeSlotCornerRadius = 7;
  double interactionRevealHeight = 18;
  double activeSlotVerticalInset = 1;
  double activeSlotHorizontalInset = 1;
  bool animatesActiveItemScale = true;
  CQFastScrollIndexStyle style = CQFastScrollIndexStyle::standard;
  CQFastScrollIndexHeatBarAlignment heatBarAlignment = CQFastScrollIndexHeatBarAlignment::trailing;

private:
  CQFastScrollIndexControlSize controlSize_ = CQFastScrollIndexControlSize::small;
  double horizontalContentInsetOverride_ = -1;
  double itemHorizontalInsetOverride_ = -1;
  double heatBarThickness_ = 3;
  int heatBarSaturationCount_ = 9;
  double heatBarMinimumOpacity_ = 0.6;
  double heatBarMaximumOpacity_ = 0.95;
};

// The system orange of the light appearance, the reveal's default colour.
ui::Color systemOrangeColor();
// The semibold system font of the index's sizes.
QFont indexSystemFont(double pointSize, bool heavy = false);

} // namespace zentact
