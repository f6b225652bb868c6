#include "CorvaneAppKit/Popup/CQStickyPopupWindow.h"

#include "basis/dispatch/DispatchQueue.h"
#include "basis/notify/NotificationCenter.h"
#include "ui/controls/TextField.h"
#include "ui/events/EventMonitor.h"
#include "ui/layout/ConstraintBuilder.h"
#include "ui/scroll/ClipView.h"
#include "ui/scroll/ScrollView.h"
#include "ui/view/ViewHost.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zentact {

namespace {

constexpr int kEscape = 53;
constexpr double kVisibleTopMargin = 65;
constexpr unsigned long long kMouseDownMask = (1ull << int(ui::Event::Type::leftMouseDown)) |
                                              (1ull << int(ui::Event::Type::rightMouseDown)) |
                                              (1ull << int(ui::Event::Type::otherMouseDown));
constexpr unsigned long long kKeyDownMask = 1ull << int(ui::Event::Type::keyDown);

bool isMouseDown(const ui::Event& event) {
  return event.type == ui::Event::Type::leftMouseDown ||
         event.type == ui::Event::Type::rightMouseDown ||
         event.type == ui::Event::Type::otherMouseDown;
}

QPointF floored(const QPointF& p) {
  return {std::floor(p.x()), std::floor(p.y())};
}

} // namespace

void CQStickyPopupWindowContentView::draw(const QRectF& dirtyRect) {
  if (QPainter* painter = ui::currentPainter()) {
    QPainterPath path;
    path.addRoundedRect(bounds(), 5, 5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, ui::Color::controlBackgroundColor().resolved(effectiveAppearance()));
    painter->restore();
  }
  CQTrackingView::draw(dirtyRect);
}

CQStickyPopupWindow::CQStickyPopupWindow(const QRectF& contentRect)
    : ui::Panel(contentRect, ui::Window::kClosable) {
  auto& center = basis::NotificationCenter::defaultCenter();
  std::weak_ptr<bool> alive = alive_;
  const auto whileAlive = [this, alive](std::function<void()> body) {
    return [alive, body = std::move(body)](const basis::Notification&) {
      if (alive.lock()) body();
    };
  };
  ownObservers_.push_back(
      center.addObserver(QStringLiteral("NSWindowDidResizeNotification"), this, whileAlive([this] {
                           if (!updatingGeometry_ && pinningView()) synchronizedViewBoundsChanged();
                         })));
  ownObservers_.push_back(center.addObserver(QStringLiteral("NSWindowDidBecomeKeyNotification"),
                                             this, whileAlive([this] {
                                               if (auto d = popupdelegate.lock())
                                                 d->popupWindowDidBecomeKey(*this);
                                             })));
  ownObservers_.push_back(center.addObserver(QStringLiteral("NSWindowDidResignKeyNotification"),
                                             this, whileAlive([this] {
                                               if (auto d = popupdelegate.lock())
                                                 d->popupWindowDidResignKey(*this);
                                             })));
  // Events of the pop-up itself: an early key status on a press, and the close and
  // Command report keys, taken before the pop-up dispatches them.
  keyMonitor_ = ui::EventMonitor::addLocalMonitor(
      kMouseDownMask | kKeyDownMask,
      [this, alive](const ui::Event& event) -> std::optional<ui::Event> {
        if (!alive.lock() || event.window != this) return event;
        if (shouldImmediatelyMakeWindowKeyOnMouseDown && !isKeyWindow() &&
            (event.type == ui::Event::Type::leftMouseDown ||
             event.type == ui::Event::Type::rightMouseDown))
          makeKeyWindow();
        if (event.type != ui::Event::Type::keyDown) return event;
        if (closeOnSpacebar && event.keyCode == kCloseKeyCode) {
          defer(&CQStickyPopupWindowDelegate::popupWindowShouldCloseForKeyEvent);
          return std::nullopt;
        }
        if (closeOnCMDEnter && (event.modifierFlags & ui::Event::kCommand) &&
            isCommandReportKey(event.keyCode)) {
          defer(&CQStickyPopupWindowDelegate::popupWindowGotCMDW);
          return std::nullopt;
        }
        return event;
      });
}

CQStickyPopupWindow::~CQStickyPopupWindow() {
  *alive_ = false;
  releasePinning();
  if (keyMonitor_) ui::EventMonitor::removeMonitor(*keyMonitor_);
}

std::shared_ptr<CQStickyPopupWindow> CQStickyPopupWindow::createStickWindow() {
  auto popup = std::make_shared<CQStickyPopupWindow>(QRectF());
  popup->setBackgroundColor(ui::Color::clearColor());
  popup->setOpaque(false);
  popup->setHidesOnDeactivate(false);
  return popup;
}

CQStickyPopupWindowContentView& CQStickyPopupWindow::backingContentView() {
  if (!backingContentView_)
    backingContentView_ = std::make_shared<CQStickyPopupWindowContentView>();
  return *backingContentView_;
}

