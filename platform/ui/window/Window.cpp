#include "ui/window/Window.h"

#include "ui/layout/LayoutGuide.h"

#include "basis/defaults/UserDefaults.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/dispatch/DispatchWorkItem.h"
#include "basis/notify/NotificationCenter.h"
#include "ui/animation/AnimationContext.h"
#include "ui/appearance/AppearanceTree.h"
#include "ui/application/Application.h"
#include "ui/events/Event.h"
#include "ui/restoration/RestorationCoder.h"
#include "ui/view/View.h"
#include "ui/view/ViewHost.h"
#include "ui/window/WindowInput.h"

#include <QEventLoop>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The frame view: the root of every window's tree, found by its class name.
class ThemeFrame final : public View {
public:
  using View::View;
  QString className() const override { return QStringLiteral("NSThemeFrame"); }
  bool isFlipped() const override { return false; }
  void layout() override {
    // The content view fills the frame view.
    if (!subviews().empty()) subviews().front()->setFrame(bounds());
  }
  void resizeWithOldSuperviewSize(const QSizeF&) override {}
};

struct Registry {
  std::vector<Window*> all;
  std::vector<Window*> order; // visible windows, front first
  Window* key = nullptr;
  Window* main = nullptr;
  std::vector<std::pair<Window*, std::shared_ptr<QEventLoop>>> modal;
  long modalResponse = kModalResponseStop;
};

Registry& registry() {
  static Registry r;
  return r;
}

void erase(std::vector<Window*>& list, Window* w) {
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

} // namespace

namespace detail {
void applicationAppearanceChanged() {
  for (Window* w : registry().all) {
    if (!w->appearance() && w->frameView()) w->frameView()->appearanceChangedRecursively();
  }
}
} // namespace detail

Window::Window(const QRectF& contentRect, unsigned styleMask)
    : frame_(contentRect),
      styleMask_(styleMask),
      backgroundColor_(Color::windowBackgroundColor()),
      input_(detail::makeWindowInput(this)) {
  registry().all.push_back(this);
  host_ = new ViewHost();
  host_->window_ = this;
  host_->setAttribute(Qt::WA_DontShowOnScreen, false);
  frameView_ = std::make_shared<ThemeFrame>(QRectF(QPointF(0, 0), contentRect.size()));
  frameView_->setWindowRecursively(this);
  host_->setRootView(frameView_);
  frameView_->setFrame(QRectF(QPointF(0, 0), contentRect.size()));
  setContentView(std::make_shared<View>(QRectF(QPointF(0, 0), contentRect.size())));
  applyFrameToWidget();
}

Window::~Window() {
  AnimationContext::stopAnimations(this);
  if (liveResizeEnd_) liveResizeEnd_->cancel();
  // The guide reads this window; the frame view may outlive it.
  if (contentLayoutGuide_ && frameView_) frameView_->removeLayoutGuide(contentLayoutGuide_.get());
  if (sheetParent_) sheetParent_->sheet_ = nullptr;
  if (sheet_) sheet_->sheetParent_ = nullptr;
  if (parent_) erase(parent_->children_, this);
  for (Window* c : children_) c->parent_ = nullptr;
  Registry& r = registry();
  erase(r.all, this);
  erase(r.order, this);
  if (r.key == this) r.key = nullptr;
  if (r.main == this) r.main = nullptr;
  frameView_->setWindowRecursively(nullptr);
  host_->window_ = nullptr;
  delete host_;
}

View* Window::contentView() const {
  return contentView_.get();
}

View* Window::frameView() const {
  return frameView_.get();
}

QWidget* Window::widget() const {
  return host_;
}

void Window::setContentView(std::shared_ptr<View> view) {
  if (contentView_) contentView_->removeFromSuperview();
  contentView_ = std::move(view);
  if (!contentView_) return;
  contentView_->setFrame(frameView_->bounds());
  frameView_->addSubview(contentView_);
}

void Window::applyFrameToWidget() {
  const QRectF qt = Screen::toQt(frame_);
  host_->setGeometry(
      QRect(static_cast<int>(std::round(qt.x())), static_cast<int>(std::round(qt.y())),
            static_cast<int>(std::ceil(qt.width())), static_cast<int>(std::ceil(qt.height()))));
}

