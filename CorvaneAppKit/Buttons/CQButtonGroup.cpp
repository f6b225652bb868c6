#include "CorvaneAppKit/Buttons/CQButtonGroup.h"

#include "Fundex/CATransaction/Transaction.h"
#include "ui/application/GlobalDefaults.h"
#include "ui/window/Window.h"

#include <cmath>

namespace zentact {

CQButtonGroup::CQButtonGroup(const QRectF& frame) : CQTrackingView(frame) {
  setupView();
}

ui::StackView& CQButtonGroup::collapsedSegmentContainer() {
  if (!collapsedContainer_) {
    collapsedContainer_ = std::make_shared<ui::StackView>();
    collapsedContainer_->setSpacing(0);
    collapsedContainer_->setAlignment(ui::LayoutAttribute::height);
    collapsedContainer_->setDistribution(ui::StackView::Distribution::fill);
    collapsedContainer_->setOrientation(ui::LayoutOrientation::horizontal);
    collapsedContainer_->setHuggingPriority(750, ui::LayoutOrientation::horizontal);
    collapsedContainer_->setHuggingPriority(249, ui::LayoutOrientation::vertical);
    auto spacer = std::make_shared<ui::View>();
    spacer->setContentHuggingPriority(150, ui::LayoutOrientation::horizontal);
    spacer->setContentCompressionResistancePriority(150, ui::LayoutOrientation::horizontal);
    spacer->setTranslatesAutoresizingMaskIntoConstraints(false);
    spacer->heightAnchor().constraintEqualToConstant(0)->activate();
    collapsedContainer_->addArrangedSubview(spacer);
  }
  return *collapsedContainer_;
}

CQImageLabelButton& CQButtonGroup::collapsedSegmentButton() {
  if (!collapsedButton_) {
    collapsedButton_ = std::make_shared<CQImageLabelButton>();
    collapsedButton_->setStyle(Style::custom);
    collapsedButton_->setAccessibilityShowBorderForIncreasedContrast(true);
    collapsedButton_->setNormalBackgroundColor(std::nullopt);
    collapsedButton_->setMouseOverBackgroundColor(std::nullopt);
    collapsedButton_->setNormalAlphaValue(1);
    collapsedButton_->setMouseOverBackgroundLeftRightInset(2);
    collapsedButton_->setMouseOverBackgroundTopBottomInset(2);
    collapsedButton_->setContentCompressionResistancePriority(1000,
                                                              ui::LayoutOrientation::horizontal);
    collapsedButton_->setContentCompressionResistancePriority(1000,
                                                              ui::LayoutOrientation::vertical);
  }
  return *collapsedButton_;
}

Layer& CQButtonGroup::selectedBGLayer() {
  if (!selectedBGLayer_) {
    selectedBGLayer_ = std::make_shared<Layer>();
    selectedBGLayer_->setCornerRadius(10);
    selectedBGLayer_->setShadowColor(QColor::fromRgbF(0, 0, 0, 0.5f));
    selectedBGLayer_->setShadowRadius(1);
    selectedBGLayer_->setShadowOpacity(0.1f);
  }
  return *selectedBGLayer_;
}

void CQButtonGroup::setupView() {
  CQTrackingView::setupView();
  if (groupSetUp_) return;
  groupSetUp_ = true;
  setWantsLayer(true);
  layer()->setMasksToBounds(false);
  isMouseDownAllowedToMoveWindow = true;
  ignoreMouseClicksOnSelf = true;
  updateGroupStyle();
  setContentCompressionResistancePriority(499, ui::LayoutOrientation::horizontal);
  setContentHuggingPriority(contentHuggingPriority(ui::LayoutOrientation::horizontal) - 1,
                            ui::LayoutOrientation::horizontal);
  CQImageLabelButton& button = collapsedSegmentButton();
  ui::StackView& container = collapsedSegmentContainer();
  container.addArrangedSubview(collapsedButton_);
  button.setTranslatesAutoresizingMaskIntoConstraints(false);
  button.heightAnchor().constraintEqualTo(container.heightAnchor())->activate();
  selectedBGLayer();
  layer()->addSublayer(selectedBGLayer_);
  installSegmentButtons();
}

// --- settings

void CQButtonGroup::setSegmentStyle(GroupStyle style) {
  if (style == segmentStyle_) return;
  segmentStyle_ = style;
  updateCollapsedSegmentButton();
  updateGroupStyle();
  invalidateIntrinsicContentSize();
}

void CQButtonGroup::setUseGlassEffectContainer(bool use) {
  if (use == useGlass_) return;
  useGlass_ = use;
  updateCollapsedSegmentButton();
  updateGroupStyle();
  invalidateIntrinsicContentSize();
}

void CQButtonGroup::setSupportsAutomaticCollapse(bool supports) {
  if (supports == autoCollapse_) return;
  autoCollapse_ = supports;
  installSegmentButtons();
}

void CQButtonGroup::setAlwaysShowAsCollapsed(bool collapsed) {
  if (collapsed == alwaysCollapsed_) return;
  alwaysCollapsed_ = collapsed;
  setSegmentStyle(GroupStyle::collapsedAsOne);
  setSupportsAutomaticCollapse(false);
  installSegmentButtons();
}

void CQButtonGroup::setGroupColor(Color& member, const Color& color) {
  if (member == color) return;
  member = color;
  updateGroupStyle();
}

void CQButtonGroup::setSegmentBackgroundExpandedColor(const Color& color) {
  setGroupColor(expandedColor_, color);
}
void CQButtonGroup::setSegmentBackgroundCollapsedColor(const Color& color) {
  setGroupColor(collapsedColor_, color);
}
void CQButtonGroup::setSegmentMouseOverBackgroundExpandedColor(const Color& color) {
  setGroupColor(overExpandedColor_, color);
}
void CQButtonGroup::setSegmentMouseOverBackgroundCollapsedColor(const Color& color) {
  setGroupColor(overCollapsedColor_, color);
}

void CQButtonGroup::setSelectedBGBackgroundColor(const ui::Color& color) {
  if (color == selectedFill_) return;
  selectedFill_ = color;
  updateGroupStyle();
}

void CQButtonGroup::setSegmentButtons(std::vector<std::shared_ptr<CQImageButton>> buttons) {
  if (buttons == segments_) return;
  // The previous list's buttons leave the group with it.
  for (const auto& old : segments_)
    if (std::find(buttons.begin(), buttons.end(), old) == buttons.end() && old->superview() == this)
      old->removeFromSuperview();
  segments_ = std::move(buttons);
  installSegmentButtons();
  rebuildSegmentBackgroundLayers();
}

void CQButtonGroup::setSegmentBackgroundColor(const ui::Color& color) {
  if (color == plateColor_) return;
  plateColor_ = color;
  colorSegmentBackgroundLayers();
}

void CQButtonGroup::setSegmentBorderColor(const Color& color) {
  if (color == plateBorder_) return;
  plateBorder_ = color;
  colorSegmentBackgroundLayers();
}

void CQButtonGroup::setCanBecomeFirstResponder(bool can) {
  CQTrackingView::setCanBecomeFirstResponder(can);
  updateCanBecomeFirstResponder();
}

// --- segments

void CQButtonGroup::installSegmentButtons() {
  cancellables_.clear();
  for (const auto& constraint : segmentConstraints_) constraint->setActive(false);
  segmentConstraints_.clear();
  CQImageButton* previous = nullptr;
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    const auto& segment = segments_[i];
    segment->removeFromSuperview();
    addSubview(segment);
    segment->setTranslatesAutoresizingMaskIntoConstraints(false);
    segmentConstraints_.push_back(segment->topAnchor().constraintEqualTo(topAnchor()));
    segmentConstraints_.push_back(segment->bottomAnchor().constraintEqualTo(bottomAnchor()));
    segmentConstraints_.push_back(
        previous ? segment->leadingAnchor().constraintEqualTo(previous->trailingAnchor())
                 : segment->leadingAnchor().constraintEqualTo(leadingAnchor()));
    if (i + 1 == segments_.size())
      segmentConstraints_.push_back(
          segment->trailingAnchor().constraintEqualTo(trailingAnchor())->withPriority(999));
    segment->setContentHuggingPriority(1000, ui::LayoutOrientation::horizontal);
    segment->setContentCompressionResistancePriority(1000, ui::LayoutOrientation::horizontal);
    segment->setContentCompressionResistancePriority(1000, ui::LayoutOrientation::vertical);
    configureSegmentButton(*segment);
    previous = segment.get();
  }
  ui::StackView& container = collapsedSegmentContainer();
  container.setTranslatesAutoresizingMaskIntoConstraints(false);
  container.setHidden(false);
  if (container.superview()) container.removeFromSuperview();
  addSubview(collapsedContainer_);
  segmentConstraints_.push_back(container.topAnchor().constraintEqualTo(topAnchor()));
  segmentConstraints_.push_back(container.bottomAnchor().constraintEqualTo(bottomAnchor()));
  segmentConstraints_.push_back(container.leadingAnchor().constraintEqualTo(leadingAnchor()));
  segmentConstraints_.push_back(container.trailingAnchor().constraintEqualTo(trailingAnchor()));
  ui::LayoutConstraint::activate(segmentConstraints_);
  validateMode(frame().size());
  updateCornerRadii();
  invalidateIntrinsicContentSize();
}

