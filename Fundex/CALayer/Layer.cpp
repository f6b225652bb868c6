#include "Fundex/CALayer/Layer.h"

#include "Fundex/CALayer/Animation.h"
#include "Fundex/CALayer/FrameTicker.h"
#include "Fundex/CATransaction/Transaction.h"
#include "basis/time/Clock.h"

#include <algorithm>
#include <cmath>

namespace zentact {

double currentMediaTime() {
  return basis::Clock::current().monotonicNow();
}

namespace {

// Reading and writing one animatable key of a LayerState.
struct KeyAccess {
  const char* key;
  LayerValue (*get)(const LayerState&);
  bool (*set)(LayerState&, const LayerValue&);
};

template <typename T>
bool assign(T& field, const LayerValue& value) {
  if (const T* v = std::get_if<T>(&value)) {
    field = *v;
    return true;
  }
  return false;
}

bool assignColor(std::optional<QColor>& field, const LayerValue& value) {
  const QColor* v = std::get_if<QColor>(&value);
  if (!v) return false;
  field = v->isValid() ? std::optional<QColor>(*v) : std::nullopt;
  return true;
}

#define ZX_KEY(name, field)                                                   \
  KeyAccess {                                                                 \
    name, [](const LayerState& s) { return LayerValue(s.field); },            \
        [](LayerState& s, const LayerValue& v) { return assign(s.field, v); } \
  }
#define ZX_COLOR_KEY(name, field)                                                     \
  KeyAccess {                                                                         \
    name, [](const LayerState& s) { return LayerValue(s.field.value_or(QColor())); }, \
        [](LayerState& s, const LayerValue& v) { return assignColor(s.field, v); }    \
  }

const KeyAccess kKeys[] = {
    ZX_KEY("bounds", bounds),
    ZX_KEY("position", position),
    ZX_KEY("anchorPoint", anchorPoint),
    ZX_KEY("zPosition", zPosition),
    ZX_KEY("transform", transform),
    ZX_KEY("opacity", opacity),
    ZX_COLOR_KEY("backgroundColor", backgroundColor),
    ZX_COLOR_KEY("borderColor", borderColor),
    ZX_KEY("borderWidth", borderWidth),
    ZX_KEY("cornerRadius", cornerRadius),
    ZX_COLOR_KEY("shadowColor", shadowColor),
    KeyAccess{"shadowOpacity",
              [](const LayerState& s) { return LayerValue(double(s.shadowOpacity)); },
              [](LayerState& s, const LayerValue& v) {
                const double* d = std::get_if<double>(&v);
                if (d) s.shadowOpacity = static_cast<float>(*d);
                return d != nullptr;
              }},
    ZX_KEY("shadowOffset", shadowOffset),
    ZX_KEY("shadowRadius", shadowRadius),
};
#undef ZX_KEY
#undef ZX_COLOR_KEY

const KeyAccess* access(const QString& key) {
  for (const auto& k : kKeys) {
    if (key == QLatin1String(k.key)) return &k;
  }
  return nullptr;
}

// Keys whose implicit animation is the default (the rest change at once).
bool animatesImplicitly(const QString& key) {
  return access(key) != nullptr;
}

} // namespace

QRectF LayerState::frame() const {
  const double w = bounds.width(), h = bounds.height();
  return QRectF(position.x() - anchorPoint.x() * w, position.y() - anchorPoint.y() * h, w, h);
}

Layer::Layer() = default;

Layer::~Layer() {
  for (const auto& sub : sublayers_) sub->superlayer_ = nullptr;
  for (auto& [key, animation] : animations_) {
    if (animation->completion) animation->completion(false);
  }
}

void Layer::pauseAnimation() {
  if (speed == 0) return;
  const double pausedTime = convertTime(currentMediaTime());
  speed = 0;
  timeOffset = pausedTime;
}

void Layer::resumeAnimation() {
  if (speed != 0) return;
  const double pausedTime = timeOffset;
  speed = 1;
  timeOffset = 0;
  beginTime = 0;
  beginTime = convertTime(currentMediaTime()) - pausedTime;
}

template <typename T>
void Layer::change(const QString& key, T LayerState::*field, const T& value) {
  if (state_.*field == value) return;
  const LayerValue from = valueForKey(key);
  state_.*field = value;
  if (auto action = actionForKey(key, from)) addAnimation(std::move(action), key);
  changed();
}

void Layer::setBounds(const QRectF& bounds) {
  const bool resized = bounds.size() != state_.bounds.size();
  change(QStringLiteral("bounds"), &LayerState::bounds, bounds);
  if (resized && needsDisplayOnBoundsChange_) setNeedsDisplay();
}

void Layer::setPosition(const QPointF& position) {
  change(QStringLiteral("position"), &LayerState::position, position);
}

void Layer::setAnchorPoint(const QPointF& anchorPoint) {
  change(QStringLiteral("anchorPoint"), &LayerState::anchorPoint, anchorPoint);
}

void Layer::setFrame(const QRectF& frame) {
  setBounds(QRectF(state_.bounds.topLeft(), frame.size()));
  setPosition(QPointF(frame.x() + state_.anchorPoint.x() * frame.width(),
                      frame.y() + state_.anchorPoint.y() * frame.height()));
}

void Layer::setZPosition(double z) {
  change(QStringLiteral("zPosition"), &LayerState::zPosition, z);
}

void Layer::setTransform(const geometry::Transform3D& transform) {
  change(QStringLiteral("transform"), &LayerState::transform, transform);
}

void Layer::setGeometryFlipped(bool flipped) {
  if (geometryFlipped_ == flipped) return;
  geometryFlipped_ = flipped;
  changed();
}

void Layer::setOpacity(double opacity) {
  change(QStringLiteral("opacity"), &LayerState::opacity, opacity);
}

void Layer::setHidden(bool hidden) {
  if (state_.hidden == hidden) return;
  state_.hidden = hidden;
  changed();
}

void Layer::setBackgroundColor(std::optional<QColor> color) {
  change(QStringLiteral("backgroundColor"), &LayerState::backgroundColor, color);
}

void Layer::setBorderColor(std::optional<QColor> color) {
  change(QStringLiteral("borderColor"), &LayerState::borderColor, color);
}

void Layer::setBorderWidth(double width) {
  change(QStringLiteral("borderWidth"), &LayerState::borderWidth, width);
}

void Layer::setCornerRadius(double radius) {
  change(QStringLiteral("cornerRadius"), &LayerState::cornerRadius, radius);
}

void Layer::setMaskedCorners(unsigned corners) {
  if (state_.maskedCorners == corners) return;
  state_.maskedCorners = corners;
  changed();
}

void Layer::setCornerCurve(CornerCurve curve) {
  if (state_.cornerCurve == curve) return;
  state_.cornerCurve = curve;
  changed();
}

void Layer::setMasksToBounds(bool masks) {
  if (masksToBounds_ == masks) return;
  masksToBounds_ = masks;
  changed();
}

void Layer::setShadowColor(std::optional<QColor> color) {
  change(QStringLiteral("shadowColor"), &LayerState::shadowColor, color);
}

void Layer::setShadowOpacity(float opacity) {
  change(QStringLiteral("shadowOpacity"), &LayerState::shadowOpacity, opacity);
}

void Layer::setShadowOffset(const QSizeF& offset) {
  change(QStringLiteral("shadowOffset"), &LayerState::shadowOffset, offset);
}

void Layer::setShadowRadius(double radius) {
  change(QStringLiteral("shadowRadius"), &LayerState::shadowRadius, radius);
}

void Layer::setMask(std::shared_ptr<Layer> mask) {
  mask_ = std::move(mask);
  changed();
}

void Layer::setContents(const QImage& image) {
  contents_ = image;
  changed();
}

void Layer::setContentsGravity(ContentsGravity gravity) {
  gravity_ = gravity;
  changed();
}

void Layer::setContentsScale(double scale) {
  if (scale > 0) contentsScale_ = scale;
  changed();
}

void Layer::setShadowPath(std::optional<QPainterPath> path) {
  shadowPath_ = std::move(path);
  changed();
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) {
  insertSublayer(std::move(layer), sublayers_.size());
}

void Layer::insertSublayer(std::shared_ptr<Layer> layer, std::size_t index) {
  if (!layer || layer.get() == this) return;
  layer->removeFromSuperlayer();
  layer->superlayer_ = this;
  sublayers_.insert(sublayers_.begin() + std::min(index, sublayers_.size()), std::move(layer));
  changed();
}

void Layer::removeFromSuperlayer() {
  Layer* super = superlayer_;
  if (!super) return;
  auto self = shared_from_this(); // alive until the end of this call
  superlayer_ = nullptr;
  auto& siblings = super->sublayers_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
  super->changed();
}

std::vector<Layer*> Layer::sublayersInPaintOrder() const {
  std::vector<Layer*> ordered;
  ordered.reserve(sublayers_.size());
  for (const auto& sub : sublayers_) ordered.push_back(sub.get());
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](Layer* a, Layer* b) { return a->zPosition() < b->zPosition(); });
  return ordered;
}

