#pragma once
// Kit tooltips for views built as plain state objects: cqTooltip() puts an invisible
// hosting view behind a view, with the view's frame, that watches the pointer, waits
// for a dwell delay and shows the tooltip through the shared tooltip manager, and hides
// it when the pointer leaves, the user clicks or scrolls anywhere in the application
// (the event still reaches its target; keys do not dismiss), or the window stops being
// key. Because every host shares the one manager, showing for one host replaces
// another host's bubble, and that host's later hide leaves it alone.
//
// States per host: idle; waiting (dwell timer pending, click-and-scroll monitor
// installed); shown (the manager's owner is this host, monitor installed). A newer
// timer generation silences an older firing.
//
// Main thread only.

#include "CorvaneAppKit/Tooltips/CQAnchoredTooltipPlacement.h"
#include "CorvaneAppKit/Tooltips/KeyWindowObservation.h"
#include "CorvaneAppKit/Tracking/CQInputEnvironment.h"

#include "basis/notify/ObservationToken.h"
#include "ui/view/View.h"

#include <memory>
#include <optional>

namespace zentact {

class KitTimer;

class CQTooltipHostingView : public ui::View {
public:
  CQTooltipHostingView();
  ~CQTooltipHostingView() override;
  QString className() const override { return QStringLiteral("TooltipHostingView"); }

  const std::shared_ptr<AppKitInputEnvironment>& inputEnvironment() const { return input_; }
  void setInputEnvironment(std::shared_ptr<AppKitInputEnvironment> input);

  const CQTooltipContent& content() const { return content_; }
  const CQTooltipPlacement& placement() const { return placement_; }
  std::optional<double> delay() const { return delay_; }
  // The hint assistive technologies get: the detail of titled content, when not empty.
  std::optional<QString> accessibilityHint() const;
  // A new content, placement or delay from the owner.
  void update(const CQTooltipContent& content, const CQTooltipPlacement& placement,
              std::optional<double> delay);

  bool isPointerInside() const { return isPointerInside_; }
  bool isHostWindowActiveForTooltip() const { return isHostWindowActive_; }
  bool hasPendingDwellTimer() const;
  bool hasDismissalMonitor() const { return dismissalMonitor_.has_value(); }
  // The host the bubble was shown in, and what it shows there.
  ui::View* displayedHostView() const { return displayedHost_.lock().get(); }
  const std::optional<CQTooltipContent>& displayedContent() const { return displayedContent_; }
  const std::optional<QPointF>& displayedOffset() const { return displayedOffset_; }
  const std::optional<CQTooltipResolvedPlacement>& displayedPlacement() const {
    return displayedPlacement_;
  }

  void scheduleTooltip();
  void cancelDwellTimer();
  void presentTooltip();
  void hideTooltip();
  // The view the bubble lives in: the window's frame view (the content view's
  // superview, so the bubble may lie over the title bar), else the content view, else
  // this view's superview.
  ui::View* tooltipHostView() const;

  // ui::View
  void updateTrackingAreas() override;
  void mouseEntered(const ui::Event& event);
  void mouseExited(const ui::Event& event);
  void viewWillMoveToWindow(ui::Window* newWindow) override;
  void viewDidMoveToWindow() override;
  void viewWillMoveToSuperview(ui::View* newSuperview) override;
  ui::View* hitTest(const QPointF&) override { return nullptr; }

private:
  void updateDismissalMonitor();
  void removeWindowObservers();
  bool managerShowsForThisView() const;

  std::shared_ptr<AppKitInputEnvironment> input_;
  CQTooltipContent content_;
  CQTooltipPlacement placement_;
  std::optional<double> delay_;
  std::shared_ptr<ui::TrackingArea> trackingArea_;
  bool isPointerInside_ = false;
  std::unique_ptr<KitTimer> dwellTimer_;
  int dwellGeneration_ = 0;
  std::optional<CQTooltipContent> displayedContent_;
  std::optional<QPointF> displayedOffset_;
  std::optional<CQTooltipResolvedPlacement> displayedPlacement_;
  std::optional<QPointF> displayedAnchorWindowPoint_;
  std::weak_ptr<ui::View> displayedHost_;
  struct Monitor {
    std::shared_ptr<AppKitInputEnvironment> environment;
    std::uint64_t token;
  };
  std::optional<Monitor> dismissalMonitor_;
  KeyWindowObservation windowObservation_;
  bool isHostWindowActive_ = true;
};

// Puts a hosting view for the content behind the view (in the view's superview, pinned
// to its frame) and answers it; the view must be in a superview. A delay of none means
// the user's initial tooltip delay.
std::shared_ptr<CQTooltipHostingView> cqTooltip(
    ui::View& view, const CQTooltipContent& content,
    const CQTooltipPlacement& placement = CQTooltipPlacement::cursor(),
    std::optional<double> delay = std::nullopt);

} // namespace zentact
