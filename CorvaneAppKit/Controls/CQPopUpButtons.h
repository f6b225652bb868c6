#pragma once
// Pop-up buttons whose width follows the item shown, so a row of controls stays tight
// around short choices. CQIntrinsicSizedPopUpButton measures a throw-away copy of
// itself that holds only the selected item. CQSelectedItemPopUpButton sizes itself with
// its CQSelectedItemPopUpButtonCell: the selected title, the room of a leading image and
// the pop-up indicator, each spacing a default a subclass of the cell may change. Other
// pop-up buttons (an info panel's own) use the cell's width formula and helpers, which
// work on any pop-up button. Every reported size is raised to the next whole point.
//
// Main thread only.

#include "ui/controls/Control.h"

#include <QFont>

#include <memory>
#include <optional>

namespace zentact {

class CQIntrinsicSizedPopUpButton : public ui::PopUpButton {
public:
  using PopUpButton::PopUpButton;
  QString className() const override { return QStringLiteral("CQIntrinsicSizedPopUpButton"); }
  // At least 14 high and as high as the bounds; as wide as the selected item needs.
  QSizeF intrinsicContentSize() const override;

private:
  std::optional<double> measuredSelectedItemFootprintWidth() const;
};

class CQSelectedItemPopUpButtonCell {
public:
  explicit CQSelectedItemPopUpButtonCell(ui::PopUpButton* controlView = nullptr)
      : controlView_(controlView) {}
  virtual ~CQSelectedItemPopUpButtonCell() = default;

  // The defaults (a subclass overrides them to change the sizing).
  virtual QSizeF buttonSize() const { return {14, 14}; }
  virtual double defaultIndicatorWidth() const { return 7; }
  virtual double defaultIndicatorRightMargin() const { return 2; }
  virtual double defaultTitleToIndicatorSpacing() const { return 3; }
  virtual double defaultCellHorizontalPadding() const { return 1; }
  virtual double defaultLayoutProbeWidth() const { return 4096; }
  virtual double defaultMaximumMeasuredLeadingInset() const { return 64; }
  double indicatorWidth() const { return defaultIndicatorWidth(); }
  double indicatorRightMargin() const { return defaultIndicatorRightMargin(); }
  double titleToIndicatorSpacing() const { return defaultTitleToIndicatorSpacing(); }
  double cellHorizontalPadding() const { return defaultCellHorizontalPadding(); }
  double layoutProbeWidth() const { return defaultLayoutProbeWidth(); }
  double maximumMeasuredLeadingInset() const { return defaultMaximumMeasuredLeadingInset(); }

  ui::PopUpButton* controlView() const { return controlView_; }
  void setControlView(ui::PopUpButton* view) { controlView_ = view; }
  // The control view's font unless set; the system font without either.
  QFont font() const;
  void setFont(const std::optional<QFont>& font) { font_ = font; }
  bool isRightAligned() const { return rightAligned_; }
  void setRightAligned(bool right) { rightAligned_ = right; }

  // padding + inset + title width + right margin + indicator + spacing, raised to the
  // next whole point, at least the minimum width. No font means the system font.
  static double preferredSelectedItemWidth(const QString& title, const std::optional<QFont>& font,
                                           double titleLeadingInset, double minimumWidth,
                                           double indicatorWidth, double indicatorRightMargin,
                                           double titleToIndicatorSpacing,
                                           double horizontalPadding);
  // Helpers over any pop-up button: the title shown, whether a leading image comes
  // before it, the title's inset measured in a wide probe (capped at 64), and its
  // preferred width (its cell's answer for a CQSelectedItemPopUpButton with a cell).
  static QString currentTitle(const ui::PopUpButton& button);
  static bool hasLeadingImage(const ui::PopUpButton& button);
  static double titleLeadingInsetFromLayoutProbe(const ui::PopUpButton& button, double height);
  static double preferredSelectedItemWidth(const ui::PopUpButton& button, double height);
  // Where a pop-up button draws its title within the bounds.
  static QRectF platformTitleRect(const ui::PopUpButton& button, const QRectF& bounds);

  // Where this cell draws its title; the platform's place unless a subclass changes it.
  virtual QRectF titleRectForBounds(const QRectF& bounds) const;
  virtual QString currentTitleForSizing() const;
  virtual bool hasLeadingImageForCurrentSelection() const;
  virtual double currentTitleWidthForSizing() const;
  // Measured against the platform's title place, never this cell's own (which may
  // depend on the width being computed).
  virtual double titleLeadingInsetFromSuperLayout(double height) const;
  virtual double resolvedLayoutHeight(const QRectF& bounds) const;
  virtual QSizeF contentDrivenCellSize(double height) const;
  virtual double preferredSelectedItemWidth(double height) const;
  QSizeF cellSize() const { return contentDrivenCellSize(resolvedLayoutHeight(QRectF())); }
  QSizeF cellSizeForBounds(const QRectF& bounds) const {
    return contentDrivenCellSize(resolvedLayoutHeight(bounds));
  }

private:
  double leadingInset(double height) const;
  ui::PopUpButton* controlView_;
  std::optional<QFont> font_;
  bool rightAligned_ = false;
};

class CQSelectedItemPopUpButton : public ui::PopUpButton {
public:
  static constexpr QSizeF kDefaultMinimumIntrinsicSize{14, 14};
  using PopUpButton::PopUpButton;
  QString className() const override { return QStringLiteral("CQSelectedItemPopUpButton"); }

  QSizeF minimumIntrinsicSize() const { return minimumIntrinsicSize_; }
  void setMinimumIntrinsicSize(const QSizeF& size);
  // None until the caller installs the cell it wants.
  CQSelectedItemPopUpButtonCell* cell() const { return cell_.get(); }
  void setCell(std::unique_ptr<CQSelectedItemPopUpButtonCell> cell);

  // The width the selected item needs at the height; none when it comes to 0.
  virtual std::optional<double> preferredSelectedItemWidth(double height) const;
  QSizeF intrinsicContentSize() const override;
  QSizeF cellSizeForBounds(const QRectF& bounds) const override;

private:
  QSizeF minimumIntrinsicSize_ = kDefaultMinimumIntrinsicSize;
  std::unique_ptr<CQSelectedItemPopUpButtonCell> cell_;
};

} // namespace zentact