void Layer::setNeedsDisplay() {
  needsDisplay_ = true;
  changed();
}

void Layer::drawInContext(QPainter& painter) {
  if (delegate_) delegate_->drawLayer(this, painter);
  needsDisplay_ = false;
}

std::shared_ptr<Animation> Layer::actionForKey(const QString& key, const LayerValue& fromValue) {
  if (delegate_) {
    switch (delegate_->actionForLayer(this, key)) {
      case LayerActionAnswer::null:
        return nullptr;
      case LayerActionAnswer::implicit:
        break;
      case LayerActionAnswer::none:
        if (const auto it = actions_.find(key); it != actions_.end()) {
          return it->second ? it->second->copy() : nullptr;
        }
        break;
    }
  } else if (const auto it = actions_.find(key); it != actions_.end()) {
    return it->second ? it->second->copy() : nullptr;
  }
  // A layer outside any displayed tree has nothing on screen to animate from.
  if (Transaction::disableActions() || !animatesImplicitly(key) || !isInDisplayedTree())
    return nullptr;
  auto animation = std::make_shared<BasicAnimation>();
  animation->keyPath = key;
  animation->fromValue = fromValue;
  animation->duration = Transaction::animationDuration();
  animation->timingFunction =
      Transaction::animationTimingFunction().value_or(TimingFunction::defaultCurve());
  return animation;
}