void CQButtonGroup::configureSegmentButton(CQImageButton& segment) {
  segment.setMouseOverBackgroundLeftRightInset(2);
  segment.setMouseOverBackgroundTopBottomInset(2);
  const WeakRef weak = weakSelf();
  segment.boundsDidChangeCallback = [weak](CQTrackingView&) {
    auto* group = static_cast<CQButtonGroup*>(weak.get());
    if (!group) return;
    group->invalidateIntrinsicContentSize();
    group->refreshIndicatorWithoutAnimation();
  };
  cancellables_.push_back(
      segment.mouseClickPublisher().subscribe([weak](CQTrackingView* const& clicked) {
        auto* group = static_cast<CQButtonGroup*>(weak.get());
        auto* button = dynamic_cast<CQImageButton*>(clicked);
        if (!group || !button) return;
        long index = -1;
        for (std::size_t i = 0; i < group->segments_.size(); ++i)
          if (group->segments_[i].get() == button) {
            index = static_cast<long>(i);
            break;
          }
        group->setSelectedItem(index, true);
      }));
}

void CQButtonGroup::rebuildSegmentBackgroundLayers() {
  for (const auto& plate : plates_) plate->removeFromSuperlayer();
  plates_.clear();
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    auto plate = std::make_shared<Layer>();
    plate->setMasksToBounds(true);
    if (layer()) {
      const auto& sublayers = layer()->sublayers();
      std::size_t at = sublayers.size();
      for (std::size_t j = 0; j < sublayers.size(); ++j)
        if (sublayers[j] == selectedBGLayer_) at = j;
      layer()->insertSublayer(plate, at);
    }
    plates_.push_back(plate);
  }
  colorSegmentBackgroundLayers();
  layoutSegmentBackgroundLayers();
}

