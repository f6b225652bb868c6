#include "Kitwork/NSScrollView+Stop.h"

#include "Fundex/CATransaction/Transaction.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/dispatch/DispatchWorkItem.h"
#include "ui/events/EventMonitor.h"
#include "ui/scroll/ScrollView.h"
#include "ui/window/Window.h"

#include <map>

namespace zentact {
namespace {

void pin(ui::ScrollView& scrollView, const QPointF& origin) {
  Transaction::begin();
  Transaction::setDisableActions(true);
  scrollView.contentView()->scrollToPoint(origin);
  scrollView.reflectScrolledClipView(scrollView.contentView());
  Transaction::commit();
}

// Whether any window is handling a scroll-wheel event now.
bool handlingScrollWheelEvent() {
  for (ui::Window* window : ui::Window::allWindows()) {
    const ui::Event* event = window->currentEvent();
    if (event && event->type == ui::Event::Type::scrollWheel) return true;
  }
  return false;
}

// One per scroll view, kept alive by the table until the momentum ends or it expires.
class MomentumScrollSuppressor : public std::enable_shared_from_this<MomentumScrollSuppressor> {
public:
  MomentumScrollSuppressor(ui::ScrollView& scrollView)
      : key_(&scrollView), scrollView_(scrollView.weak_from_this()) {}
  ~MomentumScrollSuppressor() { stop(); }

  using Table = std::map<const ui::ScrollView*, std::shared_ptr<MomentumScrollSuppressor>>;
  static Table& active() {
    static Table table;
    return table;
  }

  static void install(ui::ScrollView& scrollView, double timeout) {
    auto it = active().find(&scrollView);
    // An entry left by a scroll view that is gone at this address is replaced.
    if (it != active().end() && it->second->scrollView_.expired()) {
      active().erase(it);
      it = active().end();
    }
    if (it != active().end()) {
      it->second->extendLifetime(timeout);
      it->second->startMonitoring(timeout);
      return;
    }
    auto suppressor = std::make_shared<MomentumScrollSuppressor>(scrollView);
    active()[&scrollView] = suppressor;
    suppressor->startMonitoring(timeout);
  }

  void startMonitoring(double timeout) {
    extendLifetime(timeout);
    if (monitor_) return;
    std::weak_ptr<MomentumScrollSuppressor> weak = weak_from_this();
    monitor_ = ui::EventMonitor::addLocalMonitor(
        ui::Event::maskOf(ui::Event::Type::scrollWheel),
        [weak](const ui::Event& event) -> std::optional<ui::Event> {
          const auto self = weak.lock();
          return self ? self->handle(event) : std::optional<ui::Event>(event);
        });
  }

  void extendLifetime(double timeout) {
    if (expiry_) expiry_->cancel();
    std::weak_ptr<MomentumScrollSuppressor> weak = weak_from_this();
    expiry_ = std::make_shared<basis::DispatchWorkItem>([weak] {
      if (const auto self = weak.lock()) self->invalidate();
    });
    basis::DispatchQueue::main().asyncAfter(timeout, expiry_);
  }

  void invalidate() {
    const auto keep = shared_from_this();
    stop();
    const auto it = active().find(key_);
    if (it != active().end() && it->second.get() == this) active().erase(it);
  }

private:
  void stop() {
    if (expiry_) expiry_->cancel();
    expiry_.reset();
    if (monitor_) ui::EventMonitor::removeMonitor(*monitor_);
    monitor_.reset();
  }

  std::optional<ui::Event> handle(const ui::Event& event) {
    const auto view = std::static_pointer_cast<ui::ScrollView>(scrollView_.lock());
    if (!view || event.window != view->window()) return event;
    const QPointF point = view->convertPointFrom(event.locationInWindow, nullptr);
    if (!view->bounds().contains(point) || event.momentumPhase == ui::Event::kPhaseNone)
      return event;
    pin(*view, view->contentView()->bounds().topLeft());
    if (event.momentumPhase & ui::Event::kPhaseEnded) invalidate();
    return std::nullopt;
  }

  const ui::ScrollView* key_;
  std::weak_ptr<ui::View> scrollView_;
  std::optional<std::uint64_t> monitor_;
  basis::WorkItemPtr expiry_;
};

} // namespace

void forceStopScrolling(ui::ScrollView& scrollView) {
  std::weak_ptr<ui::View> weak = scrollView.weak_from_this();
  if (!basis::DispatchQueue::isMainThread()) {
    basis::DispatchQueue::main().async([weak] {
      if (const auto view = std::static_pointer_cast<ui::ScrollView>(weak.lock()))
        forceStopScrolling(*view);
    });
    return;
  }
  const QPointF origin = scrollView.contentView()->bounds().topLeft();
  if (handlingScrollWheelEvent()) {
    basis::DispatchQueue::main().async([weak, origin] {
      const auto view = std::static_pointer_cast<ui::ScrollView>(weak.lock());
      if (!view) return;
      pin(*view, origin);
      MomentumScrollSuppressor::install(*view, kMomentumSuppressionTimeout);
    });
    return;
  }
  pin(scrollView, origin);
  MomentumScrollSuppressor::install(scrollView, kMomentumSuppressionTimeout);
}

QSizeF cqContentSize(const ui::ScrollView& scrollView) {
  if (const ui::View* document = scrollView.documentView()) return document->bounds().size();
  return scrollView.bounds().size();
}

QPointF cqContentOffset(const ui::ScrollView& scrollView) {
  return scrollView.documentVisibleRect().topLeft();
}

bool isSuppressingMomentum(const ui::ScrollView& scrollView) {
  const auto& table = MomentumScrollSuppressor::active();
  const auto it = table.find(&scrollView);
  return it != table.end();
}

} // namespace zentact