void Window::setFrame(const QRectF& requested, bool display) {
  QRectF frame = requested;
  frame.setWidth(
      std::clamp(frame.width(), minSize_.width(), std::max(minSize_.width(), maxSize_.width())));
  frame.setHeight(std::clamp(frame.height(), minSize_.height(),
                             std::max(minSize_.height(), maxSize_.height())));
  if (frame == frame_) return;
  const QRectF old = frame_;
  const double oldScale = backingScaleFactor();
  frame_ = frame;
  applyFrameToWidget();
  if (backingScaleFactor() != oldScale) {
    std::function<void(View&)> tell = [&](View& v) {
      v.viewDidChangeBackingProperties();
      for (const auto& s : v.subviews()) tell(*s);
    };
    tell(*frameView_);
    host_->update();
  }
  if (old.size() != frame.size()) {
    frameView_->setFrame(QRectF(QPointF(0, 0), frame.size()));
    frameView_->setNeedsLayout(true);
    if (display) layoutIfNeeded();
    post("NSWindowDidResizeNotification");
  }
  if (old.topLeft() != frame.topLeft()) {
    moveChildren(frame.topLeft() - old.topLeft());
    post("NSWindowDidMoveNotification");
  }
  // A window with an autosave name keeps its saved frame current.
  if (!autosaveName_.isEmpty()) saveFrameUsingName(autosaveName_);
}

void Window::moveChildren(const QPointF& delta) {
  for (Window* c : children_) c->setFrameOrigin(c->frame_.topLeft() + delta);
}

void Window::setFrameOrigin(const QPointF& origin) {
  setFrame(QRectF(origin, frame_.size()));
}

void Window::setFrameTopLeftPoint(const QPointF& point) {
  setFrame(QRectF(point.x(), point.y() - frame_.height(), frame_.width(), frame_.height()));
}

void Window::setContentSize(const QSizeF& size) {
  // The top edge stays where it is, as y grows upwards.
  setFrame(QRectF(frame_.x(), frame_.y() + frame_.height() - size.height(), size.width(),
                  size.height()));
}

QRectF Window::contentLayoutRect() const {
  return QRectF(QPointF(0, 0), frame_.size());
}

void Window::center() {
  const auto s = screen();
  if (!s) return;
  const QRectF v = s->visibleFrame();
  // Horizontally centred, a little above the middle, as people expect a new window.
  setFrameOrigin(QPointF(v.x() + (v.width() - frame_.width()) / 2,
                         v.y() + (v.height() - frame_.height()) * 2 / 3));
}

std::optional<Screen> Window::screen() const {
  if (auto s = Screen::screenForRect(frame_)) return s;
  const auto all = Screen::screens();
  if (all.empty()) return std::nullopt;
  return all.front();
}

double Window::backingScaleFactor() const {
  const auto s = screen();
  return s ? s->backingScaleFactor() : 1;
}

QRectF Window::convertRectToScreen(const QRectF& rect) const {
  return rect.translated(frame_.topLeft());
}

QRectF Window::convertRectFromScreen(const QRectF& rect) const {
  return rect.translated(-frame_.topLeft());
}

QPointF Window::mouseLocationOutsideOfEventStream() const {
  return Event::mouseLocation() - frame_.topLeft();
}

void Window::setTitle(const QString& title) {
  title_ = title;
  host_->setWindowTitle(title);
}

void Window::setLevel(int level) {
  level_ = level;
  // Changing a window flag hides a shown widget; a visible window shows again.
  host_->setWindowFlag(Qt::WindowStaysOnTopHint, level > kNormalLevel);
  if (visible_) {
    host_->show();
    orderFront();
  }
}

void Window::setAlphaValue(double alpha) {
  alpha_ = std::clamp(alpha, 0.0, 1.0);
  host_->setWindowOpacity(alpha_);
}

void Window::setBackgroundColor(const Color& color) {
  backgroundColor_ = color;
  host_->update();
}

void Window::setAppearance(std::optional<Appearance> appearance) {
  const Appearance before = effectiveAppearance();
  appearance_ = std::move(appearance);
  if (effectiveAppearance() != before) frameView_->appearanceChangedRecursively();
}

