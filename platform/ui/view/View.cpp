#include "ui/view/View.h"

#include "Fundex/CALayer/Layer.h"
#include "Fundex/CATransaction/Transaction.h"
#include "basis/archive/KeyedArchiver.h"
#include "basis/archive/KeyedUnarchiver.h"
#include "basis/notify/NotificationCenter.h"
#include "basis/notify/Signal.h"
#include "ui/animation/AnimationContext.h"
#include "ui/animation/ViewAnimator.h"
#include "ui/appearance/Appearance.h"
#include "ui/application/Application.h"
#include "ui/events/GestureRecognizer.h"
#include "ui/layout/LayoutGuide.h"
#include "ui/view/ViewGeometry.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ui {

namespace detail {

QTransform ownToLocal(const View& view) {
  const QRectF b = view.bounds();
  const QSizeF f = view.frame().size();
  const double sx = b.width() != 0 ? f.width() / b.width() : 1;
  const double sy = b.height() != 0 ? f.height() / b.height() : 1;
  if (view.isFlipped()) return QTransform(sx, 0, 0, sy, -b.x() * sx, -b.y() * sy);
  return QTransform(sx, 0, 0, -sy, -b.x() * sx, (b.y() + b.height()) * sy);
}

QTransform localToParent(const View& view) {
  const QRectF f = view.frame();
  const View* super = view.superview();
  if (!super) return QTransform(1, 0, 0, -1, f.x(), f.y() + f.height());
  const QPointF corner = super->isFlipped() ? f.topLeft() : QPointF(f.x(), f.y() + f.height());
  const QPointF at = ownToLocal(*super).map(corner);
  return QTransform::fromTranslate(at.x(), at.y());
}

QTransform ownToRootLocal(const View& view) {
  QTransform m = ownToLocal(view);
  for (const View* v = &view; v->superview(); v = v->superview()) m = m * localToParent(*v);
  return m;
}

QTransform ownToBase(const View& view) {
  const View* root = &view;
  while (root->superview()) root = root->superview();
  return ownToRootLocal(view) * localToParent(*root);
}

std::vector<View*> subviewsInPaintOrder(const View& view) {
  const auto zOf = [](const View* v) { return v->layer() ? v->layer()->zPosition() : 0.0; };
  std::vector<View*> ordered;
  ordered.reserve(view.subviews().size());
  for (const auto& s : view.subviews()) ordered.push_back(s.get());
  const auto lower = [&](const View* a, const View* b) { return zOf(a) < zOf(b); };
  // Mostly all at zero: checking is cheaper than sorting.
  if (!std::is_sorted(ordered.begin(), ordered.end(), lower))
    std::stable_sort(ordered.begin(), ordered.end(), lower);
  return ordered;
}

double overflowMargin(const View& view) {
  const zentact::Layer* layer = view.layer();
  if (!layer || layer->shadowOpacity() <= 0) return 0;
  return layer->shadowRadius() * 2 + std::max(std::abs(layer->shadowOffset().width()),
                                              std::abs(layer->shadowOffset().height()));
}

namespace {

// The frames of a layer's sublayers, in the layer's own space, and theirs below.
QRectF sublayerExtent(const zentact::Layer& layer) {
  QRectF extent;
  if (layer.masksToBounds()) return extent;
  for (const auto& sub : layer.sublayers()) {
    const QRectF frame = sub->frame();
    extent = extent.united(frame);
    const QRectF inner = sublayerExtent(*sub);
    if (!inner.isEmpty())
      extent = extent.united(inner.translated(frame.topLeft() - sub->bounds().topLeft()));
  }
  return extent;
}

} // namespace

QRectF paintExtent(const View& view) {
  const double m = overflowMargin(view);
  QRectF extent = view.bounds().adjusted(-m, -m, m, m);
  if (const zentact::Layer* layer = view.layer()) {
    const QRectF sublayers = sublayerExtent(*layer);
    if (!sublayers.isEmpty()) extent = extent.united(sublayers);
  }
  return extent;
}

} // namespace detail