void CQButtonGroup::colorSegmentBackgroundLayers() {
  const ui::Appearance appearance = effectiveAppearance();
  for (const auto& plate : plates_) {
    plate->setBackgroundColor(plateColor_.resolved(appearance));
    if (plateBorder_) {
      plate->setBorderColor(plateBorder_->resolved(appearance));
      plate->setBorderWidth(1);
    } else {
      plate->setBorderWidth(0);
    }
  }
}

void CQButtonGroup::layoutSegmentBackgroundLayers() {
  for (std::size_t i = 0; i < segments_.size() && i < plates_.size(); ++i) {
    plates_[i]->setFrame(segments_[i]->frame().adjusted(2, 2, -2, -2));
    plates_[i]->setCornerRadius(segments_[i]->backgroundLayer()->cornerRadius());
  }
}

// --- selection

void CQButtonGroup::setSelectedItem(long index, bool animated) {
  const bool inside = index >= 0 && index < static_cast<long>(segments_.size());
  bool store = true;
  if (inside && selectedSegmentCallback) {
    auto callback = selectedSegmentCallback;
    store = callback(*this, *segments_[static_cast<std::size_t>(index)], index, animated);
  }
  if (store) selectedIndex_ = index;
  Transaction::withAnimations(animated, animated ? 0.2 : 0, [this] { updateSelectionIndicator(); });
  updateCollapsedSegmentButton();
}

void CQButtonGroup::setProgrammaticSelection(long index, bool animated) {
  selectedIndex_ = index;
  Transaction::withAnimations(animated, animated ? 0.2 : 0, [this] { updateSelectionIndicator(); });
  updateCollapsedSegmentButton();
}

