#pragma once
// ui::ScrollView: a clip view onto a document view, with scrollers.
//
// The clip view fills the scroll view less the room of legacy scrollers and of the
// document view's header (a table's), which stands above it and follows its horizontal
// scrolling; overlay scrollers lie over it. Wheel events move the clip view's bounds origin by the event's
// deltas, clamped to the document (there is no elastic overscroll here), then
// reflectScrolledClipView() brings the scrollers up to date. The gesture phases of the
// events drive the live-scroll notifications: will-start on a gesture's first event,
// did-live-scroll on each move, did-end when the gesture ends without momentum or when
// its momentum ends.
//
// Magnification scales the clip view's bounds against its frame, within
// minMagnification … maxMagnification (0.25 … 4 by default); setMagnification with a
// centre keeps that document point in place.
//
// Notifications go to basis::NotificationCenter::defaultCenter() with the scroll view as
// sender; the clip view posts NSViewBoundsDidChangeNotification as it scrolls.
//
// Threads: main thread only.

#include "ui/scroll/ClipView.h"
#include "ui/scroll/Scroller.h"

namespace ui {

inline constexpr const char* kScrollViewWillStartLiveScrollNotification =
    "NSScrollViewWillStartLiveScrollNotification";
inline constexpr const char* kScrollViewDidLiveScrollNotification =
    "NSScrollViewDidLiveScrollNotification";
inline constexpr const char* kScrollViewDidEndLiveScrollNotification =
    "NSScrollViewDidEndLiveScrollNotification";

class ScrollView : public View {
public:
  explicit ScrollView(const QRectF& frame = QRectF());
  ~ScrollView() override;
  QString className() const override { return QStringLiteral("NSScrollView"); }

  ClipView* contentView() const { return clip_.get(); }
  void setContentView(std::shared_ptr<ClipView> clip);
  View* documentView() const { return clip_->documentView(); }
  void setDocumentView(std::shared_ptr<View> view);
  QRectF documentVisibleRect() const { return clip_->documentVisibleRect(); }
  // The size of the clip view's frame for a scroll view of the given frame size.
  QSizeF contentSize() const { return clip_->frame().size(); }

  bool hasVerticalScroller() const { return hasVertical_; }
  void setHasVerticalScroller(bool has);
  bool hasHorizontalScroller() const { return hasHorizontal_; }
  void setHasHorizontalScroller(bool has);
  Scroller* verticalScroller() const { return vertical_.get(); }
  void setVerticalScroller(std::shared_ptr<Scroller> scroller);
  Scroller* horizontalScroller() const { return horizontal_.get(); }
  void setHorizontalScroller(std::shared_ptr<Scroller> scroller);
  bool autohidesScrollers() const { return autohides_; }
  void setAutohidesScrollers(bool autohides);
  ScrollerStyle scrollerStyle() const { return style_; }
  virtual void setScrollerStyle(ScrollerStyle style);
  // Shows auto-hidden overlay scrollers for a moment (one second on the main queue).
  void flashScrollers();
  // How often flashScrollers() ran (scrollers shown for it).
  int flashCount() const { return flashCount_; }

  EdgeInsets contentInsets() const { return clip_->contentInsets(); }
  void setContentInsets(const EdgeInsets& insets);
  // Whether the insets follow window chrome laid over the content (a title bar over a
  // full-size content view). Windows here lay no chrome over their content, so the
  // insets stay those set; code that treats such scroll views differently reads the
  // setting. On by default.
  bool automaticallyAdjustsContentInsets() const { return automaticallyAdjustsInsets_; }
  void setAutomaticallyAdjustsContentInsets(bool adjusts) { automaticallyAdjustsInsets_ = adjusts; }

  bool allowsMagnification() const { return allowsMagnification_; }
  void setAllowsMagnification(bool allows) { allowsMagnification_ = allows; }
  double magnification() const { return magnification_; }
  void setMagnification(double magnification);
  void setMagnification(double magnification, const QPointF& centerInDocument);
  double minMagnification() const { return minMagnification_; }
  void setMinMagnification(double value) { minMagnification_ = value; }
  double maxMagnification() const { return maxMagnification_; }
  void setMaxMagnification(double value) { maxMagnification_ = value; }

  // Brings the scrollers up to date with the clip view's position.
  void reflectScrolledClipView(ClipView* clip);
  // Scrolls to where a scroller's value says (a knob dragged or the slot clicked).
  void scrollToScrollerValue(Scroller* scroller);
  // Places the clip view and the scrollers.
  virtual void tile();

  void scrollWheel(const Event& event) override;
  void layout() override;
  void setFrame(const QRectF& frame) override;

private:
  void installScroller(std::shared_ptr<Scroller>& slot, std::shared_ptr<Scroller> scroller,
                       bool shown);
  void post(const char* name);

  std::shared_ptr<ClipView> clip_;
  std::shared_ptr<Scroller> vertical_, horizontal_;
  // The document view's header, shown above the clip view.
  std::shared_ptr<View> header_;
  bool hasVertical_ = false, hasHorizontal_ = false;
  bool autohides_ = false;
  ScrollerStyle style_ = ScrollerStyle::overlay;
  bool allowsMagnification_ = false;
  double magnification_ = 1, minMagnification_ = 0.25, maxMagnification_ = 4;
  bool liveScrolling_ = false;
  int flashCount_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool automaticallyAdjustsInsets_ = true;
};

} // namespace ui