// The view's side of its layer's delegation. The host draws a view's content itself,
// in the view's coordinates, so the delegate only answers actions.
class View::BackingLayerDelegate final : public zentact::LayerDelegate {
public:
  explicit BackingLayerDelegate(View& view) : view_(view) {}
  zentact::LayerActionAnswer actionForLayer(zentact::Layer* layer, const QString& key) override {
    switch (view_.actionForLayer(layer, key)) {
      case LayerAction::null:
        return zentact::LayerActionAnswer::null;
      case LayerAction::implicit:
        return zentact::LayerActionAnswer::implicit;
      case LayerAction::none:
        break;
    }
    return zentact::LayerActionAnswer::none;
  }

private:
  View& view_;
};

namespace {

bool postsNotifications = true;

} // namespace

View::View(const QRectF& frame) : frame_(frame), bounds_(QPointF(0, 0), frame.size()) {}

namespace {

constexpr std::int64_t kHiddenFlag = std::int64_t(1) << 31;

QString rectText(const QRectF& r) {
  const auto n = [](double v) { return QString::number(v, 'g', 17); };
  return QStringLiteral("{{%1, %2}, {%3, %4}}")
      .arg(n(r.x()), n(r.y()), n(r.width()), n(r.height()));
}

QRectF rectFromText(const QString& text) {
  QString digits = text;
  digits.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
  const QStringList parts = digits.split(QLatin1Char(','), Qt::SkipEmptyParts);
  if (parts.size() != 4) return QRectF();
  double v[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    v[i] = parts[i].trimmed().toDouble(&ok);
    if (!ok) return QRectF();
  }
  return QRectF(v[0], v[1], v[2], v[3]);
}

} // namespace

View::View(basis::KeyedUnarchiver& coder)
    : View(rectFromText(coder.decodeString(QStringLiteral("NSFrame")).value_or(QString()))) {
  hidden_ = (coder.decodeInt64(QStringLiteral("NSvFlags")) & kHiddenFlag) != 0;
  tag_ = static_cast<int>(coder.decodeInt64(QStringLiteral("NSTag")));
  identifier_ = coder.decodeString(QStringLiteral("NSIdentifier")).value_or(QString());
}

void View::encode(basis::KeyedArchiver& coder) const {
  coder.encodeString(QStringLiteral("NSFrame"), rectText(frame_));
  coder.encodeInt64(QStringLiteral("NSvFlags"), hidden_ ? kHiddenFlag : 0);
  coder.encodeInt64(QStringLiteral("NSTag"), tag_);
  if (!identifier_.isEmpty()) coder.encodeString(QStringLiteral("NSIdentifier"), identifier_);
}

basis::Signal<View::SubviewChange>& View::subviewChanges() {
  if (!subviewChanges_) subviewChanges_ = std::make_unique<basis::Signal<SubviewChange>>();
  return *subviewChanges_;
}

View::~View() {
  AnimationContext::stopAnimations(this);
  for (const auto& recognizer : gestureRecognizers_) recognizer->setView(nullptr);
  for (const auto& guide : guides_) guide->setOwningView(nullptr);
  for (const auto& s : subviews_) {
    s->setLayoutParent(nullptr);
    s->superview_ = nullptr;
    s->setWindowRecursively(nullptr);
    s->setHostRecursively(nullptr);
  }
  if (layer_ && layer_->delegate() == layerDelegate_.get()) layer_->setDelegate(nullptr);
  if (layer_) layer_->setChangeObserver(nullptr);
}

void View::notifyFrameChanged(const QRectF& oldFrame) {
  if (oldFrame == frame_) return;
  if (postsFrameChanged_ && postsNotifications)
    basis::NotificationCenter::defaultCenter().post(QLatin1String(kViewFrameDidChangeNotification),
                                                    this);
}

// Whether a direct change of a property animates (inside a group that allows implicit
// animation) or ends a running animation of it; answers true when it animates.
bool View::animatesDirectChange(const char* key) {
  if (ViewAnimator::isApplying()) return false;
  if (superview_ && AnimationContext::current().allowsImplicitAnimation()) return true;
  AnimationContext::stopAnimation(this, QLatin1String(key));
  return false;
}