Appearance Window::effectiveAppearance() const {
  return appearance_ ? *appearance_ : Appearance::effectiveApplicationAppearance();
}

void Window::orderFront() {
  Registry& r = registry();
  erase(r.order, this);
  // In front of every window of its level and below those of higher levels.
  auto it =
      std::find_if(r.order.begin(), r.order.end(), [&](Window* w) { return w->level_ <= level_; });
  r.order.insert(it, this);
  const bool wasVisible = visible_;
  visible_ = true;
  miniaturized_ = false;
  if (!wasVisible) host_->show();
  host_->raise();
  // Children and sheets stay in front of their parent.
  for (Window* c : children_) {
    if (c->visible_) c->orderFront();
  }
  if (sheet_ && sheet_->visible_) sheet_->orderFront();
}

void Window::orderBack() {
  Registry& r = registry();
  erase(r.order, this);
  auto it =
      std::find_if(r.order.begin(), r.order.end(), [&](Window* w) { return w->level_ < level_; });
  r.order.insert(it, this);
  if (!visible_) host_->show();
  visible_ = true;
  host_->lower();
}

void Window::orderOut() {
  if (!visible_) return;
  Registry& r = registry();
  erase(r.order, this);
  visible_ = false;
  host_->hide();
  if (r.key == this) resignKey();
  if (r.main == this) resignMain();
  // The next window in front takes over key and main.
  for (Window* w : r.order) {
    if (!r.key && w->canBecomeKeyWindow()) w->makeKeyWindow();
    if (!r.main && w->canBecomeMainWindow()) w->makeMainWindow();
  }
}

void Window::resignKey() {
  registry().key = nullptr;
  post("NSWindowDidResignKeyNotification");
}

void Window::resignMain() {
  registry().main = nullptr;
  post("NSWindowDidResignMainNotification");
}

bool Window::canBecomeKeyWindow() const {
  return (styleMask_ & kTitled) != 0 || isPanel();
}

bool Window::canBecomeMainWindow() const {
  return visible_ && (styleMask_ & kTitled) != 0 && !isPanel() && !isSheet();
}

void Window::makeKeyWindow() {
  Registry& r = registry();
  if (r.key == this || !canBecomeKeyWindow()) return;
  if (Window* old = r.key) old->resignKey();
  r.key = this;
  if (visible_) host_->activateWindow();
  post("NSWindowDidBecomeKeyNotification");
  if (canBecomeMainWindow()) makeMainWindow();
}

void Window::makeMainWindow() {
  Registry& r = registry();
  if (r.main == this || !canBecomeMainWindow()) return;
  if (Window* old = r.main) old->resignMain();
  r.main = this;
  post("NSWindowDidBecomeMainNotification");
}

void Window::makeKeyAndOrderFront() {
  orderFront();
  makeKeyWindow();
}

bool Window::isKeyWindow() const {
  return registry().key == this;
}

bool Window::isMainWindow() const {
  return registry().main == this;
}

Window* Window::keyWindow() {
  return registry().key;
}

Window* Window::mainWindow() {
  return registry().main;
}

std::vector<Window*> Window::orderedWindows() {
  return registry().order;
}

std::vector<Window*> Window::allWindows() {
  return registry().all;
}

void Window::addChildWindow(Window* child) {
  if (!child || child == this) return;
  if (child->parent_) child->parent_->removeChildWindow(child);
  child->parent_ = this;
  children_.push_back(child);
  child->stayAbove(this);
  if (visible_) child->orderFront();
}

void Window::removeChildWindow(Window* child) {
  if (!child || child->parent_ != this) return;
  erase(children_, child);
  child->parent_ = nullptr;
  child->stayAbove(nullptr);
}

void Window::beginSheet(Window* sheet, std::function<void(long)> completion) {
  if (!sheet || sheet_) return;
  sheet_ = sheet;
  sheet->sheetParent_ = this;
  sheet->stayAbove(this);
  sheet->sheetCompletion_ = std::move(completion);
  // Hangs from the parent's top edge, centred.
  const QRectF f = sheet->frame();
  sheet->setFrameOrigin(QPointF(frame_.x() + (frame_.width() - f.width()) / 2,
                                frame_.y() + frame_.height() - f.height()));
  sheet->orderFront();
  sheet->makeKeyWindow();
}

