#pragma once
// The one presenter of the kit's tooltips. A manager owns exactly one tooltip view at a
// time inside one host view, and remembers (by identity, never retaining it) the owner
// the visible tooltip belongs to, so a tooltip shown for one owner replaces another's.
// The manager does not track the mouse: callers decide when to show and hide, and
// either let the bubble follow the pointer or anchor it beside a view.
//
// The host is the view given to setup(); for a scroll view it is an overlay laid over
// the scroll view, so the bubble does not scroll with the document. The tooltip view
// stays in its host after hiding (transparent) and is remade only when it left.
//
// Main thread only; shared() is made once, safely, on first use.

#include "CorvaneAppKit/Tooltips/CQAnchoredTooltipPlacement.h"
#include "CorvaneAppKit/Tooltips/CQTooltipView.h"

#include "basis/values/Value.h"

#include <memory>

namespace ui {
class ScrollView;
}

namespace zentact {

// Laid over a scroll view to hold its tooltip above the clip view; never hit.
class CQScrollViewTooltipOverlay : public ui::View {
public:
  explicit CQScrollViewTooltipOverlay(ui::ScrollView& scrollView);
  QString className() const override { return QStringLiteral("CQScrollViewTooltipOverlay"); }
  ui::ScrollView* scrollView() const { return scrollView_.lock().get(); }
  // Takes the overlay from any superview and pins it over the scroll view, last.
  void attach();
  ui::View* hitTest(const QPointF&) override { return nullptr; }

private:
  std::weak_ptr<ui::ScrollView> scrollView_;
};

class CQTooltipManager {
public:
  CQTooltipManager() = default;
  // Takes its tooltip view out of the host: the view's handlers refer to the manager.
  virtual ~CQTooltipManager();
  static CQTooltipManager& shared();

  // Seconds before a tooltip appears: the user's "NSInitialToolTipDelay" (milliseconds,
  // a number or numeric text) over 1000; 2 when absent, unreadable, negative or not
  // finite.
  static double systemInitialTooltipDelay();
  static double initialToolTipDelay(const basis::Value& milliseconds);

  bool autoFollowCursor() const { return autoFollowCursor_; }
  // Also starts or stops the current tooltip view's follow timer.
  virtual void setAutoFollowCursor(bool follow);
  virtual bool isShowing() const;

  virtual void setup(ui::View& host);
  virtual void tearDownTooltipHost();
  virtual bool isConfigured(const ui::View& view) const;

  // Owner-less shows: each clears the owner; true when a tooltip was shown.
  virtual bool showMessage(const QString& message);
  virtual bool showMessage(const QString& message, const QPointF& offset);
  // On a caller's own tooltip view; the manager's style and owner stay.
  virtual bool showMessage(const QString& message, CQTooltipView& tooltipView, double duration,
                           std::optional<QPointF> offset = std::nullopt);
  // Any style on the given view, or on the manager's own when none.
  virtual bool showWithStyle(const CQTooltipStyleRef& style, CQTooltipView* tooltipView,
                             double duration);

  // Shows for an owner (identity only); autoFollowCursor none means the manager's.
  virtual bool show(const CQTooltipStyleRef& style, const void* owner, double duration,
                    std::optional<bool> autoFollowCursor = std::nullopt);
  virtual bool showMessage(const QString& message, const void* owner, const ui::View& anchor,
                           const CQTooltipPlacement& placement, double duration);
  virtual bool show(const QString& title, const QString& detail, const void* owner,
                    const ui::View& anchor, const CQTooltipPlacement& placement, double duration);

  virtual void hide(CQTooltipView* tooltipView, double duration);
  virtual void hide(const void* owner, double duration);
  virtual void hide();
  virtual bool isShowing(const void* owner) const;

  virtual void updateProgress(double progress, CQTooltipView* tooltipView = nullptr);
  virtual void updateTooltipPosition(const std::optional<ui::Event>& event,
                                     CQTooltipView* tooltipView, double duration);
  virtual void updateTooltipPosition(const void* owner, const std::optional<ui::Event>& event,
                                     double duration);
  virtual void updateTooltipPositionAtWindowPoint(const void* owner, const QPointF& point,
                                                  double duration);

  // The manager's view, remade in the host when it left; none without a host.
  virtual CQTooltipView* ensureTooltipView();
  virtual void makeTooltipView(ui::View& host);

  CQTooltipView* tooltipView() const { return tooltipView_.get(); }
  ui::View* host() const { return actualOverlayView_.lock().get(); }
  const void* currentOwner() const { return currentOwnerIdentifier_; }
  const CQTooltipStyleRef& currentStyle() const { return currentStyle_; }

  // Presents the style on the view (what every show does once it has a view and style);
  // followCursor none leaves the view's setting.
  void present(const CQTooltipStyleRef& style, CQTooltipView& view, double duration,
               std::optional<bool> followCursor,
               std::shared_ptr<AppKitInputEnvironment> input = nullptr);

private:
  bool showAnchored(const CQTooltipContent& content, const void* owner, const ui::View& anchor,
                    const CQTooltipPlacement& placement, double duration);
  void clearStyleAndOwner();

  std::shared_ptr<CQTooltipView> tooltipView_;
  std::weak_ptr<ui::View> actualOverlayView_;
  std::shared_ptr<CQScrollViewTooltipOverlay> scrollViewOverlay_;
  CQTooltipStyleRef currentStyle_;
  const void* currentOwnerIdentifier_ = nullptr;
  bool autoFollowCursor_ = true;
};

// The cursor offset of a tooltip with no offset of its own: (12, 12) in a flipped host;
// in an unflipped one the bubble's top sits about 12 points under the pointer.
QPointF defaultCursorTooltipOffset(const CQTooltipContent& content, bool hostFlipped);

} // namespace zentact