void CQStickyPopupWindow::show(CQStickyPopupWindow& popup, ui::View& pinnedTo,
                               std::shared_ptr<ui::View> content,
                               std::weak_ptr<CQStickyPopupWindowDelegate> delegate) {
  CQStickyPopupWindowContentView& backing = popup.backingContentView();
  if (content) {
    backing.addSubview(content);
    ui::ConstraintBuilder::pinEdges(content.get());
    popup.content_ = content;
  }
  popup.popupdelegate = std::move(delegate);
  popup.setContentView(popup.backingContentView_);
  // The content's constraints size the pop-up.
  const QSizeF fitting = backing.fittingSize();
  if (fitting.width() > 0 && fitting.height() > 0) popup.setContentSize(fitting);
  popup.setPinningView(&pinnedTo);
  if (ui::Window* host = pinnedTo.window()) host->addChildWindow(&popup);
  popup.makeKeyWindow();
  popup.synchronizedViewBoundsChanged();
}

void CQStickyPopupWindow::releasePinning() {
  if (monitor_) ui::EventMonitor::removeMonitor(*monitor_);
  monitor_.reset();
  viewObservers_.clear();
  pinningView_.reset();
}

void CQStickyPopupWindow::observeHost(ui::Window* host) {
  hostObservers_.clear();
  if (!host) return;
  auto& center = basis::NotificationCenter::defaultCenter();
  std::weak_ptr<bool> alive = alive_;
  const auto handler = [this, alive](const basis::Notification&) {
    if (alive.lock() && !updatingGeometry_ && pinningView()) synchronizedViewBoundsChanged();
  };
  for (const char* name :
       {"NSWindowDidResizeNotification", "NSWindowDidEnterFullScreenNotification",
        "NSWindowDidExitFullScreenNotification"})
    hostObservers_.push_back(center.addObserver(QString::fromLatin1(name), host, handler));
}

void CQStickyPopupWindow::setPinningView(ui::View* view) {
  releasePinning();
  pinningView_ = view ? view->weak_from_this() : std::weak_ptr<ui::View>();
  if (hostWindow_) hostObservers_.clear();
  if (!view) return;
  hostWindow_ = view->window();
  previousOrigin_ = floored(view->convertPointTo(view->bounds().topLeft(), nullptr));
  anchor_ = previousOrigin_;
  previousBounds_ = view->convertRectTo(view->bounds(), nullptr);
  observeHost(hostWindow_);
  auto& center = basis::NotificationCenter::defaultCenter();
  std::weak_ptr<bool> alive = alive_;
  const auto follow = [this, alive](const basis::Notification&) {
    if (alive.lock()) synchronizedViewBoundsChanged();
  };
  if (ui::ScrollView* scroll = view->enclosingScrollView(); scroll && scroll->contentView()) {
    scroll->contentView()->setPostsBoundsChangedNotifications(true);
    viewObservers_.push_back(center.addObserver(
        QString::fromLatin1(ui::kViewBoundsDidChangeNotification), scroll->contentView(), follow));
  }
  if (ui::View* superview = view->superview()) {
    superview->setPostsFrameChangedNotifications(true);
    viewObservers_.push_back(center.addObserver(
        QString::fromLatin1(ui::kViewFrameDidChangeNotification), superview, follow));
  }
  monitor_ = ui::EventMonitor::addLocalMonitor(
      kMouseDownMask | kKeyDownMask,
      [this, alive](const ui::Event& event) -> std::optional<ui::Event> {
        if (!alive.lock()) return event;
        return handleMonitoredEvent(event);
      });
}

void CQStickyPopupWindow::synchronizedViewBoundsChanged() {
  ui::View* view = pinningView();
  const QPointF origin = view ? view->convertPointTo(view->bounds().topLeft(), nullptr) : QPointF();
  const QRectF bounds = view ? view->convertRectTo(view->bounds(), nullptr) : QRectF();
  anchor_ = floored(QPointF(
      anchor_.x() + (origin.x() - previousOrigin_.x()) + (bounds.width() - previousBounds_.width()),
      anchor_.y() + (origin.y() - previousOrigin_.y())));
  previousOrigin_ = origin;
  previousBounds_ = bounds;
  updateGeometry();
}

void CQStickyPopupWindow::updateGeometry() {
  ui::View* view = pinningView();
  if (!view) return;
  updatingGeometry_ = true;
  const QRectF viewFrame = frame();
  const double w = viewFrame.width(), h = viewFrame.height();
  const QPointF q = anchor_ + topLeftOffsetPoint;
  ui::Window* host = hostWindow_ ? hostWindow_ : ui::Window::mainWindow();
  QPointF origin;
  if (!host) {
    origin = QPointF(q.x(), q.y() - h);
  } else {
    const double ay = host->convertRectToScreen(QRectF(q.x(), q.y(), 10, 10)).y();
    QPointF s = host->convertRectToScreen(QRectF(q.x(), q.y() - h, 10, h)).topLeft();
    const QRectF r(q, QSizeF(w, h));
    const QRectF content = host->contentRectForFrameRect(host->frame());
    const auto screen = host->screen();
    const QRectF visible = screen ? screen->visibleFrame() : QRectF();
    if (shouldCheckIfPopupWithinMainWindow) {
      const double lower = std::max(visible.top(), content.top());
      if (visible.top() >= s.y() && ay >= content.top()) {
        // Below would leave the visible area: above the pinned view, 4 points off.
        s = host->convertRectToScreen(QRectF(q.x(), q.y() + view->frame().height() + 4, 10, h))
                .topLeft();
        if (s.y() <= lower) s.setY(lower);
      }
      if (s.y() + h <= lower) {
        s.setY(lower);
      } else {
        const double upper = std::min(content.bottom(), visible.bottom() - kVisibleTopMargin);
        if (s.y() + h >= upper) s.setY(upper - h);
      }
      if ((host->styleMask() & ui::Window::kFullScreen) && r.right() >= visible.right())
        s.setX(s.x() - (std::abs(visible.right() - r.right()) + 20));
    }
    origin = floored(s);
  }
  setFrame(QRectF(origin, QSizeF(w, h)), true);
  updatingGeometry_ = false;
}