bool CQButtonGroup::isSegmentSelected(const CQImageButton& button) const {
  if (selectedIndex_ == -1) return false;
  for (std::size_t i = 0; i < segments_.size(); ++i)
    if (segments_[i].get() == &button) return static_cast<long>(i) == selectedIndex_;
  return false;
}

void CQButtonGroup::updateSelectionIndicator() {
  Layer& indicator = selectedBGLayer();
  if (segmentStyle_ == GroupStyle::collapsedAsOne) {
    indicator.setOpacity(0);
    layoutSegmentBackgroundLayers();
    return;
  }
  indicator.setOpacity(selectedIndex_ == -1 ? 0 : 1);
  const ui::AccessibilityDisplayOptions options = ui::AccessibilityDisplayOptions::current();
  if (accessibilityShowBorderForIncreasedContrast() &&
      (options.increaseContrast || options.differentiateWithoutColor)) {
    indicator.setBorderWidth(1);
    indicator.setBorderColor(
        options.increaseContrast
            ? ui::Color::darkGrayColor().resolved(ui::Appearance::light())
            : ui::Color::secondaryLabelColor().withAlphaComponent(0.3).resolved(
                  effectiveAppearance()));
  } else {
    indicator.setBorderWidth(0);
  }
  const bool inside = selectedIndex_ >= 0 && selectedIndex_ < static_cast<long>(segments_.size());
  indicator.setFrame(
      inside ? segments_[static_cast<std::size_t>(selectedIndex_)]->frame().adjusted(2, 2, -2, -2)
             : QRectF());
  layoutSegmentBackgroundLayers();
}

void CQButtonGroup::refreshIndicatorWithoutAnimation() {
  Transaction::withAnimations(false, 0, [this] { updateSelectionIndicator(); });
}

// --- styles

double CQButtonGroup::fullWidth() const {
  double width = 0;
  for (const auto& segment : segments_)
    width += std::max(0.0, segment->intrinsicContentSize().width());
  return width;
}

void CQButtonGroup::validateMode(const QSizeF& size) {
  GroupStyle style = segmentStyle_;
  if (autoCollapse_) {
    if (size.width() == 0)
      style = GroupStyle::horizontal;
    else
      style = fullWidth() > size.width() ? GroupStyle::collapsedAsOne : GroupStyle::horizontal;
  }
  // The windowing layer has no live resize: the switch happens at once.
  updateSegments(style, false);
  setSegmentStyle(style);
}

void CQButtonGroup::updateSegments(GroupStyle style, bool animated) {
  (void)animated;
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    segments_[i]->setHidden(style == GroupStyle::collapsedAsOne);
    if (i < plates_.size()) plates_[i]->setOpacity(style == GroupStyle::collapsedAsOne ? 0 : 1);
  }
  collapsedSegmentContainer().setHidden(style == GroupStyle::horizontal);
  updateCanBecomeFirstResponder();
}

void CQButtonGroup::updateCanBecomeFirstResponder() {
  const bool can = canBecomeFirstResponder();
  // Each gives up first responder when it may no longer hold it.
  if (collapsedButton_) collapsedButton_->setCanBecomeFirstResponder(can);
  for (const auto& segment : segments_) segment->setCanBecomeFirstResponder(can);
}

void CQButtonGroup::updateCollapsedSegmentButton() {
  ui::StackView& container = collapsedSegmentContainer();
  if (segmentStyle_ == GroupStyle::horizontal) {
    container.setHidden(true);
    return;
  }
  container.setHidden(false);
  if (segments_.empty()) {
    container.setHidden(true);
    return;
  }
  const bool inside = selectedIndex_ >= 0 && selectedIndex_ < static_cast<long>(segments_.size());
  CQImageButton& model = *segments_[inside ? static_cast<std::size_t>(selectedIndex_) : 0];
  CQImageLabelButton& button = collapsedSegmentButton();
  button.setShowProgressIndicator(model.showProgressIndicator());
  button.setImageSize(model.imageSize());
  button.setAutomaticallyResizeImage(model.automaticallyResizeImage());
  button.setImageProvider(model.imageProvider());
  button.setOverlayImageProvider(model.overlayImageProvider());
  button.setTrailingIndicatorStyle(CQImageLabelButton::TrailingIndicatorStyle::dropDown);
  if (auto* labelled = dynamic_cast<CQImageLabelButton*>(&model)) {
    button.setInterfacePaddings(labelled->interfacePaddings());
    button.setLabelText(labelled->labelText());
    button.setLabelStyle(labelled->labelStyle());
  }
}

