#pragma once
// CQImageLabelButton: the image button with a one-line label beside the image and an
// optional small trailing indicator (a drop-down arrow or a disclosure chevron). Image,
// label and indicator sit in a horizontal stack inset by InterfacePaddings; the parts
// show by the label style and by what there is to show, and the button's natural size
// is computed from them. The label's colour follows the tracking state (rest, mouse
// over, selected). CQFillerView is the fixed-width spacer between the parts.
//
// Main thread only.

#include "CorvaneAppKit/Buttons/CQImageButton.h"
#include "CorvaneAppKit/Labels/CQMaskingLabel.h"

#include "ui/containers/StackView.h"
#include "ui/layout/LayoutTypes.h"

namespace zentact {

struct InterfacePaddings {
  double leading = 0;
  double trailing = 0;
  double top = 0;
  double bottom = 0;

  ui::EdgeInsets toEdgeInsets() const { return {top, leading, bottom, trailing}; }
  bool operator==(const InterfacePaddings&) const = default;

  static InterfacePaddings zeroPaddings() { return {}; }
  static InterfacePaddings imageLabelPaddings() { return {8, 8, 0, 0}; }
  static InterfacePaddings imageLabelSmallPaddings() { return {4, 4, 0, 0}; }
  static InterfacePaddings imageLabelTinyPaddings() { return {2, 2, 0, 0}; }
};

// As wide as fillWidth, with no height of its own.
class CQFillerView : public ui::View {
public:
  explicit CQFillerView(const QRectF& frame = QRectF()) : View(frame) {}
  QString className() const override { return QStringLiteral("CQFillerView"); }
  double fillWidth = 0;
  QSizeF intrinsicContentSize() const override { return {fillWidth, 0}; }
};

class CQImageLabelButton : public CQImageButton {
public:
  enum class Style { imageAndLabel, imageOnly, labelOnly };
  enum class TrailingIndicatorStyle { none, dropDown, disclosure };

  // Paddings 8/8/0/0, a caching provider without callbacks, images of 16 points and a
  // click callback that does nothing; the frame is not used.
  explicit CQImageLabelButton(const QRectF& frame = QRectF());
  // From an interface archive: paddings 8/8/0/0 and no image provider.
  explicit CQImageLabelButton(basis::KeyedUnarchiver& coder);
  CQImageLabelButton(const std::optional<QString>& id,
                     const std::optional<basis::AttributedString>& label,
                     std::shared_ptr<ImageProvider> images, double imageSize,
                     InterfacePaddings paddings, ViewCallback clickHandler);
  QString className() const override { return QStringLiteral("CQImageLabelButton"); }

  const QString& labelText() const { return labelText_; }
  void setLabelText(const QString& text);
  Style labelStyle() const { return labelStyle_; }
  void setLabelStyle(Style style);
  const ui::Color& labelColor() const { return labelColor_; }
  void setLabelColor(const ui::Color& color);
  bool usesAttributedString() const { return usesAttributedString_; }
  void setUsesAttributedString(bool uses);
  ui::TextAlignment labelTextAlignment() const { return alignment_; }
  void setLabelTextAlignment(ui::TextAlignment alignment);
  const std::optional<ui::Color>& mouseOverLabelColor() const { return mouseOverLabelColor_; }
  void setMouseOverLabelColor(const std::optional<ui::Color>& color);
  const std::optional<ui::Color>& selectedLabelColor() const { return selectedLabelColor_; }
  void setSelectedLabelColor(const std::optional<ui::Color>& color);
  // Takes effect at the next change of the indicator style, and in the natural size.
  double trailingIndicatorSize = 7;
  TrailingIndicatorStyle trailingIndicatorStyle() const { return indicatorStyle_; }
  void setTrailingIndicatorStyle(TrailingIndicatorStyle style);
  const InterfacePaddings& interfacePaddings() const { return paddings_; }
  void setInterfacePaddings(const InterfacePaddings& paddings);
  double labelPadding() const { return labelPadding_; }
  void setLabelPadding(double padding);
  double indicatorPadding() const { return indicatorPadding_; }
  void setIndicatorPadding(double padding);
  double labelVerticalOffset() const { return labelVerticalOffset_; }
  void setLabelVerticalOffset(double offset);

  ui::StackView& hStack();
  CQMaskingLabel& label() { return *label_; }
  CQFillerView& labelLeadingFiller();
  CQFillerView& indicatorLeadingFiller();
  CQIntrinsicSizedImageView& indicatorView();

  void setupView() override;
  ui::LayoutPriority progressWidthConstraintPriority() const override { return 1000; }
  void startStopProgress() override;
  void mouseStateDidChange(CQTrackingView& view, TrackingViewStates states,
                           MouseStateChangeType kind) override;
  void selectionDidChange(CQTrackingView& view, bool from, bool to, bool animated) override;
  void imageDidChange(CQImageButton& button) override;
  QSizeF intrinsicContentSize() const override;
  QString accessibilityLabel() const override;
  QString accessibilityTitle() const override;
  QString accessibilityHelp() const override;
  QString accessibilityValue() const override;

  void setEffectiveLabelColor();

private:
  void refreshArrangedViews();
  bool showsImage() const;
  bool showsLabel() const;
  void pinStack();
  void setFillerPadding(double& member, CQFillerView& filler, double padding);
  static std::shared_ptr<CQFillerView> makeFiller();

  QString labelText_;
  Style labelStyle_ = Style::imageAndLabel;
  ui::Color labelColor_ = ui::Color::labelColor();
  bool usesAttributedString_ = true;
  ui::TextAlignment alignment_ = ui::TextAlignment::natural;
  std::optional<ui::Color> mouseOverLabelColor_;
  std::optional<ui::Color> selectedLabelColor_;
  TrailingIndicatorStyle indicatorStyle_ = TrailingIndicatorStyle::none;
  InterfacePaddings paddings_;
  double labelPadding_ = 4;
  double indicatorPadding_ = 4;
  double labelVerticalOffset_ = 0;
  std::shared_ptr<ui::StackView> hStack_;
  std::shared_ptr<CQFillerView> labelLeadingFiller_;
  std::shared_ptr<CQMaskingLabel> label_ = std::make_shared<CQMaskingLabel>();
  std::shared_ptr<CQFillerView> indicatorLeadingFiller_;
  std::shared_ptr<CQIntrinsicSizedImageView> indicatorView_;
  std::shared_ptr<ui::LayoutConstraint> labelCenterYConstraint_;
  std::vector<std::shared_ptr<ui::LayoutConstraint>> stackEdges_;
  std::optional<ui::Color> currentColor_;
  bool labelSetUp_ = false;
};

} // namespace zentact