void View::setFrame(const QRectF& frame) {
  const QRectF old = frame_;
  if (old == frame) return;
  if (animatesDirectChange("frame")) {
    animator().setFrame(frame);
    return;
  }
  invalidateWhole(); // where it was
  if (superview_) superview_->invalidateInHost(old);
  const bool resized = old.size() != frame.size();
  frame_ = frame;
  if (resized) {
    const QSizeF oldSize = old.size();
    if (bounds_.size() == oldSize || bounds_.isEmpty()) {
      bounds_.setSize(frame.size());
    } else {
      bounds_.setSize(QSizeF(
          oldSize.width() ? bounds_.width() * frame.width() / oldSize.width() : frame.width(),
          oldSize.height() ? bounds_.height() * frame.height() / oldSize.height()
                           : frame.height()));
    }
    for (const auto& s : std::vector<std::shared_ptr<View>>(subviews_))
      s->resizeWithOldSuperviewSize(oldSize);
    if (layer_ && layer_->needsDisplayOnBoundsChange()) layer_->setNeedsDisplay();
    needsDisplay_ = true;
  }
  syncLayerGeometry();
  if (superview_) superview_->invalidateInHost(frame_);
  invalidateWhole(); // where it is now
  if (resized) setNeedsLayout(true);
  // A translated frame is an input of the solver.
  if (translatesMask_ && !applyingFrames_) refreshItemConstraints(true);
  notifyFrameChanged(old);
}

void View::setFrameSize(const QSizeF& size) {
  setFrame(QRectF(frame_.topLeft(), size));
}

void View::setFrameOrigin(const QPointF& origin) {
  setFrame(QRectF(origin, frame_.size()));
}

void View::scaleUnitSquareToSize(const QSizeF& size) {
  if (size.width() <= 0 || size.height() <= 0) return;
  setBounds(QRectF(bounds_.topLeft(),
                   QSizeF(bounds_.width() / size.width(), bounds_.height() / size.height())));
}

void View::setBounds(const QRectF& bounds) {
  if (bounds == bounds_) return;
  bounds_ = bounds;
  syncLayerGeometry();
  invalidateInHost(bounds_);
  if (postsBoundsChanged_ && postsNotifications)
    basis::NotificationCenter::defaultCenter().post(QLatin1String(kViewBoundsDidChangeNotification),
                                                    this);
}

void View::setBoundsOrigin(const QPointF& origin) {
  setBounds(QRectF(origin, bounds_.size()));
}

QPointF View::convertPointTo(const QPointF& point, const View* view) const {
  const QPointF base = detail::ownToBase(*this).map(point);
  return view ? detail::ownToBase(*view).inverted().map(base) : base;
}

QPointF View::convertPointFrom(const QPointF& point, const View* view) const {
  const QPointF base = view ? detail::ownToBase(*view).map(point) : point;
  return detail::ownToBase(*this).inverted().map(base);
}

QRectF View::convertRectTo(const QRectF& rect, const View* view) const {
  QTransform m = detail::ownToBase(*this);
  if (view) m = m * detail::ownToBase(*view).inverted();
  return m.mapRect(rect);
}

QRectF View::convertRectFrom(const QRectF& rect, const View* view) const {
  QTransform m = view ? detail::ownToBase(*view) : QTransform();
  m = m * detail::ownToBase(*this).inverted();
  return m.mapRect(rect);
}

QSizeF View::convertSizeTo(const QSizeF& size, const View* view) const {
  const QRectF r = convertRectTo(QRectF(QPointF(0, 0), size), view);
  return r.size();
}

double View::backingScaleFactor() const {
  if (window_) return window_->backingScaleFactor();
  // A host inside a Qt dialog: the scale of the screen it is on.
  return host_ ? host_->devicePixelRatioF() : 1;
}