void CQButtonGroup::updateGroupStyle() {
  CQImageLabelButton& button = collapsedSegmentButton();
  if (useGlass_ || segmentStyle_ == GroupStyle::collapsedAsOne) {
    setStyle(Style::custom);
    animateBetweenStates = false;
    const Color clear = useGlass_ ? Color(ui::Color::clearColor()) : Color();
    setNormalBackgroundColor(clear);
    setMouseOverBackgroundColor(clear);
    showMouseOverBackgroundOnlyWhenPressed = false;
    setAccessibilityShowBorderForIncreasedContrast(false);
    if (superview()) updateBackgroundLayers();
    button.setNormalBackgroundColor(collapsedColor_);
    button.setMouseOverBackgroundColor(overCollapsedColor_);
    button.showMouseOverBackgroundOnlyWhenPressed = false;
  } else {
    setStyle(Style::circularButton);
    setMouseOverBorderColor(std::nullopt);
    animateBetweenStates = true;
    setNormalBackgroundColor(expandedColor_);
    setMouseOverBackgroundColor(overExpandedColor_);
    showMouseOverBackgroundOnlyWhenPressed = false;
    setAccessibilityShowBorderForIncreasedContrast(true);
    if (superview()) updateBackgroundLayers();
  }
  setCanBecomeFirstResponder(false);
  selectedBGLayer().setBackgroundColor(selectedFill_.resolved(effectiveAppearance()));
}

void CQButtonGroup::updateCornerRadii() {
  const double h = frame().height();
  setMouseOverBackgroundCornerRadius(0.35 * h);
  bool anyPill = false;
  for (const auto& segment : segments_) {
    if (segment->style() == Style::pillButton)
      anyPill = true;
    else
      segment->setMouseOverBackgroundCornerRadius(0.3 * h);
  }
  const double radius = anyPill ? 0.5 * h - 1 : 0.3 * h;
  selectedBGLayer().setCornerRadius(radius);
  collapsedSegmentButton().setMouseOverBackgroundCornerRadius(radius);
  layoutSegmentBackgroundLayers();
}

// --- view passes

void CQButtonGroup::accessibilityDisplayOptionsDidChange(CQTrackingView&,
                                                         const basis::Notification&) {
  refreshIndicatorWithoutAnimation();
}

QSizeF CQButtonGroup::intrinsicContentSize() const {
  const double height = collapsedButton_ ? collapsedButton_->intrinsicContentSize().height() : 0;
  return {fullWidth(), height};
}

void CQButtonGroup::setFrame(const QRectF& frame) {
  const QSizeF old = this->frame().size();
  CQTrackingView::setFrame(frame);
  if (frame.size() == old || !groupSetUp_) return;
  validateMode(frame.size());
  refreshIndicatorWithoutAnimation();
}

void CQButtonGroup::layout() {
  CQTrackingView::layout();
  refreshIndicatorWithoutAnimation();
}

void CQButtonGroup::viewDidMoveToSuperview() {
  CQTrackingView::viewDidMoveToSuperview();
  refreshIndicatorWithoutAnimation();
}

void CQButtonGroup::viewDidMoveToWindow() {
  CQTrackingView::viewDidMoveToWindow();
  refreshIndicatorWithoutAnimation();
}

void CQButtonGroup::backgroundViewDidChangeBounds() {
  CQTrackingView::backgroundViewDidChangeBounds();
  if (!groupSetUp_) return;
  updateCornerRadii();
  refreshIndicatorWithoutAnimation();
}

QString CQButtonGroup::accessibilityRole() const {
  return accessibilityRoleToUse.value_or(QLatin1String(ui::kAccessibilityGroupRole));
}

std::vector<ui::View*> CQButtonGroup::accessibilityChildren() const {
  std::vector<ui::View*> children;
  for (const auto& segment : segments_) children.push_back(segment.get());
  return children;
}

bool CQButtonGroup::accessibilityPerformPress() {
  if (!isUserInteractionEnabled()) return false;
  if (selectedIndex_ >= 0 && selectedIndex_ < static_cast<long>(segments_.size()))
    return segments_[static_cast<std::size_t>(selectedIndex_)]->accessibilityPerformPress();
  return true;
}

} // namespace zentact
