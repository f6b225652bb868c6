#pragma once
// Scrollers and scroll views that change how scrollers show and how the wheel scrolls.
//
// CQEdgeRevealingScrollView: while its vertical scroller is an auto-hiding overlay
// scroller, the pointer entering a band along the scroller's edge flashes the scrollers
// (every time), and moving within it flashes them at most once a second, never while a
// mouse button is held.
// CQHiddenScroller takes no room, has no parts and draws nothing.
// CQKnobOnlyLegacyScroller draws only the knob in the legacy style.
// CQTransparentTrackScroller is always an overlay scroller and never draws its track.
// CQNoBounceScrollView, with disableBounce on, scrolls only vertically and only within
// the content; a wheel event that cannot move it is consumed.
//
// Main thread only.

#include "ui/scroll/ScrollView.h"
#include "ui/scroll/Scroller.h"

#include <functional>
#include <memory>
#include <optional>

namespace ui {
class TrackingArea;
}

namespace zentact {

class CQEdgeRevealingScrollView : public ui::ScrollView {
public:
  explicit CQEdgeRevealingScrollView(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("CQEdgeRevealingScrollView"); }

  // Also rebuilds the edge tracking area.
  void setScrollerStyle(ui::ScrollerStyle style) override;
  void updateTrackingAreas() override;
  void mouseEntered(const ui::Event& event);
  void mouseMoved(const ui::Event& event) override;

  const ui::TrackingArea* edgeScrollerTrackingArea() const { return edgeArea_.get(); }
  std::optional<double> lastEdgeScrollerFlashTimestamp() const { return lastFlash_; }
  // The band along the vertical scroller's edge, in the view's coordinates.
  QRectF verticalScrollerEdgeBand() const;
  // Whether a mouse button is held now; tests put their own answer in place.
  static void setPressedMouseButtonsForTesting(std::optional<unsigned> buttons);

private:
  std::optional<QRectF> convertedFrame(const ui::Scroller* scroller) const;
  static unsigned pressedMouseButtons();

  std::shared_ptr<ui::TrackingArea> edgeArea_;
  std::optional<double> lastFlash_;
};

class CQHiddenScroller : public ui::Scroller {
public:
  explicit CQHiddenScroller(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("CQHiddenScroller"); }
  double scrollerWidth(ui::ControlSize, ui::ScrollerStyle) const override { return 0; }
  bool isCompatibleWithOverlayScrollers() const override { return true; }
  QRectF rectForPart(Part) const override { return {}; }
  void draw(const QRectF&) override {}
  void drawKnobSlot(const QRectF&, bool) override {}
};

class CQKnobOnlyLegacyScroller : public ui::Scroller {
public:
  using ui::Scroller::Scroller;
  QString className() const override { return QStringLiteral("CQKnobOnlyLegacyScroller"); }
  bool isCompatibleWithOverlayScrollers() const override { return true; }
  void drawKnobSlot(const QRectF& slotRect, bool highlight) override;
};

class CQTransparentTrackScroller : public ui::Scroller {
public:
  explicit CQTransparentTrackScroller(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("CQTransparentTrackScroller"); }
  bool isCompatibleWithOverlayScrollers() const override { return true; }
  void drawKnobSlot(const QRectF&, bool) override {}
};

class CQNoBounceScrollView : public ui::ScrollView {
public:
  using ui::ScrollView::ScrollView;
  QString className() const override { return QStringLiteral("CQNoBounceScrollView"); }
  bool disableBounce = false;
  void scrollWheel(const ui::Event& event) override;
};

} // namespace zentact