void Window::endSheet(Window* sheet, long response) {
  if (!sheet || sheet_ != sheet) return;
  sheet_ = nullptr;
  sheet->sheetParent_ = nullptr;
  sheet->stayAbove(nullptr);
  auto completion = std::move(sheet->sheetCompletion_);
  sheet->sheetCompletion_ = nullptr;
  sheet->orderOut();
  if (visible_) makeKeyWindow();
  if (completion) completion(response);
}

long Window::runModal(Window& window) {
  Registry& r = registry();
  auto loop = std::make_shared<QEventLoop>();
  r.modal.emplace_back(&window, loop);
  window.makeKeyAndOrderFront();
  r.modalResponse = kModalResponseStop;
  loop->exec();
  r.modal.pop_back();
  return r.modalResponse;
}

void Window::stopModal(long response) {
  Registry& r = registry();
  if (r.modal.empty()) return;
  r.modalResponse = response;
  r.modal.back().second->quit();
}

Window* Window::modalWindow() {
  const Registry& r = registry();
  return r.modal.empty() ? nullptr : r.modal.back().first;
}

void Window::close() {
  post("NSWindowWillCloseNotification");
  if (delegate_) delegate_->windowWillClose(*this);
  if (sheet_) endSheet(sheet_, kModalResponseAbort);
  orderOut();
}

void Window::performClose() {
  // Like a click on the close button: nothing without one.
  if (!(styleMask_ & kClosable)) return;
  if (delegate_ && !delegate_->windowShouldClose(*this)) return;
  close();
}

void Window::miniaturize() {
  if (miniaturized_) return;
  miniaturized_ = true;
  host_->showMinimized();
  post("NSWindowDidMiniaturizeNotification");
}

void Window::deminiaturize() {
  if (!miniaturized_) return;
  miniaturized_ = false;
  host_->showNormal();
  post("NSWindowDidDeminiaturizeNotification");
}

void Window::zoom() {
  if (zoomedFrom_) {
    const QRectF back = *zoomedFrom_;
    zoomedFrom_.reset();
    setFrame(back);
    return;
  }
  const auto s = screen();
  if (!s) return;
  QRectF standard = s->visibleFrame();
  if (delegate_)
    standard = delegate_->windowWillUseStandardFrame(*this, standard).value_or(standard);
  if (standard == frame_) return;
  zoomedFrom_ = frame_;
  setFrame(standard);
}

void Window::toggleFullScreen() {
  if (isFullScreen()) {
    styleMask_ &= ~kFullScreen;
    if (fullScreenFrom_) setFrame(*fullScreenFrom_);
    fullScreenFrom_.reset();
    post("NSWindowDidExitFullScreenNotification");
    return;
  }
  const auto s = screen();
  if (!s) return;
  fullScreenFrom_ = frame_;
  styleMask_ |= kFullScreen;
  setFrame(s->frame());
  post("NSWindowDidEnterFullScreenNotification");
}

void Window::windowSystemResized(const QSizeF& size) {
  // setFrame resizes the widget before the views: that size is the window's own.
  if (std::abs(size.width() - frame_.width()) < 1 && std::abs(size.height() - frame_.height()) < 1)
    return;
  if (liveResizeEnd_)
    liveResizeEnd_->cancel();
  else
    post("NSWindowWillStartLiveResizeNotification");
  // The item outlives no window: the destructor cancels it.
  liveResizeEnd_ = std::make_shared<basis::DispatchWorkItem>([this] { endLiveResize(); });
  basis::DispatchQueue::main().asyncAfter(kLiveResizeQuietPeriod, liveResizeEnd_);
  const QRectF f = frame_;
  setFrame(QRectF(f.x(), f.y() + f.height() - size.height(), size.width(), size.height()));
}

void Window::endLiveResize() {
  liveResizeEnd_.reset();
  post("NSWindowDidEndLiveResizeNotification");
}

void Window::performWindowDrag(const Event& event) {
  (void)event;
  if (!movable_) return;
  if (QWindow* handle = host_->windowHandle()) handle->startSystemMove();
}

