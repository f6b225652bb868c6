#pragma once
// Wraps a scroll view and fades its edges only where there is more content to scroll
// to: a horizontal row fades at its leading end once scrolled away from the start and
// at its trailing end while content remains beyond it; a vertical list does the same at
// top and bottom and can show a thin shadow line under the top or over the bottom.
//
// The caller puts the scroll view inside internalFadedContainer() and either starts
// watching it (its bounds, frame and live-scroll notifications drive the fades) or
// subscribes to the offsets its owner publishes. Which edge arrows should show is kept
// per edge (isArrowVisible); the arrow buttons themselves draw from it.
//
// From system version 26 on, the system's scroll-pocket views in and around the scroll
// view are hidden while the window is in full screen (a watched container follows the
// window into and out of it), or while the scroll view adjusts its insets automatically
// and the user asked to reduce transparency, so they do not double the fades. With
// reduced transparency such a scroll view's top inset also widens the top fade.
// Main thread only.

#include "CorvaneAppKit/Base/CQBaseCustomView.h"
#include "CorvaneAppKit/Base/CQFadedContainerView.h"
#include "CorvaneAppKit/Base/CQGradientView.h"

#include "ui/appearance/Appearance.h"

#include "basis/notify/NotificationCenter.h"
#include "basis/notify/Signal.h"

#include <functional>
#include <map>
#include <vector>

namespace ui {
class Menu;
class ScrollView;
} // namespace ui

namespace zentact {

class CQImageButton;

// One change of a published scroll view's offset.
struct ContentOffsetEvent {
  ui::ScrollView* scrollView = nullptr;
  QPointF atStart;
  QPointF oldOffset;
  QPointF newOffset;
  bool animated = false;
};

// Owners that report their scroll view's offsets themselves.
class ContentOffsetPublisher {
public:
  virtual ~ContentOffsetPublisher() = default;
  virtual basis::Signal<ContentOffsetEvent>& contentOffsetPublisher() = 0;
  virtual void publishContentOffset() = 0;
  virtual std::vector<ui::ScrollView*> publishingScrollView() const = 0;
};

class CQFadedScrollViewWatchingContainer : public CQBaseCustomView {
public:
  // The system's major version (below 26 here); tests inject 26.
  static std::function<int()>& systemMajorVersionProvider();
  // The class name of the system's scroll-pocket views.
  static constexpr const char* kScrollPocketClassName = "NSScrollPocket";

  explicit CQFadedScrollViewWatchingContainer(const QRectF& frame = QRectF());
  CQFadedScrollViewWatchingContainer(const QRectF& frame, double fadeLength, FadedEdge fadedEdge,
                                     const ui::EdgeInsets& fadeInsets);
  ~CQFadedScrollViewWatchingContainer() override;
  QString className() const override {
    return QStringLiteral("CQFadedScrollViewWatchingContainer");
  }

  CQFadedContainerView& internalFadedContainer() const { return *internalFadedContainer_; }
  CQGradientView& topShadowSeparator() const { return *topShadowSeparator_; }
  CQGradientView& bottomShadowSeparator() const { return *bottomShadowSeparator_; }

