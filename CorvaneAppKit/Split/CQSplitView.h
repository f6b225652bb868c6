#pragma once
// The kit's three-pane split view: a first pane (top or leading), a center pane and an
// optional second pane (bottom or trailing). The side panes have a minimum and an
// optional maximum size, are resized by dragging the bar between them and the center
// pane, and collapse or expand with a spring; a pill handle beside each bar toggles its
// pane on a click. Everything is laid out with constraints kept in one dictionary per
// container by short keys ("top", "minSize", "pos>=firstView.minSize"): moving a pane
// edge changes one constant. Sizes and collapsed flags are saved in the user defaults
// (SplitViewState) and restored when the view is built.
//
// The *leading offset* is the constant of the center container's "top" (vertical) or
// "leading" (horizontal) constraint, the first pane's size; the *trailing offset* that of
// "bottom" or "trailing", minus the second pane's size. Offsets are stored rounded to
// one decimal.
//
// Built once, by constructView(), when the view first sits in a hierarchy; setters
// before that only store. Callbacks and animations hold the view weakly.
//
// Main thread only.

#include "CorvaneAppKit/Base/CQBaseCustomView.h"
#include "CorvaneAppKit/Split/SplitViewState.h"
#include "CorvaneAppKit/Tracking/CQTrackingView.h"

#include "Fundex/CALayer/Animator.h"
#include "ui/layout/LayoutGuide.h"

#include <map>
#include <memory>
#include <optional>

namespace zentact {

enum class SplitViewDragHandle { first, second };

class CQSplitView;

class CollapsingSplitViewDraggingBehaviorCustomizable {
public:
  virtual ~CollapsingSplitViewDraggingBehaviorCustomizable() = default;
  virtual void dragHandleMouseOver(CQSplitView& splitView, TrackingViewStates state,
                                   SplitViewDragHandle side) = 0;
  virtual void draggingWillBegin(CQSplitView& splitView, SplitViewDragHandle side) = 0;
  virtual void dragging(CQSplitView& splitView, SplitViewDragHandle side,
                        const QPointF& distance) = 0;
  virtual void draggingDidEnd(CQSplitView& splitView, SplitViewDragHandle side,
                              const QPointF& velocity) = 0;
};

class CollapsingSplitViewStandardDraggingBehavior
    : public CollapsingSplitViewDraggingBehaviorCustomizable {
public:
  void dragHandleMouseOver(CQSplitView& splitView, TrackingViewStates state,
                           SplitViewDragHandle side) override;
  void draggingWillBegin(CQSplitView&, SplitViewDragHandle) override {}
  void dragging(CQSplitView& splitView, SplitViewDragHandle side, const QPointF& distance) override;
  void draggingDidEnd(CQSplitView& splitView, SplitViewDragHandle side,
                      const QPointF& velocity) override;
};

class CQSplitView : public CQBaseCustomView {
public:
  // A pane's content and sizes; shared by whoever holds it. Equal by view.
  class SplitPanelConfiguration {
  public:
    SplitPanelConfiguration(std::shared_ptr<ui::View> view, double minSize,
                            std::optional<double> maxSize, double currentSize)
        : view(std::move(view)), minSize(minSize), maxSize(maxSize), currentSize(currentSize) {}
    const std::shared_ptr<ui::View> view;
    double minSize;
    std::optional<double> maxSize;
    double currentSize;
    bool operator==(const SplitPanelConfiguration& other) const { return view == other.view; }
  };
  using PanelConfigurationRef = std::shared_ptr<SplitPanelConfiguration>;

  struct SplitPanelDragBarConfiguration {
    double dragBarSize = 8;
    double dragHandleSize = 8;
    double dragHandleOffsetFromBar = 8;
    bool operator==(const SplitPanelDragBarConfiguration&) const = default;
  };

  using Constraints = std::map<QString, std::shared_ptr<ui::LayoutConstraint>>;