std::optional<ui::Event> CQStickyPopupWindow::report(const ui::Event& event, bool clickedPinnedView,
                                                     ui::View* hit) {
  auto delegate = popupdelegate.lock();
  if (!delegate) return event;
  const auto answer =
      delegate->popupWindowShouldHandleOutsideClick(*this, event, clickedPinnedView, hit);
  if (answer && *answer) return std::nullopt;
  return event;
}

std::optional<ui::Event> CQStickyPopupWindow::handleMonitoredEvent(const ui::Event& event) {
  if (event.type == ui::Event::Type::keyDown)
    return event.keyCode == kEscape ? report(event, false, nullptr) : std::optional(event);
  if (!isMouseDown(event)) return event;
  if (event.window != parentWindow()) return event;
  ui::View* view = pinningView();
  if (!view) return report(event, true, nullptr);
  ui::Window* window = view->window();
  if (!window || !window->contentView()) return event;
  ui::View* content = window->contentView();
  ui::View* hit = nullptr;
  if (ui::View* frameView = content->superview()) {
    const QPointF inFrame = frameView->convertPointFrom(event.locationInWindow, nullptr);
    hit = content->hitTest(inFrame);
    if (!hit) hit = frameView->hitTest(frameView->convertPointTo(inFrame, frameView->superview()));
  } else {
    hit = content->hitTest(event.locationInWindow);
  }
  if (!hit) return event;
  if (hit == view) return report(event, true, hit);
  // A click into the pinned field's own editor is the field's business.
  if (dynamic_cast<ui::TextField*>(view) && hit->isDescendantOf(view)) return event;
  if (!isKeyWindow() && !inputEnvironment->isApplicationActive()) {
    inputEnvironment->activateApplication(true);
    inputEnvironment->orderFrontRegardless(*this);
    return std::nullopt;
  }
  return report(event, false, hit);
}

void CQStickyPopupWindow::defer(void (CQStickyPopupWindowDelegate::*member)(CQStickyPopupWindow&)) {
  std::weak_ptr<bool> alive = alive_;
  basis::DispatchQueue::main().async([this, alive, member] {
    if (!alive.lock()) return;
    if (auto d = popupdelegate.lock()) ((*d).*member)(*this);
  });
}

void CQStickyPopupWindow::keyDown(const ui::Event& event) {
  if (event.keyCode == kEscape) return;
  ui::Panel::keyDown(event);
}

bool CQStickyPopupWindow::validateMenuItem(const ui::MenuItem& item) const {
  return hostWindow_ ? hostWindow_->validateMenuItem(item) : ui::Panel::validateMenuItem(item);
}

bool CQStickyPopupWindow::keyNavigationEnds(ui::View* view, bool forward) {
  if (view && (forward ? view->nextKeyView() : view->previousKeyView()) != view) return false;
  if (auto delegate = popupdelegate.lock())
    forward ? delegate->popupWindowShouldSelectNextKeyViewHiding(*this)
            : delegate->popupWindowShouldSelectPreviousKeyViewHiding(*this);
  return true;
}

void CQStickyPopupWindow::selectKeyViewFollowingView(ui::View* view) {
  if (!keyNavigationEnds(view, true)) ui::Panel::selectKeyViewFollowingView(view);
}

void CQStickyPopupWindow::selectKeyViewPrecedingView(ui::View* view) {
  if (!keyNavigationEnds(view, false)) ui::Panel::selectKeyViewPrecedingView(view);
}

bool CQStickyPopupWindow::performKeyEquivalent(const ui::Event& event) {
  if (event.type == ui::Event::Type::keyDown &&
      (event.keyCode == kEscape || (closeOnSpacebar && event.keyCode == kCloseKeyCode)))
    return true;
  return ui::Panel::performKeyEquivalent(event);
}

void CQStickyPopupWindow::close() {
  if (auto d = popupdelegate.lock()) d->popupWindowWillClose(*this);
  releasePinning();
  if (ui::Window* parent = parentWindow()) parent->removeChildWindow(this);
  ui::Panel::close();
}

void CQStickyPopupWindow::dismiss() {
  orderOut();
  close();
}

} // namespace zentact