QRectF View::backingAlignedRect(const QRectF& rect) const {
  const double scale = backingScaleFactor();
  const double x0 = std::floor(rect.left() * scale) / scale;
  const double y0 = std::floor(rect.top() * scale) / scale;
  const double x1 = std::ceil(rect.right() * scale) / scale;
  const double y1 = std::ceil(rect.bottom() * scale) / scale;
  return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

void View::addSubview(std::shared_ptr<View> view) {
  insertSubview(std::move(view), subviews_.size());
}

void View::addSubview(std::shared_ptr<View> view, Ordering ordering, const View* relativeTo) {
  std::size_t index = ordering == Ordering::above ? subviews_.size() : 0;
  for (std::size_t i = 0; relativeTo && i < subviews_.size(); ++i) {
    if (subviews_[i].get() == relativeTo) {
      index = ordering == Ordering::above ? i + 1 : i;
      break;
    }
  }
  insertSubview(std::move(view), index);
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) {
  if (!view || view.get() == this || isDescendantOf(view.get())) return;
  if (view->superview_ == this) {
    // Reordering among siblings: no move hooks.
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    const std::size_t from = static_cast<std::size_t>(it - subviews_.begin());
    subviews_.erase(it);
    if (index > from) --index;
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
    invalidateInHost(view->frame_);
    return;
  }
  if (view->superview_) view->removeFromSuperview();
  const Appearance before = view->effectiveAppearance();
  view->viewWillMoveToSuperview(this);
  const bool windowChanges = view->window_ != window_;
  if (windowChanges) {
    std::function<void(View&)> willMove = [&](View& v) {
      v.viewWillMoveToWindow(window_);
      for (const auto& s : v.subviews_) willMove(*s);
    };
    willMove(*view);
  }
  view->superview_ = this;
  view->setLayoutParent(this);
  subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
  view->setHostRecursively(host_);
  if (windowChanges) view->setWindowRecursively(window_);
  didAddSubview(view.get());
  if (subviewChanges_) subviewChanges_->send({SubviewChange::Kind::didAdd, view.get()});
  view->viewDidMoveToSuperview();
  if (view->effectiveAppearance() != before) view->appearanceChangedRecursively();
  view->setNeedsLayout(true);
  view->invalidateWhole();
}

void View::removeFromSuperview() {
  View* super = superview_;
  if (!super) return;
  const auto self = shared_from_this(); // alive until the end of this call
  const Appearance before = effectiveAppearance();
  if (super->subviewChanges_) super->subviewChanges_->send({SubviewChange::Kind::willRemove, this});
  super->willRemoveSubview(this);
  viewWillMoveToSuperview(nullptr);
  const bool hadWindow = window_ != nullptr;
  if (hadWindow) {
    std::function<void(View&)> willMove = [&](View& v) {
      v.viewWillMoveToWindow(nullptr);
      for (const auto& s : v.subviews_) willMove(*s);
    };
    willMove(*this);
  }
  invalidateWhole();
  auto& siblings = super->subviews_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
  superview_ = nullptr;
  setLayoutParent(nullptr);
  setHostRecursively(nullptr);
  if (hadWindow) setWindowRecursively(nullptr);
  viewDidMoveToSuperview();
  if (effectiveAppearance() != before) appearanceChangedRecursively();
}

bool View::isDescendantOf(const View* view) const {
  for (const View* v = this; v; v = v->superview_) {
    if (v == view) return true;
  }
  return false;
}

View* View::viewWithIdentifier(const QString& identifier) {
  if (identifier_ == identifier) return this;
  for (const auto& s : subviews_) {
    if (View* found = s->viewWithIdentifier(identifier)) return found;
  }
  return nullptr;
}

void View::setWindowRecursively(Window* window) {
  window_ = window;
  for (const auto& s : subviews_) s->setWindowRecursively(window);
  viewDidMoveToWindow();
}

void View::setHostRecursively(ViewHost* host) {
  host_ = host;
  for (const auto& s : subviews_) s->setHostRecursively(host);
}

void View::invalidateRestorableState() {
  ui::invalidateRestorableState();
}

ViewHost* View::host() const {
  return host_;
}

void View::setHidden(bool hidden) {
  if (hidden_ == hidden) return;
  // Hidden, the view paints nothing, so the invalidation runs while it still does.
  if (hidden) invalidateWhole();
  hidden_ = hidden;
  if (!hidden) invalidateWhole();
  if (arrangingView_) arrangingView_->arrangedSubviewDidChangeHidden(this);
}

bool View::isHiddenOrHasHiddenAncestor() const {
  for (const View* v = this; v; v = v->superview_) {
    if (v->hidden_) return true;
  }
  return false;
}

void View::setAlphaValue(double alpha) {
  alpha = std::clamp(alpha, 0.0, 1.0);
  if (alpha_ == alpha) return;
  if (animatesDirectChange("alphaValue")) {
    animator().setAlphaValue(alpha);
    return;
  }
  alpha_ = alpha;
  invalidateWhole();
}

View* View::hitTest(const QPointF& pointInSuperview) {
  if (hidden_) return nullptr;
  QTransform ownToParent = detail::ownToLocal(*this) * detail::localToParent(*this);
  if (superview_) ownToParent = ownToParent * detail::ownToLocal(*superview_).inverted();
  const QPointF point = ownToParent.inverted().map(pointInSuperview);
  if (!isMousePoint(point)) return nullptr;
  const auto ordered = detail::subviewsInPaintOrder(*this);
  for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
    if (View* hit = (*it)->hitTest(point)) return hit;
  }
  return this;
}