  explicit CQSplitView(const QRectF& frame = QRectF());
  ~CQSplitView() override;
  QString className() const override { return QStringLiteral("CorvaneAppKit.CQSplitView"); }

  // --- configuration
  const PanelConfigurationRef& firstViewConfiguration() const { return firstConfig_; }
  void setFirstViewConfiguration(PanelConfigurationRef configuration);
  const PanelConfigurationRef& centerViewConfiguration() const { return centerConfig_; }
  void setCenterViewConfiguration(PanelConfigurationRef configuration);
  const PanelConfigurationRef& secondViewConfiguration() const { return secondConfig_; }
  void setSecondViewConfiguration(PanelConfigurationRef configuration);
  ui::LayoutOrientation arrangement() const { return arrangement_; }
  void setArrangement(ui::LayoutOrientation arrangement);
  bool firstPanelCollapsesCenter() const { return firstPanelCollapsesCenter_; }
  void setFirstPanelCollapsesCenter(bool collapses);
  bool alwaysShowFirstDragHandle() const { return alwaysShowFirstHandle_; }
  void setAlwaysShowFirstDragHandle(bool show);
  bool alwaysShowSecondDragHandle() const { return alwaysShowSecondHandle_; }
  void setAlwaysShowSecondDragHandle(bool show);
  SplitPanelDragBarConfiguration firstDragBarConfiguration;
  SplitPanelDragBarConfiguration secondDragBarConfiguration;
  std::shared_ptr<CollapsingSplitViewDraggingBehaviorCustomizable> draggingBehavior;

  // --- parts
  ui::View& firstContainerView() const { return *firstContainer_; }
  CQBaseCustomView& centerContainerView() const { return *centerContainer_; }
  ui::View& secondContainerView() const { return *secondContainer_; }
  CQTrackingView& firstDragBar() const { return *firstDragBar_; }
  ui::View& firstDragHandleContainer() const { return *firstHandleContainer_; }
  CQTrackingView& firstDragHandle() const { return *firstDragHandle_; }
  CQTrackingView* secondDragBar() const { return secondDragBar_.get(); }
  ui::View* secondDragHandleContainer() const { return secondHandleContainer_.get(); }
  CQTrackingView* secondDragHandle() const { return secondDragHandle_.get(); }
  ui::LayoutGuide& firstViewLayoutGuide() const { return *firstGuide_; }
  ui::LayoutGuide& centerViewLayoutGuide() const { return *centerGuide_; }
  ui::LayoutGuide& secondViewLayoutGuide() const { return *secondGuide_; }
  const Constraints& firstContainerConstraints() const { return firstConstraints_; }
  const Constraints& centerContainerConstraints() const { return centerConstraints_; }
  const Constraints& secondContainerConstraints() const { return secondConstraints_; }
  const std::optional<SplitViewState>& splitViewStateBeforeDrag() const { return stateBeforeDrag_; }
  bool splitViewIsResizingPanels() const { return isResizing_; }
  Animator* springAnimator() const { return springAnimator_.get(); }

  // --- queries
  bool isPanelCollapsed(SplitViewDragHandle side) const;
  bool shouldPanelCollapse(SplitViewDragHandle side) const;
  SplitPanelConfiguration* getEffectivePanelConfig(SplitViewDragHandle side) const;
  ui::View& getEffectivePanelContainer(SplitViewDragHandle side) const;
  double getEffectiveConstraintOffset(SplitViewDragHandle side) const;
  double getEffectiveFrameOffset(SplitViewDragHandle side) const;
  double centerViewEffectiveLeadingFrameValue() const;
  double centerViewEffectiveTrailingFrameValue() const;
  double firstViewEffectiveSize() const;
  double secondViewEffectiveSize() const;
  double getValidatedPosition(double position, SplitViewDragHandle side) const;
  // The side's title-bar inset: under a title bar the first pane collapses to it.
  double titleBarInset(SplitViewDragHandle side) const;

