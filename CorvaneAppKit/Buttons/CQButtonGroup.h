#pragma once
// CQButtonGroup: a segmented control of image buttons. The segments sit side by side;
// a shadowed indicator layer moves behind the selected one; when the row does not fit
// the group's width, the group collapses into one drop-down style button that mirrors
// the selected segment's image and label.
//
// The group takes no clicks itself: each segment's click publisher reports to it, and it
// turns a click into a selection after asking selectedSegmentCallback for consent.
// Owners select with consent (setSelectedItem) or without (setProgrammaticSelection).
// Installing a new list of segments takes the previous list's buttons out of the group.
//
// Main thread only. Segments refer back to the group weakly.

#include "CorvaneAppKit/Buttons/CQImageLabelButton.h"

namespace zentact {

class CQButtonGroup : public CQTrackingView {
public:
  enum class GroupStyle { horizontal, collapsedAsOne };
  using SegmentCallback =
      std::function<bool(CQButtonGroup&, CQImageButton& segment, long index, bool animated)>;

  explicit CQButtonGroup(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("CQButtonGroup"); }

  ui::StackView& collapsedSegmentContainer();
  CQImageLabelButton& collapsedSegmentButton();
  void setCollapsedSegmentButton(std::shared_ptr<CQImageLabelButton> button) {
    collapsedButton_ = std::move(button);
  }
  Layer& selectedBGLayer();
  GroupStyle segmentStyle() const { return segmentStyle_; }
  bool useGlassEffectContainer() const { return useGlass_; }
  void setUseGlassEffectContainer(bool use);
  bool supportsAutomaticCollapse() const { return autoCollapse_; }
  void setSupportsAutomaticCollapse(bool supports);
  bool alwaysShowAsCollapsed() const { return alwaysCollapsed_; }
  void setAlwaysShowAsCollapsed(bool collapsed);
  const Color& segmentBackgroundExpandedColor() const { return expandedColor_; }
  void setSegmentBackgroundExpandedColor(const Color& color);
  const Color& segmentBackgroundCollapsedColor() const { return collapsedColor_; }
  void setSegmentBackgroundCollapsedColor(const Color& color);
  const Color& segmentMouseOverBackgroundExpandedColor() const { return overExpandedColor_; }
  void setSegmentMouseOverBackgroundExpandedColor(const Color& color);
  const Color& segmentMouseOverBackgroundCollapsedColor() const { return overCollapsedColor_; }
  void setSegmentMouseOverBackgroundCollapsedColor(const Color& color);
  const ui::Color& selectedBGBackgroundColor() const { return selectedFill_; }
  void setSelectedBGBackgroundColor(const ui::Color& color);
  const std::vector<std::shared_ptr<CQImageButton>>& segmentButtons() const { return segments_; }
  void setSegmentButtons(std::vector<std::shared_ptr<CQImageButton>> buttons);
  const std::vector<std::shared_ptr<Layer>>& segmentBackgroundLayers() const { return plates_; }
  const ui::Color& segmentBackgroundColor() const { return plateColor_; }
  void setSegmentBackgroundColor(const ui::Color& color);
  const Color& segmentBorderColor() const { return plateBorder_; }
  void setSegmentBorderColor(const Color& color);
  long selectedIndex() const { return selectedIndex_; }
  SegmentCallback selectedSegmentCallback;

  void setSelectedItem(long index, bool animated);
  void setProgrammaticSelection(long index, bool animated);
  bool isSegmentSelected(const CQImageButton& button) const;

  void setupView() override;
  void setCanBecomeFirstResponder(bool can) override;
  void accessibilityDisplayOptionsDidChange(CQTrackingView& view,
                                            const basis::Notification& notification) override;
  QSizeF intrinsicContentSize() const override;
  void setFrame(const QRectF& frame) override;
  void layout() override;
  void viewDidMoveToSuperview() override;
  void viewDidMoveToWindow() override;
  void backgroundViewDidChangeBounds() override;
  bool isAccessibilityElement() const override { return true; }
  QString accessibilityRole() const override;
  std::vector<ui::View*> accessibilityChildren() const;
  bool accessibilityPerformPress() override;

  void updateGroupStyle();
  void updateCanBecomeFirstResponder();
  void updateSegments(GroupStyle style, bool animated);
  void validateMode(const QSizeF& size);

private:
  void setSegmentStyle(GroupStyle style);
  void installSegmentButtons();
  void configureSegmentButton(CQImageButton& segment);
  void rebuildSegmentBackgroundLayers();
  void colorSegmentBackgroundLayers();
  void layoutSegmentBackgroundLayers();
  void updateSelectionIndicator();
  void refreshIndicatorWithoutAnimation();
  void updateCollapsedSegmentButton();
  void updateCornerRadii();
  double fullWidth() const;
  void setGroupColor(Color& member, const Color& color);

  std::shared_ptr<ui::StackView> collapsedContainer_;
  std::shared_ptr<CQImageLabelButton> collapsedButton_;
  std::vector<basis::ObservationToken> cancellables_;
  std::shared_ptr<Layer> selectedBGLayer_;
  GroupStyle segmentStyle_ = GroupStyle::horizontal;
  bool useGlass_ = false;
  bool autoCollapse_ = true;
  bool alwaysCollapsed_ = false;
  Color expandedColor_;
  Color collapsedColor_;
  Color overExpandedColor_ = ui::Color::quaternaryLabelColor().withAlphaComponent(0.05);
  Color overCollapsedColor_;
  ui::Color selectedFill_ = ui::Color::controlBackgroundColor();
  std::vector<std::shared_ptr<CQImageButton>> segments_;
  std::vector<std::shared_ptr<ui::LayoutConstraint>> segmentConstraints_;
  std::vector<std::shared_ptr<Layer>> plates_;
  ui::Color plateColor_ = ui::Color::clearColor();
  Color plateBorder_;
  long selectedIndex_ = -1;
  bool groupSetUp_ = false;
};

} // namespace zentact