bool View::mouseInRect(const QPointF& point, const QRectF& rect) const {
  if (point.x() < rect.left() || point.x() >= rect.right()) return false;
  if (isFlipped()) return point.y() >= rect.top() && point.y() < rect.bottom();
  return point.y() > rect.top() && point.y() <= rect.bottom();
}

bool View::isMousePoint(const QPointF& point) const {
  return point.x() >= bounds_.left() && point.x() < bounds_.right() && point.y() >= bounds_.top() &&
         point.y() < bounds_.bottom();
}

void View::setNeedsLayout(bool needs) {
  needsLayout_ = needs;
  if (needs && host_) host_->scheduleLayout();
}

void View::layoutSubtreeIfNeeded() {
  runConstraintPasses();
}

void View::layoutPendingViews() {
  if (needsLayout_) {
    needsLayout_ = false;
    layout();
  }
  // By index, holding each child: a layout may add or remove subviews.
  for (std::size_t i = 0; i < subviews_.size(); ++i) {
    const auto child = subviews_[i];
    child->layoutPendingViews();
  }
}

void View::setNeedsDisplay(bool needs) {
  needsDisplay_ = needs;
  if (needs) invalidateInHost(bounds_);
}

void View::setNeedsDisplayInRect(const QRectF& rect) {
  needsDisplay_ = true;
  invalidateInHost(rect);
}

void View::invalidateInHost(const QRectF& rectInSelf) {
  if (!host_ || rectInSelf.isEmpty()) return;
  host_->invalidateRect(detail::ownToRootLocal(*this).mapRect(rectInSelf));
}

void View::invalidateWhole() {
  invalidateInHost(detail::paintExtent(*this));
}

void View::drawHierarchy(QPainter& painter) {
  ViewHost::paintView(painter, *this, QRectF(), zentact::currentMediaTime(), false);
}

QImage View::snapshot(double scale) const {
  return snapshot(bounds_, scale);
}

QImage View::snapshot(const QRectF& rect, double scale) const {
  // The rectangle's top-left corner in the view's local (top-down) space.
  const QRectF local = detail::ownToLocal(*this).mapRect(rect);
  const QSize size(static_cast<int>(std::ceil(local.width() * scale)),
                   static_cast<int>(std::ceil(local.height() * scale)));
  QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(-local.topLeft());
  const_cast<View*>(this)->drawHierarchy(painter);
  return image;
}

QRectF View::visibleRect() const {
  if (isHiddenOrHasHiddenAncestor()) return QRectF();
  QRectF visible = bounds_;
  // Each ancestor's bounds clip (the window's content area is the root's bounds).
  for (const View* v = superview_; v; v = v->superview_) {
    const QRectF clip = convertRectFrom(v->bounds(), v);
    visible = visible.intersected(clip);
    if (visible.isEmpty()) return QRectF();
  }
  return visible;
}