  bool isSemanticsRTL() const { return isSemanticsRTL_; }
  void setSemanticsRTL(bool rightToLeft) { isSemanticsRTL_ = rightToLeft; }
  bool showArrows() const { return showArrows_; }
  void setShowArrows(bool show) { showArrows_ = show; }
  bool useShorterLengthGradient() const { return useShorterLengthGradient_; }
  void setUseShorterLengthGradient(bool shorter);
  bool showTopShadowWhenNeeded() const { return showTopShadow_; }
  void setShowTopShadowWhenNeeded(bool show);
  bool showBottomShadowWhenNeeded() const { return showBottomShadow_; }
  void setShowBottomShadowWhenNeeded(bool show);
  double topShadowHeight() const { return topShadowHeight_; }
  void setTopShadowHeight(double height);
  double bottomShadowHeight() const { return bottomShadowHeight_; }
  void setBottomShadowHeight(double height);
  // The user's reduce-transparency setting (the accessibility display options unless
  // replaced).
  std::function<bool()> reducedTransparencyEnabledProvider;
  bool clickableArrows() const { return clickableArrows_; }
  // While arrows show, every edge's arrow is made (if needed) and follows the setting.
  void setClickableArrows(bool clickable);
  // The arrows' tint; none means the secondary label colour.
  const std::optional<ui::Color>& overlayTint() const { return overlayTint_; }
  void setOverlayTint(const std::optional<ui::Color>& tint);
  // A menu of what lies beyond an edge: an Option-click on its arrow shows it instead of
  // scrolling, and the arrow shows an ellipsis while Option is held.
  std::function<std::shared_ptr<ui::Menu>(FadedEdge)> overflowMenuRequestedCallback;
  // The edge arrows made so far, by edge.
  const std::map<int, std::shared_ptr<CQImageButton>>& arrowImgs() const { return arrowImgs_; }
  // The arrow button of an edge, made on first request; it then takes clickableArrows.
  CQImageButton& arrowButton(FadedEdge edge);
  // Places the edge's arrow when it is not yet placed, then fades it in or out.
  void setArrow(FadedEdge edge, bool visible, bool animated);
  // Clicks near a visible arrow (within the fade length less 12 points of its edge) go to
  // the arrow.
  ui::View* hitTest(const QPointF& pointInSuperview) override;
  FadedEdge fadedEdge() const { return internalFadedContainer_->fadedEdge(); }
  void setFadedEdge(FadedEdge edge);
  const ui::EdgeInsets& fadeInsets() const { return configuredFadeInsets_; }
  void setFadeInsets(const ui::EdgeInsets& insets);
  void setFadeLength(double length, bool overrideOriginal, bool animated) {
    internalFadedContainer_->setFadeLength(length, overrideOriginal, animated);
  }
  void setFadeLengthForSides(double firstSide, double secondSide, bool animated) {
    internalFadedContainer_->setFadeLengthForSides(firstSide, secondSide, animated);
  }
  // Whether the arrow of an edge should show now (only ever with showArrows).
  bool isArrowVisible(FadedEdge edge) const;

  void startWatchingScrollView(ui::ScrollView& scrollView);
  void stopWatchingScrollView(ui::ScrollView& scrollView);
  void manuallyTriggerRefresh(ui::ScrollView& scrollView);
  // The handler of the watched notifications (and of window resizes an owner forwards).
  void contentViewDidChangeBounds(const basis::Notification& notification);

  void subscribeToScrollViewOffsetPublisher(basis::Signal<ContentOffsetEvent>& publisher);
  void unsubscribeFromScrollViewOffsetPublisher();

  void updateFadesAndShadows(ui::ScrollView& scrollView, const QPointF& contentOffset);
  void suppressScrollPocketsIfNeeded(ui::ScrollView& scrollView);
  bool hasSuppressedScrollPockets() const { return hasSuppressedScrollPockets_; }

  void constructView() override;

  // The configured fade insets, with the scroll view's top content inset added to the
  // top while a top fade, reduced transparency and automatic insets meet.
  ui::EdgeInsets effectiveFadeInsets(const ui::ScrollView& scrollView) const;

private:
  bool reducesTransparencyWithAutomaticInsets(const ui::ScrollView& scrollView) const;
  void refresh(ui::ScrollView& scrollView);
  ui::ScrollView* embedded() const;
  void setSides(double first, double second, bool animated = true);
  void setArrow(FadedEdge edge, bool visible);
  void restoreScrollPockets();
  bool hidePockets(ui::View& root);
  static double shade(double hidden);

  std::shared_ptr<CQFadedContainerView> internalFadedContainer_;
  std::shared_ptr<CQGradientView> topShadowSeparator_;
  std::shared_ptr<CQGradientView> bottomShadowSeparator_;
  std::vector<basis::ObservationToken> observationTokens_;
  // Subview changes of the scroll view, its clip view and its superview.
  std::vector<basis::ObservationToken> scrollPocketObservations_;
  // The display-options change.
  std::vector<basis::ObservationToken> workspaceObservationTokens_;
  basis::ObservationToken contentOffsetSubscription_;
  std::vector<std::weak_ptr<ui::View>> suppressedScrollPocketViews_;
  bool hasSuppressedScrollPockets_ = false;
  ui::EdgeInsets configuredFadeInsets_;
  std::map<int, bool> arrowVisible_;
  bool isSemanticsRTL_ = false;
  bool showArrows_ = true;
  bool useShorterLengthGradient_ = true;
  bool showTopShadow_ = false;
  bool showBottomShadow_ = false;
  double topShadowHeight_ = 2;
  double bottomShadowHeight_ = 2;
  bool clickableArrows_ = true;
  std::optional<ui::Color> overlayTint_;
  std::map<int, std::shared_ptr<CQImageButton>> arrowImgs_;
};

} // namespace zentact