  // --- changes
  double centerViewEffectiveLeadingConstraintOffset() const;
  void setCenterViewEffectiveLeadingConstraintOffset(double offset);
  double centerViewEffectiveTrailingConstraintOffset() const;
  void setCenterViewEffectiveTrailingConstraintOffset(double offset);
  void setEffectiveOffset(double value, SplitViewDragHandle side);
  void setConstraintsFromFrameValues(SplitViewDragHandle side);
  void setConstraintsFromFrameValuesForAll();
  // The duration is accepted for callers; the animation is a spring.
  void setPanelCollapsed(SplitViewDragHandle side, bool collapsed, bool animated,
                         double animatedDuration = 0);
  void windowEndedLiveResizing();

  // --- state (SplitViewState)
  QString restorableIdentifier() const;
  void saveRestorableState();
  void loadRestorableState();

  // Drag reactions the handles call (public for the dragging behaviour).
  void markResizing(bool resizing) { isResizing_ = resizing; }
  void clearStateBeforeDrag() { stateBeforeDrag_.reset(); }
  void layoutWindowNow();

  // CQBaseCustomView / ui::View
  void constructView() override;
  ui::View* hitTest(const QPointF& pointInSuperview) override;
  // Refuses views inside a collapsed side pane.
  bool validateProposedFirstResponder(const ui::Responder& responder,
                                      const ui::Event* event) const override;

private:
  void rebuildConstraints();
  void buildVerticalConstraints();
  void buildHorizontalConstraints();
  void installPaneView(SplitViewDragHandle side);
  void installCenterView();
  void setUpFirstDragHandle();
  void setUpSecondDragHandle();
  void installDragCallbacks(CQTrackingView& bar, CQTrackingView& handle, SplitViewDragHandle side);
  void mouseStateChanged(SplitViewDragHandle side, TrackingViewStates states);
  void dragUpdate(SplitViewDragHandle side, CQTrackingView::DragState state, bool first,
                  const QPointF& distance);
  std::shared_ptr<ui::LayoutConstraint> fixedSizeConstraint(SplitViewDragHandle side);
  bool isInsideCollapsedPane(const ui::View* view) const;
  void setPriority(Constraints& constraints, const QString& key, float priority);
  Constraints& dictionary(SplitViewDragHandle side) {
    return side == SplitViewDragHandle::first ? firstConstraints_ : secondConstraints_;
  }

  std::shared_ptr<ui::View> firstContainer_;
  std::shared_ptr<CQBaseCustomView> centerContainer_;
  std::shared_ptr<ui::View> secondContainer_;
  std::unique_ptr<Animator> springAnimator_;
  std::shared_ptr<CQTrackingView> firstDragBar_;
  std::shared_ptr<ui::View> firstHandleContainer_;
  std::shared_ptr<CQTrackingView> firstDragHandle_;
  std::shared_ptr<CQTrackingView> secondDragBar_;
  std::shared_ptr<ui::View> secondHandleContainer_;
  std::shared_ptr<CQTrackingView> secondDragHandle_;
  Constraints firstConstraints_;
  Constraints centerConstraints_;
  Constraints secondConstraints_;
  std::optional<SplitViewState> stateBeforeDrag_;
  bool isResizing_ = false;
  PanelConfigurationRef firstConfig_;
  PanelConfigurationRef centerConfig_;
  PanelConfigurationRef secondConfig_;
  ui::LayoutOrientation arrangement_ = ui::LayoutOrientation::vertical;
  std::shared_ptr<ui::LayoutGuide> firstGuide_;
  std::shared_ptr<ui::LayoutGuide> centerGuide_;
  std::shared_ptr<ui::LayoutGuide> secondGuide_;
  bool firstPanelCollapsesCenter_ = false;
  bool alwaysShowFirstHandle_ = false;
  bool alwaysShowSecondHandle_ = false;
  bool firstCallbacksInstalled_ = false;
  basis::ObservationToken liveResizeObserver_;
};

// The nearest CQSplitView above the view; none outside any.
CQSplitView* parentCQSplitView(const ui::View& view);

} // namespace zentact