void Layer::addAnimation(std::shared_ptr<Animation> animation, const QString& key) {
  if (!animation) return;
  auto added = animation->copy();
  if (added->keyPath.isEmpty()) added->keyPath = key;
  if (added->beginTime == 0) added->beginTime = convertTime(currentMediaTime());
  if (auto done = Transaction::enterCompletionGroup()) {
    auto inner = std::move(added->completion);
    added->completion = [inner = std::move(inner), done = std::move(done)](bool finished) {
      if (inner) inner(finished);
      done();
    };
  }
  removeAnimation(key);
  animations_.emplace_back(key, std::move(added));
  startAnimationTicking();
  changed();
}

void Layer::removeAnimation(const QString& key) {
  for (auto it = animations_.begin(); it != animations_.end(); ++it) {
    if (it->first != key) continue;
    const auto removed = it->second;
    animations_.erase(it);
    if (removed->completion) removed->completion(false);
    changed();
    return;
  }
}

void Layer::removeAllAnimations() {
  auto removed = std::move(animations_);
  animations_.clear();
  for (auto& [key, animation] : removed) {
    if (animation->completion) animation->completion(false);
  }
  if (!removed.empty()) changed();
}

Animation* Layer::animationForKey(const QString& key) const {
  for (const auto& [k, animation] : animations_) {
    if (k == key) return animation.get();
  }
  return nullptr;
}