namespace {
QString autosaveKey(const QString& name) {
  return QStringLiteral("NSWindow Frame ") + name;
}

QString number(double v) {
  return QString::number(v, 'g', 15);
}
} // namespace

QString Window::stringWithSavedFrame() const {
  const auto s = screen();
  const QRectF sf = s ? s->visibleFrame() : QRectF();
  return QStringList{number(frame_.x()),      number(frame_.y()), number(frame_.width()),
                     number(frame_.height()), number(sf.x()),     number(sf.y()),
                     number(sf.width()),      number(sf.height())}
      .join(QLatin1Char(' '));
}

void Window::setFrameFromString(const QString& text) {
  const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (parts.size() < 4) return;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    v[i] = parts[i].toDouble(&ok);
    if (!ok) return;
  }
  if (v[2] <= 0 || v[3] <= 0) return;
  setFrame(QRectF(v[0], v[1], v[2], v[3]));
}

bool Window::setFrameAutosaveName(const QString& name) {
  // A name is used by one window at a time.
  for (Window* w : registry().all) {
    if (w != this && !name.isEmpty() && w->autosaveName_ == name) return false;
  }
  autosaveName_ = name;
  if (!name.isEmpty()) {
    if (!setFrameUsingName(name)) saveFrameUsingName(name);
  }
  return true;
}

bool Window::setFrameUsingName(const QString& name) {
  const auto saved = basis::UserDefaults::standard()->stringForKey(autosaveKey(name));
  if (!saved) return false;
  setFrameFromString(*saved);
  return true;
}

void Window::saveFrameUsingName(const QString& name) const {
  if (name.isEmpty()) return;
  basis::UserDefaults::standard()->set(autosaveKey(name), basis::Value(stringWithSavedFrame()));
}

void Window::invalidateRestorableState() {
  if (restorable_) ui::invalidateRestorableState();
}

void Window::encodeRestorableState(RestorationEncoder& encoder) const {
  encoder.encodeString(QStringLiteral("NSWindowFrame"), stringWithSavedFrame());
  encoder.encodeString(QStringLiteral("NSWindowIdentifier"), identifier_);
}

void Window::restoreState(RestorationDecoder& decoder) {
  const QString frame = decoder.decodeString(QStringLiteral("NSWindowFrame"));
  if (!frame.isEmpty()) setFrameFromString(frame);
  const QString id = decoder.decodeString(QStringLiteral("NSWindowIdentifier"));
  if (!id.isEmpty()) identifier_ = id;
}

WindowAnimator Window::animator() {
  return WindowAnimator(*this);
}

void Window::layoutIfNeeded() {
  frameView_->layoutSubtreeIfNeeded();
}

void Window::sendEvent(const Event& event) {
  Event e = event;
  e.window = this;
  const detail::ScopedCurrentEvent current(*input_, e);
  host_->dispatch(e);
}

void Window::stayAbove(Window* owner) {
  // The window manager keeps a transient window above its owner (and moves it with
  // it on X11); the native windows are made for that.
  host_->winId();
  QWindow* own = host_->windowHandle();
  if (!own) return;
  if (owner) owner->host_->winId();
  own->setTransientParent(owner ? owner->host_->windowHandle() : nullptr);
}

void Window::post(const char* name) {
  basis::NotificationCenter::defaultCenter().post(QLatin1String(name), this);
}

void WindowAnimator::setAlphaValue(double alpha) {
  Window* w = &window_;
  AnimationContext::animate(
      w, QStringLiteral("alphaValue"), w->alphaValue(), alpha,
      [w](const zentact::LayerValue& v) { w->setAlphaValue(std::get<double>(v)); });
}

void WindowAnimator::setFrame(const QRectF& frame) {
  Window* w = &window_;
  AnimationContext::animate(
      w, QStringLiteral("frame"), w->frame(), frame,
      [w](const zentact::LayerValue& v) { w->setFrame(std::get<QRectF>(v)); });
}

void WindowAnimator::setFrameOrigin(const QPointF& origin) {
  setFrame(QRectF(origin, window_.frame().size()));
}

} // namespace ui
