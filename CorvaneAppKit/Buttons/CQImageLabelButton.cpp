#include "CorvaneAppKit/Buttons/CQImageLabelButton.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "Kitwork/NSView+AnimatedProxy.h"
#include "ui/window/Window.h"

#include <cmath>
#include <iostream>

namespace zentact {

namespace {
const char* flag(bool value) {
  return value ? "true" : "false";
}
} // namespace

CQImageLabelButton::CQImageLabelButton(const QRectF& frame)
    : CQImageButton(std::nullopt, std::make_shared<ImageProvider>(true), 16, nullptr) {
  (void)frame;
  paddings_ = InterfacePaddings::imageLabelPaddings();
  setupView();
  mouseClickedCallback = [](CQTrackingView&) {};
}

CQImageLabelButton::CQImageLabelButton(basis::KeyedUnarchiver& coder) : CQImageButton(coder) {
  paddings_ = InterfacePaddings::imageLabelPaddings();
  setupView();
}

CQImageLabelButton::CQImageLabelButton(const std::optional<QString>& id,
                                       const std::optional<basis::AttributedString>& text,
                                       std::shared_ptr<ImageProvider> images, double imageSize,
                                       InterfacePaddings paddings, ViewCallback clickHandler)
    : CQImageButton(id, std::move(images), imageSize, std::move(clickHandler)) {
  if (text) {
    labelText_ = text->string();
    label_->setAttributedStringValue(*text);
  }
  paddings_ = paddings;
  setupView();
}

std::shared_ptr<CQFillerView> CQImageLabelButton::makeFiller() {
  auto filler = std::make_shared<CQFillerView>();
  filler->fillWidth = 4;
  filler->setContentHuggingPriority(1000, ui::LayoutOrientation::horizontal);
  filler->setContentHuggingPriority(249, ui::LayoutOrientation::vertical);
  return filler;
}

ui::StackView& CQImageLabelButton::hStack() {
  if (!hStack_) hStack_ = std::make_shared<ui::StackView>();
  return *hStack_;
}

CQFillerView& CQImageLabelButton::labelLeadingFiller() {
  if (!labelLeadingFiller_) labelLeadingFiller_ = makeFiller();
  return *labelLeadingFiller_;
}

CQFillerView& CQImageLabelButton::indicatorLeadingFiller() {
  if (!indicatorLeadingFiller_) indicatorLeadingFiller_ = makeFiller();
  return *indicatorLeadingFiller_;
}

CQIntrinsicSizedImageView& CQImageLabelButton::indicatorView() {
  if (!indicatorView_) indicatorView_ = std::make_shared<CQIntrinsicSizedImageView>();
  return *indicatorView_;
}

void CQImageLabelButton::setupView() {
  CQImageButton::setupView();
  if (labelSetUp_) return;
  labelSetUp_ = true;
  isMouseDownAllowedToMoveWindow = false;
  ui::StackView& stack = hStack();
  addSubview(hStack_);
  pinStack();
  stack.setDetachesHiddenViews(true);
  stack.setDistribution(ui::StackView::Distribution::fill);
  stack.setAlignment(ui::LayoutAttribute::leading);
  stack.setSpacing(0);
  stack.setHuggingPriority(1000, ui::LayoutOrientation::horizontal);
  stack.setHuggingPriority(750, ui::LayoutOrientation::vertical);
  stack.setOrientation(ui::LayoutOrientation::horizontal);
  ui::View& container = imageProgressViewContainer();
  labelLeadingFiller();
  indicatorLeadingFiller();
  indicatorView();
  stack.addArrangedSubview(container.shared_from_this());
  stack.addArrangedSubview(labelLeadingFiller_);
  stack.addArrangedSubview(label_);
  stack.addArrangedSubview(indicatorLeadingFiller_);
  stack.addArrangedSubview(indicatorView_);
  indicatorView_->setTranslatesAutoresizingMaskIntoConstraints(false);
  container.setContentHuggingPriority(1000, ui::LayoutOrientation::horizontal);
  labelCenterYConstraint_ =
      label_->centerYAnchor().constraintEqualTo(centerYAnchor(), labelVerticalOffset_);
  ui::LayoutConstraint::activate(
      {labelCenterYConstraint_, imageIconHeightConstraint, imageIconWidthConstraint,
       container.centerYAnchor().constraintEqualTo(label_->centerYAnchor()),
       indicatorView_->centerYAnchor().constraintEqualTo(label_->centerYAnchor(), 1)});
  label_->setMaximumNumberOfLines(1);
  label_->setLineBreakMode(ui::LineBreakMode::clipping);
  label_->setAlignment(alignment_);
  label_->setContentHuggingPriority(750, ui::LayoutOrientation::horizontal);
  label_->setContentHuggingPriority(1000, ui::LayoutOrientation::vertical);
  label_->setContentCompressionResistancePriority(750, ui::LayoutOrientation::horizontal);
  label_->setContentCompressionResistancePriority(1000, ui::LayoutOrientation::vertical);
  indicatorLeadingFiller_->setHidden(true);
  indicatorView_->setHidden(true);
  refreshArrangedViews();
}

void CQImageLabelButton::pinStack() {
  for (const auto& edge : stackEdges_) edge->setActive(false);
  ui::StackView& stack = hStack();
  stack.setTranslatesAutoresizingMaskIntoConstraints(false);
  stackEdges_ = {stack.topAnchor().constraintEqualTo(topAnchor(), paddings_.top),
                 stack.bottomAnchor().constraintEqualTo(bottomAnchor(), -paddings_.bottom),
                 stack.leadingAnchor().constraintEqualTo(leadingAnchor(), paddings_.leading),
                 stack.trailingAnchor().constraintEqualTo(trailingAnchor(), -paddings_.trailing)};
  ui::LayoutConstraint::activate(stackEdges_);
}

void CQImageLabelButton::setLabelText(const QString& text) {
  if (text == labelText_) return;
  labelText_ = text;
  setEffectiveLabelColor();
  refreshArrangedViews();
}

void CQImageLabelButton::setLabelStyle(Style style) {
  if (style == labelStyle_) return;
  labelStyle_ = style;
  refreshArrangedViews();
  if (window() && superview()) superview()->layoutSubtreeIfNeeded();
}

void CQImageLabelButton::setLabelColor(const ui::Color& color) {
  if (color == labelColor_) return;
  labelColor_ = color;
  setEffectiveLabelColor();
}

void CQImageLabelButton::setUsesAttributedString(bool uses) {
  if (uses == usesAttributedString_) return;
  usesAttributedString_ = uses;
  setEffectiveLabelColor();
}

void CQImageLabelButton::setLabelTextAlignment(ui::TextAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  label_->setAlignment(alignment);
  label_->setStringValue(QString());
  setEffectiveLabelColor();
}

void CQImageLabelButton::setMouseOverLabelColor(const std::optional<ui::Color>& color) {
  if (color == mouseOverLabelColor_) return;
  mouseOverLabelColor_ = color;
  setEffectiveLabelColor();
}

void CQImageLabelButton::setSelectedLabelColor(const std::optional<ui::Color>& color) {
  if (color == selectedLabelColor_) return;
  selectedLabelColor_ = color;
  setEffectiveLabelColor();
}

void CQImageLabelButton::setTrailingIndicatorStyle(TrailingIndicatorStyle style) {
  if (style == indicatorStyle_) return;
  indicatorStyle_ = style;
  CQIntrinsicSizedImageView& indicator = indicatorView();
  if (style == TrailingIndicatorStyle::none) {
    indicator.setImage(QImage());
    animatedProxyIfNeeded(indicator).view().setHidden(true);
  } else {
    std::shared_ptr<ui::Image> image = style == TrailingIndicatorStyle::dropDown
                                           ? ui::Image::named(QStringLiteral("arrowDown"))
                                           : ui::Image::named(QStringLiteral("chevron.right"));
    if (!image && style == TrailingIndicatorStyle::dropDown)
      image = ui::Image::systemSymbol(QStringLiteral("chevron.down"));
    indicator.setImage(image ? image->bitmap(backingScaleFactor()) : QImage());
    indicator.setFrameSize(QSizeF(trailingIndicatorSize, trailingIndicatorSize));
    animatedProxyIfNeeded(indicator).view().setHidden(false);
  }
  refreshArrangedViews();
}

void CQImageLabelButton::setInterfacePaddings(const InterfacePaddings& paddings) {
  if (paddings == paddings_) return;
  paddings_ = paddings;
  if (labelSetUp_) pinStack();
  refreshArrangedViews();
}

void CQImageLabelButton::setFillerPadding(double& member, CQFillerView& filler, double padding) {
  if (padding == member) return;
  member = padding;
  filler.fillWidth = padding;
  filler.invalidateIntrinsicContentSize();
  refreshArrangedViews();
}

void CQImageLabelButton::setLabelPadding(double padding) {
  setFillerPadding(labelPadding_, labelLeadingFiller(), padding);
}

void CQImageLabelButton::setIndicatorPadding(double padding) {
  setFillerPadding(indicatorPadding_, indicatorLeadingFiller(), padding);
}

void CQImageLabelButton::setLabelVerticalOffset(double offset) {
  if (offset == labelVerticalOffset_) return;
  labelVerticalOffset_ = offset;
  if (labelCenterYConstraint_) labelCenterYConstraint_->setConstant(offset);
}

void CQImageLabelButton::setEffectiveLabelColor() {
  const TrackingViewStates s = currentTrackingStates();
  ui::Color c = labelColor_;
  if (isUserInteractionEnabled() || alwaysTrackMouseEvenWhenDisabled) {
    if (s.contains(TrackingViewStates::selected()) && selectedLabelColor_)
      c = *selectedLabelColor_;
    else if (s.contains(TrackingViewStates::over()))
      c = mouseOverLabelColor_ ? *mouseOverLabelColor_ : labelColor_;
  }
  if (currentColor_ && *currentColor_ == c && label_->stringValue() == labelText_) return;
  currentColor_ = c;
  if (!usesAttributedString_) label_->setAttributedStringValue(basis::AttributedString());
  const QColor resolved = c.resolved(effectiveAppearance());
  label_->setTextColor(resolved);
  label_->setStringValue(labelText_);
  if (usesAttributedString_) {
    basis::AttributedString text(labelText_);
    attributed::ParagraphStyle paragraph;
    paragraph.alignment = alignment_;
    const basis::TextRange all{0, labelText_.size()};
    text.addAttribute(attributed::kForegroundColorAttribute, attributed::colorValue(resolved), all);
    text.addAttribute(attributed::kParagraphStyleAttribute,
                      attributed::paragraphStyleValue(paragraph), all);
    label_->setAttributedStringValue(text);
  }
}

bool CQImageLabelButton::showsImage() const {
  if (showProgressIndicator()) return true;
  if (labelStyle_ == Style::labelOnly) return false;
  auto* self = const_cast<CQImageLabelButton*>(this);
  CQIntrinsicSizedImageView& image = self->imageView();
  return shownImage() && !image.isHidden() && image.intrinsicContentSize().width() != 0;
}

bool CQImageLabelButton::showsLabel() const {
  return labelStyle_ != Style::imageOnly && label_->intrinsicContentSize().width() != 0;
}

void CQImageLabelButton::refreshArrangedViews() {
  if (!labelSetUp_) return;
  const bool image = showsImage();
  const bool text = showsLabel();
  animatedProxyIfNeeded(imageProgressViewContainer()).view().setHidden(!image);
  animatedProxyIfNeeded(labelLeadingFiller()).view().setHidden(!(text && image));
  animatedProxyIfNeeded(*label_).view().setHidden(!text);
  const bool indicator = indicatorStyle_ != TrailingIndicatorStyle::none;
  animatedProxyIfNeeded(indicatorLeadingFiller()).view().setHidden(!indicator);
  animatedProxyIfNeeded(indicatorView()).view().setHidden(!indicator);
  if (debugMouseEvents)
    std::cout << "IMAGE BUTTON REFRESH: " << label_->stringValue().toStdString()
              << " -> Icon: " << flag(image) << ", Label: " << flag(text)
              << ", Indicator: " << flag(indicator) << std::endl;
  invalidateIntrinsicContentSize();
}

void CQImageLabelButton::startStopProgress() {
  CQImageButton::startStopProgress();
  refreshArrangedViews();
  if (window() && superview()) superview()->layoutSubtreeIfNeeded();
}

void CQImageLabelButton::mouseStateDidChange(CQTrackingView&, TrackingViewStates,
                                             MouseStateChangeType) {
  setEffectiveImage(false);
  setEffectiveLabelColor();
}

void CQImageLabelButton::selectionDidChange(CQTrackingView&, bool, bool, bool) {
  setEffectiveImage(false);
  setEffectiveLabelColor();
}

void CQImageLabelButton::imageDidChange(CQImageButton&) {
  refreshArrangedViews();
}

QSizeF CQImageLabelButton::intrinsicContentSize() const {
  const bool image = showsImage();
  const bool text = showsLabel();
  double iw = 0, ih = 0;
  if (image) {
    const QSizeF shown = shownImage() ? shownImage()->size() : QSizeF(0, 0);
    iw = std::max(imageSize(), shown.width());
    ih = std::max(imageSize(), shown.height());
  }
  if (showProgressIndicator() && circularProgress()) {
    iw = circularProgress()->frame().width();
    ih = circularProgress()->frame().height();
  }
  const QSizeF l = text ? label_->intrinsicContentSize() : QSizeF(0, 0);
  const bool indicator = indicatorStyle_ != TrailingIndicatorStyle::none;
  const double dw = indicator ? trailingIndicatorSize : 0;
  const double width = paddings_.leading + std::ceil(iw) + (image && text ? labelPadding_ : 0) +
                       std::ceil(l.width()) + (indicator ? indicatorPadding_ + labelPadding_ : 0) +
                       std::ceil(dw) + paddings_.trailing;
  const double height = paddings_.top + paddings_.bottom + std::max(l.height(), ih) + 4;
  if (debugMouseEvents)
    std::cout << "IMAGE BUTTON: " << label_->stringValue().toStdString() << " -> " << width << " x "
              << height << std::endl;
  return {width, height};
}

QString CQImageLabelButton::accessibilityLabel() const {
  return accessibilityTitleText.value_or(labelText_);
}

QString CQImageLabelButton::accessibilityTitle() const {
  return accessibilityTitleText.value_or(labelText_);
}

QString CQImageLabelButton::accessibilityHelp() const {
  return accessibilityHelpText.value_or(labelText_);
}

QString CQImageLabelButton::accessibilityValue() const {
  return accessibilityTitle();
}

} // namespace zentact