std::vector<QString> Layer::animationKeys() const {
  std::vector<QString> keys;
  for (const auto& [key, animation] : animations_) keys.push_back(key);
  return keys;
}

LayerState Layer::presentation(double mediaTime) const {
  LayerState shown = state_;
  const double local = convertTime(mediaTime);
  for (const auto& [key, animation] : animations_) {
    const KeyAccess* k = access(animation->keyPath);
    if (!k) continue;
    if (const auto t = animation->shownTime(local - animation->beginTime))
      k->set(shown, animation->valueAt(*t, k->get(state_)));
  }
  return shown;
}

bool Layer::stepAnimations(double mediaTime) {
  const double local = convertTime(mediaTime);
  std::vector<std::shared_ptr<Animation>> finished;
  for (auto it = animations_.begin(); it != animations_.end();) {
    Animation& animation = *it->second;
    if (animation.isFinishedAt(local - animation.beginTime)) {
      finished.push_back(it->second);
      if (animation.isRemovedOnCompletion) {
        it = animations_.erase(it);
        continue;
      }
    }
    ++it;
  }
  if (!animations_.empty() || !finished.empty()) changed();
  for (const auto& animation : finished) {
    if (auto completion = std::move(animation->completion)) {
      animation->completion = nullptr;
      completion(true);
    }
  }
  // A kept finished animation shows its end state and needs no more frames.
  for (const auto& [key, animation] : animations_) {
    if (!animation->isFinishedAt(local - animation->beginTime)) return true;
  }
  return false;
}

void Layer::startAnimationTicking() {
  std::weak_ptr<Layer> weak = weak_from_this();
  if (ticking_ || weak.expired()) return; // a layer not held by a shared pointer is stepped by hand
  ticking_ = true;
  FrameTicker::shared().add([weak](double now) {
    const auto layer = weak.lock();
    if (!layer) return false;
    layer->ticking_ = layer->stepAnimations(now);
    return layer->ticking_;
  });
}

LayerValue Layer::valueForKey(const QString& key) const {
  const KeyAccess* k = access(key);
  return k ? k->get(state_) : customValue(key);
}

LayerValue Layer::presentedValue(const QString& key, double mediaTime) const {
  LayerValue value = valueForKey(key);
  const LayerValue model = value;
  const double local = convertTime(mediaTime);
  for (const auto& [name, animation] : animations_) {
    if (animation->keyPath != key) continue;
    if (const auto t = animation->shownTime(local - animation->beginTime))
      value = animation->valueAt(*t, model);
  }
  return value;
}

bool Layer::setValueForKey(const QString& key, const LayerValue& value) {
  const KeyAccess* k = access(key);
  if (!k) {
    const LayerValue from = customValue(key);
    if (std::holds_alternative<std::monostate>(from) || from == value)
      return !std::holds_alternative<std::monostate>(from);
    if (!setCustomValue(key, value)) return false;
    if (auto action = actionForKey(key, from)) addAnimation(std::move(action), key);
    changed();
    return true;
  }
  LayerState next = state_;
  if (!k->set(next, value)) return false;
  const LayerValue from = k->get(state_);
  if (from == k->get(next)) return true;
  state_ = next;
  if (auto action = actionForKey(key, from)) addAnimation(std::move(action), key);
  changed();
  return true;
}

bool Layer::isInDisplayedTree() const {
  for (const Layer* layer = this; layer; layer = layer->superlayer_) {
    if (layer->observer_) return true;
  }
  return false;
}

void Layer::changed() {
  for (Layer* layer = this; layer; layer = layer->superlayer_) {
    if (layer->observer_) {
      layer->observer_(this);
      return;
    }
  }
}

} // namespace zentact
