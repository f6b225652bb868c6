#include "CorvaneAppKit/Base/CQFadedScrollViewWatchingContainer.h"

#include "CorvaneAppKit/Tracking/KitSystem.h"

#include "Kitwork/NSScrollView+Stop.h"
#include "Kitwork/NSView+Hierarchy.h"
#include "ui/application/GlobalDefaults.h"
#include "ui/layout/ConstraintBuilder.h"
#include "ui/scroll/ScrollView.h"
#include "ui/window/Window.h"

#include <algorithm>

namespace zentact {
namespace {

constexpr double kDefaultFadeLength = 32;
constexpr double kShadowOpacity = 0.12;
constexpr double kShadowFullAt = 5;
constexpr double kEdgeSlack = 2;
constexpr int kScrollPocketSystemVersion = 26;

bool isPocket(const ui::View& view) {
  return view.className() ==
         QLatin1String(CQFadedScrollViewWatchingContainer::kScrollPocketClassName);
}

std::shared_ptr<CQGradientView> separator(double fromAlpha, double toAlpha) {
  return std::make_shared<CQGradientView>(QRectF(), ui::Color(QColor::fromRgbF(0, 0, 0, fromAlpha)),
                                          ui::Color(QColor::fromRgbF(0, 0, 0, toAlpha)));
}

} // namespace

std::function<int()>& CQFadedScrollViewWatchingContainer::systemMajorVersionProvider() {
  // The kit's one answer unless a caller replaces it.
  static std::function<int()> provider = [] { return kitSystemMajorVersion(); };
  return provider;
}

CQFadedScrollViewWatchingContainer::CQFadedScrollViewWatchingContainer(const QRectF& frame)
    : CQFadedScrollViewWatchingContainer(frame, kDefaultFadeLength, FadedEdge::trailing, {}) {}

CQFadedScrollViewWatchingContainer::CQFadedScrollViewWatchingContainer(
    const QRectF& frame, double fadeLength, FadedEdge fadedEdge, const ui::EdgeInsets& fadeInsets)
    : CQBaseCustomView(frame),
      internalFadedContainer_(
          std::make_shared<CQFadedContainerView>(frame, fadeLength, fadedEdge, fadeInsets)),
      topShadowSeparator_(separator(0, kShadowOpacity)),
      bottomShadowSeparator_(separator(kShadowOpacity, 0)),
      configuredFadeInsets_(fadeInsets) {
  reducedTransparencyEnabledProvider = [] {
    return ui::AccessibilityDisplayOptions::current().reduceTransparency;
  };
}

CQFadedScrollViewWatchingContainer::~CQFadedScrollViewWatchingContainer() {
  contentOffsetSubscription_.cancel();
}

void CQFadedScrollViewWatchingContainer::constructView() {
  setWantsLayer(true);
  addSubview(internalFadedContainer_);
  ui::ConstraintBuilder::pinEdges(internalFadedContainer_.get(), this);
  const std::pair<CQGradientView*, ui::LayoutAttribute> separators[] = {
      {topShadowSeparator_.get(), ui::LayoutAttribute::top},
      {bottomShadowSeparator_.get(), ui::LayoutAttribute::bottom}};
  addSubview(topShadowSeparator_);
  addSubview(bottomShadowSeparator_);
  for (const auto& [view, edge] : separators) {
    ui::ConstraintBuilder::pin(view, edge, this);
    ui::ConstraintBuilder::pin(view, ui::LayoutAttribute::leading, this);
    ui::ConstraintBuilder::pin(view, ui::LayoutAttribute::trailing, this);
    view->setAlphaValue(0);
  }
  ui::ConstraintBuilder::size(topShadowSeparator_.get(), ui::LayoutAttribute::height,
                              topShadowHeight_);
  ui::ConstraintBuilder::size(bottomShadowSeparator_.get(), ui::LayoutAttribute::height,
                              bottomShadowHeight_);
  topShadowSeparator_->setHidden(!showTopShadow_);
  bottomShadowSeparator_->setHidden(!showBottomShadow_);
  std::weak_ptr<ui::View> weak = weak_from_this();
  basis::DispatchQueue::main().async([weak] {
    const auto self = std::static_pointer_cast<CQFadedScrollViewWatchingContainer>(weak.lock());
    if (!self) return;
    if (ui::ScrollView* scroll = self->embedded()) {
      self->refresh(*scroll);
      self->suppressScrollPocketsIfNeeded(*scroll);
    }
  });
}

ui::ScrollView* CQFadedScrollViewWatchingContainer::embedded() const {
  return embeddedScrollView(*this);
}

void CQFadedScrollViewWatchingContainer::setUseShorterLengthGradient(bool shorter) {
  useShorterLengthGradient_ = shorter;
  internalFadedContainer_->setUseShorterLengthGradient(shorter);
}

void CQFadedScrollViewWatchingContainer::setShowTopShadowWhenNeeded(bool show) {
  showTopShadow_ = show;
  topShadowSeparator_->setHidden(!show);
  topShadowSeparator_->setAlphaValue(0);
  if (ui::ScrollView* scroll = embedded()) refresh(*scroll);
}

void CQFadedScrollViewWatchingContainer::setShowBottomShadowWhenNeeded(bool show) {
  showBottomShadow_ = show;
  bottomShadowSeparator_->setHidden(!show);
  bottomShadowSeparator_->setAlphaValue(0);
  if (ui::ScrollView* scroll = embedded()) refresh(*scroll);
}

void CQFadedScrollViewWatchingContainer::setTopShadowHeight(double height) {
  topShadowHeight_ = height;
  ui::ConstraintBuilder::size(topShadowSeparator_.get(), ui::LayoutAttribute::height, height);
}

void CQFadedScrollViewWatchingContainer::setBottomShadowHeight(double height) {
  bottomShadowHeight_ = height;
  ui::ConstraintBuilder::size(bottomShadowSeparator_.get(), ui::LayoutAttribute::height, height);
}

void CQFadedScrollViewWatchingContainer::setFadedEdge(FadedEdge edge) {
  internalFadedContainer_->setFadedEdge(edge);
  if (ui::ScrollView* scroll = embedded()) refresh(*scroll);
}

void CQFadedScrollViewWatchingContainer::setFadeInsets(const ui::EdgeInsets& insets) {
  configuredFadeInsets_ = insets;
  if (ui::ScrollView* scroll = embedded())
    refresh(*scroll);
  else
    internalFadedContainer_->setFadeInsets(insets);
}

bool CQFadedScrollViewWatchingContainer::isArrowVisible(FadedEdge edge) const {
  const auto it = arrowVisible_.find(edge.rawValue);
  return it != arrowVisible_.end() && it->second;
}

void CQFadedScrollViewWatchingContainer::setArrow(FadedEdge edge, bool visible) {
  arrowVisible_[edge.rawValue] = visible && showArrows_;
  setArrow(edge, visible && showArrows_, true);
}

bool CQFadedScrollViewWatchingContainer::reducesTransparencyWithAutomaticInsets(
    const ui::ScrollView& scrollView) const {
  return scrollView.automaticallyAdjustsContentInsets() && reducedTransparencyEnabledProvider &&
         reducedTransparencyEnabledProvider();
}

ui::EdgeInsets CQFadedScrollViewWatchingContainer::effectiveFadeInsets(
    const ui::ScrollView& scrollView) const {
  ui::EdgeInsets insets = configuredFadeInsets_;
  if (reducesTransparencyWithAutomaticInsets(scrollView) &&
      internalFadedContainer_->fadedEdge().contains(FadedEdge::top))
    insets.top += std::max(0.0, scrollView.contentInsets().top);
  return insets;
}

void CQFadedScrollViewWatchingContainer::refresh(ui::ScrollView& scrollView) {
  internalFadedContainer_->setFadeInsets(effectiveFadeInsets(scrollView));
  updateFadesAndShadows(scrollView, cqContentOffset(scrollView));
}

void CQFadedScrollViewWatchingContainer::manuallyTriggerRefresh(ui::ScrollView& scrollView) {
  refresh(scrollView);
}

void CQFadedScrollViewWatchingContainer::startWatchingScrollView(ui::ScrollView& scrollView) {
  ui::View* clip = scrollView.contentView();
  ui::View* document = scrollView.documentView();
  ui::View* super = scrollView.superview();
  if (super) super->setPostsFrameChangedNotifications(true);
  setPostsFrameChangedNotifications(true);
  clip->setPostsFrameChangedNotifications(true);
  clip->setPostsBoundsChangedNotifications(true);
  if (document) {
    document->setPostsFrameChangedNotifications(true);
    document->setPostsBoundsChangedNotifications(true);
  }
  auto& center = basis::NotificationCenter::defaultCenter();
  const QString frame = QLatin1String(ui::kViewFrameDidChangeNotification);
  const QString bounds = QLatin1String(ui::kViewBoundsDidChangeNotification);
  std::vector<std::pair<QString, const void*>> watched;
  if (super) watched.emplace_back(frame, super);
  watched.emplace_back(frame, this);
  watched.emplace_back(bounds, clip);
  watched.emplace_back(frame, clip);
  if (document) {
    watched.emplace_back(bounds, document);
    watched.emplace_back(frame, document);
  }
  for (const char* name :
       {ui::kScrollViewWillStartLiveScrollNotification, ui::kScrollViewDidLiveScrollNotification,
        ui::kScrollViewDidEndLiveScrollNotification})
    watched.emplace_back(QLatin1String(name), &scrollView);
  // The tokens end with the container, so the handlers never see it gone.
  for (const auto& [name, object] : watched)
    observationTokens_.push_back(center.addObserver(
        name, object, [this](const basis::Notification& n) { contentViewDidChangeBounds(n); }));
  scrollPocketObservations_.clear();
  workspaceObservationTokens_.clear();
  if (systemMajorVersionProvider()() >= kScrollPocketSystemVersion) {
    std::weak_ptr<ui::View> weakScroll = scrollView.weak_from_this();
    // Pockets the system adds or takes away later are caught when they come.
    const auto resuppress = [this, weakScroll](const ui::View::SubviewChange&) {
      const auto scroll = std::static_pointer_cast<ui::ScrollView>(weakScroll.lock());
      if (!scroll) return;
      hasSuppressedScrollPockets_ = false;
      suppressScrollPocketsIfNeeded(*scroll);
    };
    for (ui::View* watchedView : {static_cast<ui::View*>(&scrollView), clip, super})
      if (watchedView)
        scrollPocketObservations_.push_back(watchedView->subviewChanges().subscribe(resuppress));
    workspaceObservationTokens_.push_back(center.addObserver(
        QLatin1String(ui::kAccessibilityDisplayOptionsDidChangeNotification), nullptr,
        [this, weakScroll](const basis::Notification&) {
          const auto scroll = std::static_pointer_cast<ui::ScrollView>(weakScroll.lock());
          if (!scroll) return;
          hasSuppressedScrollPockets_ = false;
          suppressScrollPocketsIfNeeded(*scroll);
          refresh(*scroll);
        }));
    // Entering full screen hides the pockets, leaving it shows them again.
    for (const bool entering : {true, false}) {
      const QString name = entering ? QStringLiteral("NSWindowDidEnterFullScreenNotification")
                                    : QStringLiteral("NSWindowDidExitFullScreenNotification");
      observationTokens_.push_back(
          center.addObserver(name, nullptr, [this, weakScroll, entering](const auto& n) {
            const auto scroll = std::static_pointer_cast<ui::ScrollView>(weakScroll.lock());
            const ui::Window* window =
                scroll && scroll->window() ? scroll->window() : this->window();
            if (!scroll || n.object != window) return;
            if (entering)
              suppressScrollPocketsIfNeeded(*scroll);
            else
              restoreScrollPockets();
          }));
    }
  }
  suppressScrollPocketsIfNeeded(scrollView);
  internalFadedContainer_->setFadeInsets(effectiveFadeInsets(scrollView));
}

void CQFadedScrollViewWatchingContainer::stopWatchingScrollView(ui::ScrollView&) {
  observationTokens_.clear();
  scrollPocketObservations_.clear();
  workspaceObservationTokens_.clear();
  restoreScrollPockets();
  internalFadedContainer_->setFadeInsets(configuredFadeInsets_);
}

void CQFadedScrollViewWatchingContainer::contentViewDidChangeBounds(
    const basis::Notification& notification) {
  ui::ScrollView* scroll = nullptr;
  // A scroll view among the watched senders is the scroll view itself.
  for (const char* name :
       {ui::kScrollViewWillStartLiveScrollNotification, ui::kScrollViewDidLiveScrollNotification,
        ui::kScrollViewDidEndLiveScrollNotification})
    if (notification.name == QLatin1String(name))
      scroll = static_cast<ui::ScrollView*>(const_cast<void*>(notification.object));
  if (!scroll) scroll = embedded();
  if (!scroll || !scroll->documentView()) return;
  suppressScrollPocketsIfNeeded(*scroll);
  for (const char* name :
       {ui::kViewBoundsDidChangeNotification, ui::kViewFrameDidChangeNotification,
        ui::kScrollViewDidLiveScrollNotification, ui::kScrollViewDidEndLiveScrollNotification,
        "NSWindowDidResizeNotification", "NSWindowDidEndLiveResizeNotification"}) {
    if (notification.name == QLatin1String(name)) {
      updateFadesAndShadows(*scroll, cqContentOffset(*scroll));
      return;
    }
  }
}

void CQFadedScrollViewWatchingContainer::subscribeToScrollViewOffsetPublisher(
    basis::Signal<ContentOffsetEvent>& publisher) {
  contentOffsetSubscription_.cancel();
  contentOffsetSubscription_ = publisher.subscribe([this](const ContentOffsetEvent& event) {
    if (event.scrollView) updateFadesAndShadows(*event.scrollView, event.newOffset);
  });
}

void CQFadedScrollViewWatchingContainer::unsubscribeFromScrollViewOffsetPublisher() {
  contentOffsetSubscription_.cancel();
}

void CQFadedScrollViewWatchingContainer::setSides(double first, double second, bool animated) {
  internalFadedContainer_->setFadeLengthForSides(first, second, animated);
}

double CQFadedScrollViewWatchingContainer::shade(double hidden) {
  return hidden >= kShadowFullAt ? 1.0 : std::max(0.0, hidden / kShadowFullAt);
}

void CQFadedScrollViewWatchingContainer::updateFadesAndShadows(ui::ScrollView& scrollView,
                                                               const QPointF& contentOffset) {
  CQFadedContainerView& inner = *internalFadedContainer_;
  inner.setUseShorterLengthGradient(useShorterLengthGradient_);
  const double length = inner.origFadeLength();
  const QSizeF content = cqContentSize(scrollView);
  const ui::EdgeInsets insets = scrollView.contentInsets();
  const double ox = contentOffset.x(), oy = contentOffset.y();

  if (scrollView.hasHorizontalScroller()) {
    const double w = scrollView.frame().width();
    bool left, right;
    if (!isSemanticsRTL_) {
      left = ox > 0;
      right = content.width() - (ox + insets.right) > w + kEdgeSlack;
    } else {
      left = content.width() - ox > w + kEdgeSlack;
      right = ox > 0;
    }
    const FadedEdge leftArrow = isSemanticsRTL_ ? FadedEdge::trailing : FadedEdge::leading;
    const FadedEdge rightArrow = isSemanticsRTL_ ? FadedEdge::leading : FadedEdge::trailing;
    if (left && right) {
      setSides(length, length);
      setArrow(FadedEdge::leading, true);
      setArrow(FadedEdge::trailing, true);
    } else if (left) {
      setSides(length, 0);
      setArrow(leftArrow, true);
      setArrow(rightArrow, false);
    } else if (right) {
      setSides(0, length);
      setArrow(rightArrow, true);
      setArrow(leftArrow, false);
    } else {
      setSides(0, 0, false);
      setArrow(FadedEdge::leading, false);
      setArrow(FadedEdge::trailing, false);
    }
    return;
  }

  if (!scrollView.hasVerticalScroller()) {
    setSides(0, 0, false);
    for (FadedEdge edge :
         {FadedEdge::top, FadedEdge::bottom, FadedEdge::leading, FadedEdge::trailing})
      setArrow(edge, false);
    topShadowSeparator_->setAlphaValue(0);
    bottomShadowSeparator_->setAlphaValue(0);
    return;
  }

  const double h = scrollView.frame().height();
  const ui::View* document = scrollView.documentView();
  const bool flipped = document && document->isFlipped();
  // Under a top fade with reduced transparency the top inset is faded over, not skipped.
  const bool topInsetFaded = internalFadedContainer_->fadedEdge().contains(FadedEdge::top) &&
                             reducesTransparencyWithAutomaticInsets(scrollView);
  const double y = flipped ? (topInsetFaded ? oy : oy - insets.top) : oy - insets.bottom;
  // The hidden amounts at the start of the document (top when flipped) and its end.
  double hiddenAbove, hiddenBelow;
  bool fadeTop = false, fadeBottom = false;
  if (y < 0) {
    // Pulled past the start: only the far side can fade.
    const double extent = content.height() - y;
    if (extent > h) {
      if (flipped) {
        fadeBottom = true;
        hiddenAbove = 0;
        hiddenBelow = extent - h;
      } else {
        fadeTop = true;
        hiddenAbove = extent - h;
        hiddenBelow = 0;
      }
    }
  } else {
    hiddenAbove = flipped ? y : content.height() - (h + y);
    hiddenBelow = flipped ? content.height() - (h + y) : y;
    fadeTop = hiddenAbove > 0;
    fadeBottom = hiddenBelow > 0;
  }
  if (!fadeTop && !fadeBottom) {
    setSides(0, 0, false);
    setArrow(FadedEdge::top, false);
    setArrow(FadedEdge::bottom, false);
    topShadowSeparator_->setAlphaValue(0);
    bottomShadowSeparator_->setAlphaValue(0);
    return;
  }
  setSides(fadeTop ? length : 0, fadeBottom ? length : 0);
  setArrow(FadedEdge::top, fadeTop);
  setArrow(FadedEdge::bottom, fadeBottom);
  topShadowSeparator_->setAlphaValue(fadeTop ? shade(hiddenAbove) : 0);
  bottomShadowSeparator_->setAlphaValue(fadeBottom ? shade(hiddenBelow) : 0);
}

void CQFadedScrollViewWatchingContainer::suppressScrollPocketsIfNeeded(ui::ScrollView& scrollView) {
  if (!basis::DispatchQueue::isMainThread()) {
    std::weak_ptr<ui::View> self = weak_from_this(), scroll = scrollView.weak_from_this();
    basis::DispatchQueue::main().async([self, scroll] {
      const auto container =
          std::static_pointer_cast<CQFadedScrollViewWatchingContainer>(self.lock());
      const auto view = std::static_pointer_cast<ui::ScrollView>(scroll.lock());
      if (container && view) container->suppressScrollPocketsIfNeeded(*view);
    });
    return;
  }
  if (systemMajorVersionProvider()() < kScrollPocketSystemVersion) return;
  const ui::Window* window = scrollView.window() ? scrollView.window() : this->window();
  const bool wanted = (window && (window->styleMask() & ui::Window::kFullScreen)) ||
                      (scrollView.automaticallyAdjustsContentInsets() &&
                       ui::AccessibilityDisplayOptions::current().reduceTransparency);
  if (!wanted) {
    restoreScrollPockets();
    return;
  }
  std::erase_if(suppressedScrollPocketViews_, [](const auto& weak) { return weak.expired(); });
  if (hasSuppressedScrollPockets_ && !suppressedScrollPocketViews_.empty()) return;
  bool found = hidePockets(scrollView);
  if (ui::View* super = scrollView.superview()) found = hidePockets(*super) || found;
  found = hidePockets(*this) || found;
  if (found) hasSuppressedScrollPockets_ = true;
}

bool CQFadedScrollViewWatchingContainer::hidePockets(ui::View& root) {
  bool found = false;
  for (const auto& subview : root.subviews()) {
    if (!isPocket(*subview)) {
      found = hidePockets(*subview) || found;
      continue;
    }
    found = true;
    subview->setHidden(true);
    subview->setAlphaValue(0);
    subview->setWantsLayer(true);
    if (Layer* layer = subview->layer()) layer->setOpacity(0);
    const bool known =
        std::any_of(suppressedScrollPocketViews_.begin(), suppressedScrollPocketViews_.end(),
                    [&](const auto& weak) { return weak.lock() == subview; });
    if (!known) suppressedScrollPocketViews_.push_back(subview);
  }
  return found;
}

void CQFadedScrollViewWatchingContainer::restoreScrollPockets() {
  for (const auto& weak : suppressedScrollPocketViews_) {
    if (const auto view = weak.lock()) {
      view->setHidden(false);
      view->setAlphaValue(1);
      if (Layer* layer = view->layer()) layer->setOpacity(1);
    }
  }
  suppressedScrollPocketViews_.clear();
  hasSuppressedScrollPockets_ = false;
}

} // namespace zentact