void View::setWantsLayer(bool wants) {
  if (wantsLayer_ == wants) return;
  wantsLayer_ = wants;
  if (wants && !layer_)
    setLayer(makeBackingLayer());
  else if (!wants && layer_ && layer_->delegate() == layerDelegate_.get())
    setLayer(nullptr);
}

void View::setLayer(std::shared_ptr<zentact::Layer> layer) {
  if (layer_) {
    if (layer_->delegate() == layerDelegate_.get()) layer_->setDelegate(nullptr);
    layer_->setChangeObserver(nullptr);
  }
  layer_ = std::move(layer);
  if (layer_) {
    if (!layerDelegate_) layerDelegate_ = std::make_unique<BackingLayerDelegate>(*this);
    if (!layer_->delegate()) layer_->setDelegate(layerDelegate_.get());
    layer_->setChangeObserver([this](zentact::Layer*) { invalidateWhole(); });
    zentact::Transaction::disableAnimations([&] { syncLayerGeometry(); });
  }
  invalidateInHost(bounds_);
}

std::shared_ptr<zentact::Layer> View::makeBackingLayer() {
  return std::make_shared<zentact::Layer>();
}

void View::syncLayerGeometry() {
  if (!layer_) return;
  // A backing layer keeps the view's bounds and its frame's centre; the host places
  // it with the view, so the position only informs readers.
  layer_->setBounds(QRectF(QPointF(0, 0), bounds_.size()));
  layer_->setPosition(frame_.center());
}

LayerAction View::actionForLayer(zentact::Layer* layer, const QString& key) {
  (void)layer;
  (void)key;
  return AnimationContext::current().allowsImplicitAnimation() ? LayerAction::none
                                                               : LayerAction::null;
}

zentact::LayerDelegate* View::backingLayerDelegate() {
  if (!layerDelegate_) layerDelegate_ = std::make_unique<BackingLayerDelegate>(*this);
  return layerDelegate_.get();
}

void View::addTrackingArea(std::shared_ptr<TrackingArea> area) {
  if (area) trackingAreas_.push_back(std::move(area));
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
  if (!recognizer || recognizer->view() == this) return;
  if (View* previous = recognizer->view()) previous->removeGestureRecognizer(recognizer.get());
  recognizer->setView(this);
  gestureRecognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
  const auto it = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                               [&](const auto& r) { return r.get() == recognizer; });
  if (it == gestureRecognizers_.end()) return;
  // Detaching may run the action (a cancelled gesture), which may touch the list.
  const std::shared_ptr<GestureRecognizer> kept = *it;
  gestureRecognizers_.erase(it);
  kept->setView(nullptr);
}

void View::removeTrackingArea(const TrackingArea* area) {
  std::erase_if(trackingAreas_, [area](const auto& a) { return a.get() == area; });
}

ViewAnimator View::animator() {
  return ViewAnimator(*this);
}

void View::setAppearance(std::optional<Appearance> appearance) {
  const Appearance before = effectiveAppearance();
  appearance_ = appearance ? std::make_unique<Appearance>(*appearance) : nullptr;
  if (effectiveAppearance() != before) appearanceChangedRecursively();
}

Appearance View::effectiveAppearance() const {
  for (const View* v = this; v; v = v->superview_) {
    if (v->appearance_) return *v->appearance_;
  }
  if (window_) return window_->effectiveAppearance();
  return Appearance::effectiveApplicationAppearance();
}

void View::appearanceChangedRecursively() {
  if (layer_ && wantsUpdateLayer()) needsDisplay_ = true;
  invalidateInHost(bounds_);
  effectiveAppearance().performAsCurrentDrawingAppearance(
      [this] { viewDidChangeEffectiveAppearance(); });
  for (const auto& s : std::vector<std::shared_ptr<View>>(subviews_)) {
    if (!s->appearance_) s->appearanceChangedRecursively();
  }
}

} // namespace ui
