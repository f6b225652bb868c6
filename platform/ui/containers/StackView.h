#pragma once
// ui::StackView: lays out its arranged subviews in a row or a column with constraints.
//
// Along the axis the distribution decides sizes and gaps (fill: by the views' hugging
// and compression; fillEqually: equal sizes; fillProportionally: in proportion to
// their wanted sizes; equalSpacing: equal gaps; equalCentering: equal distances between
// centres; gravityAreas: packed at the leading edge, the stack hugging its content at
// its own hugging priority). Across it the alignment places them (an edge, the centre,
// a baseline, or the full width or height); every view stays inside the edge insets.
//
// Arranged subviews are subviews too and stop translating their autoresizing masks.
// With detachesHiddenViews (the default) a hidden arranged view leaves the view tree,
// and with it the constraints that tied it to views outside, and comes back when shown;
// it stays in arrangedSubviews throughout. Removing an arranged view from its superview
// also removes it from arrangedSubviews; removeArrangedSubview keeps it as a subview.
//
// The arrangement is constraints the stack keeps for itself (made again whenever an
// arranged view, a property or a visibility changes), not LayoutConstraint objects.
//
// Threads: main thread only.

#include "ui/view/View.h"

#include <map>

namespace ui {

class StackView : public View {
public:
  enum class Distribution {
    gravityAreas = -1,
    fill = 0,
    fillEqually = 1,
    fillProportionally = 2,
    equalSpacing = 3,
    equalCentering = 4,
  };
  // customSpacingAfter() of a view without custom spacing.
  static constexpr double kUseDefaultSpacing = 3.40282347e38;

  explicit StackView(const QRectF& frame = QRectF());
  ~StackView() override;
  QString className() const override { return QStringLiteral("NSStackView"); }
  // Arranged views run from the top.
  bool isFlipped() const override { return true; }

  LayoutOrientation orientation() const { return orientation_; }
  // Also moves the alignment to the centre of the new cross axis when it was the centre
  // of the old one.
  void setOrientation(LayoutOrientation orientation);
  LayoutAttribute alignment() const { return alignment_; }
  void setAlignment(LayoutAttribute alignment);
  Distribution distribution() const { return distribution_; }
  void setDistribution(Distribution distribution);
  double spacing() const { return spacing_; }
  void setSpacing(double spacing);
  EdgeInsets edgeInsets() const { return insets_; }
  void setEdgeInsets(const EdgeInsets& insets);
  bool detachesHiddenViews() const { return detaches_; }
  void setDetachesHiddenViews(bool detaches);
  void setCustomSpacing(double spacing, const View* afterView);
  double customSpacingAfter(const View* view) const;
  // How strongly the stack hugs its content, per orientation (default 250).
  LayoutPriority huggingPriority(LayoutOrientation orientation) const;
  void setHuggingPriority(LayoutPriority priority, LayoutOrientation orientation);

  const std::vector<std::shared_ptr<View>>& arrangedSubviews() const { return arranged_; }
  void addArrangedSubview(std::shared_ptr<View> view);
  void insertArrangedSubview(std::shared_ptr<View> view, std::size_t index);
  void removeArrangedSubview(View* view);
  // The arranged views that take part in the layout now.
  std::vector<View*> visibleArrangedSubviews() const;

  void addItemConstraints(LayoutEngine& engine) override;
  void arrangedSubviewDidChangeHidden(View* view) override;
  void willRemoveSubview(View* subview) override;

private:
  void rearrange();
  void syncDetached();
  std::vector<layout::LinearConstraint> makeArrangement() const;

  std::vector<std::shared_ptr<View>> arranged_;
  std::map<const View*, double> customSpacing_;
  std::vector<layout::LinearConstraint> arrangement_;
  // How far the content reaches along the axis (gravity areas) and on both sides across.
  layout::Variable mainExtent_, crossExtentStart_, crossExtentEnd_;
  LayoutOrientation orientation_ = LayoutOrientation::horizontal;
  LayoutAttribute alignment_ = LayoutAttribute::centerY;
  Distribution distribution_ = Distribution::gravityAreas;
  double spacing_ = 8;
  EdgeInsets insets_;
  LayoutPriority stackHugging_[2] = {kLayoutPriorityDefaultLow, kLayoutPriorityDefaultLow};
  bool detaches_ = true;
  bool detaching_ = false;
};

} // namespace ui
