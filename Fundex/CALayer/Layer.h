#pragma once
// A layer of the layer model: a node of a tree of rectangles with a background,
// border, rounded corners, shadow, opacity, transform, mask and contents, which the
// interface layer (platform/ui) paints. The layer itself only keeps state: its
// geometry, its look, its sublayers, its animations and its timing (speed, time
// offset, begin time, which freezes and resumes its animations).
//
// Geometry: bounds() is the layer's own coordinate space; position() is where its
// anchor point (unit coordinates of the bounds, (0.5, 0.5) the centre) lies in the
// superlayer's space; frame() is derived from both (and the transform is not applied
// to it). y grows upwards unless the superlayer's geometry is flipped.
//
// Changes and animations: setting an animatable property asks actionForKey(key) for
// an action first: the delegate's answer, else the layer's actions() entry (a null
// entry means none), else, unless the current Transaction disables actions or no one
// paints the layer (no change observer up its tree), an implicit basic animation from
// the old value to the new one over the transaction's duration. Animations run on media time (basis::Clock's monotonic seconds, so tests
// drive them with TestClock); presentation() gives the state they show now. A frame
// ticker (FrameTicker.h) steps running animations: it removes finished ones, calls
// their completions and tells the root's observer, which repaints.
//
// Ownership: a layer holds its sublayers, its mask and its animations; it knows its
// superlayer and delegate without holding them. Main thread only (where the layers of
// the interface live), like every layer of a tree.

#include "Fundex/CATransform/Transform3D.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QPainter;

namespace zentact {

// The current media time: basis::Clock's monotonic seconds.
double currentMediaTime();

class Layer;
class Animation;

// A value an animation moves between.
using LayerValue =
    std::variant<double, QPointF, QSizeF, QRectF, QColor, geometry::Transform3D, std::monostate>;

// What a delegate answers for an action key (see the header comment).
enum class LayerActionAnswer { none, null, implicit };

class LayerDelegate {
public:
  virtual ~LayerDelegate() = default;
  virtual LayerActionAnswer actionForLayer(Layer* layer, const QString& key) {
    (void)layer;
    (void)key;
    return LayerActionAnswer::none;
  }
  // Draws the layer's content in its own coordinates; true when it drew something.
  virtual bool drawLayer(Layer* layer, QPainter& painter) {
    (void)layer;
    (void)painter;
    return false;
  }
};

// Corners of a rounded layer, by their place in y-up coordinates.
enum LayerCorner : unsigned {
  kMinXMinYCorner = 1,
  kMaxXMinYCorner = 2,
  kMinXMaxYCorner = 4,
  kMaxXMaxYCorner = 8,
  kAllCorners = 15,
};

enum class CornerCurve { circular, continuous };

// How contents fill the bounds: stretched, fitted or filled keeping the aspect
// ratio, or placed at their own size (in points: pixels over contentsScale).
enum class ContentsGravity {
  resize,
  resizeAspect,
  resizeAspectFill,
  center,
  top,
  bottom,
  left,
  right
};

// The plain look of a layer: what presentation() answers with animations applied.
struct LayerState {
  QRectF bounds;
  QPointF position;
  QPointF anchorPoint{0.5, 0.5};
  double zPosition = 0;
  geometry::Transform3D transform;
  double opacity = 1;
  bool hidden = false;
  std::optional<QColor> backgroundColor;
  std::optional<QColor> borderColor{QColor(0, 0, 0)};
  double borderWidth = 0;
  double cornerRadius = 0;
  unsigned maskedCorners = kAllCorners;
  CornerCurve cornerCurve = CornerCurve::circular;
  std::optional<QColor> shadowColor{QColor(0, 0, 0)};
  // A 32-bit float, as the layer model keeps it.
  float shadowOpacity = 0;
  QSizeF shadowOffset{0, -3};
  double shadowRadius = 3;

  // The frame that bounds, position and anchor point give.
  QRectF frame() const;
};

class Layer : public std::enable_shared_from_this<Layer> {
public:
  Layer();
  virtual ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  // The name the layer answers to in class lookups.
  virtual QString className() const { return QStringLiteral("CALayer"); }
  // A name callers find the layer by among its siblings.
  const QString& name() const { return name_; }
  void setName(const QString& name) { name_ = name; }

  // --- timing
  double speed = 1;
  double timeOffset = 0;
  double beginTime = 0;
  // A global media time in the layer's own time space.
  double convertTime(double mediaTime) const {
    return (mediaTime - beginTime) * speed + timeOffset;
  }
  // Freezes the layer at the current moment; a paused layer stays as it is.
  void pauseAnimation();
  // Resumes a paused layer where it stopped; a running layer stays as it is.
  void resumeAnimation();
  bool isPaused() const { return speed == 0; }

  // --- geometry
  const LayerState& state() const { return state_; }
  QRectF bounds() const { return state_.bounds; }
  void setBounds(const QRectF& bounds);
  QPointF position() const { return state_.position; }
  void setPosition(const QPointF& position);
  QPointF anchorPoint() const { return state_.anchorPoint; }
  void setAnchorPoint(const QPointF& anchorPoint);
  QRectF frame() const { return state_.frame(); }
  // Sets bounds size and position so that frame() becomes the rectangle.
  void setFrame(const QRectF& frame);
  double zPosition() const { return state_.zPosition; }
  void setZPosition(double z);
  const geometry::Transform3D& transform() const { return state_.transform; }
  void setTransform(const geometry::Transform3D& transform);
  bool isGeometryFlipped() const { return geometryFlipped_; }
  void setGeometryFlipped(bool flipped);

  // --- look
  double opacity() const { return state_.opacity; }
  void setOpacity(double opacity);
  bool isHidden() const { return state_.hidden; }
  void setHidden(bool hidden);
  std::optional<QColor> backgroundColor() const { return state_.backgroundColor; }
  void setBackgroundColor(std::optional<QColor> color);
  std::optional<QColor> borderColor() const { return state_.borderColor; }
  void setBorderColor(std::optional<QColor> color);
  double borderWidth() const { return state_.borderWidth; }
  void setBorderWidth(double width);
  double cornerRadius() const { return state_.cornerRadius; }
  void setCornerRadius(double radius);
  unsigned maskedCorners() const { return state_.maskedCorners; }
  void setMaskedCorners(unsigned corners);
  CornerCurve cornerCurve() const { return state_.cornerCurve; }
  void setCornerCurve(CornerCurve curve);
  // Whether sublayers (and a view's subviews) are clipped to the rounded bounds.
  virtual bool masksToBounds() const { return masksToBounds_; }
  virtual void setMasksToBounds(bool masks);
  std::optional<QColor> shadowColor() const { return state_.shadowColor; }
  void setShadowColor(std::optional<QColor> color);
  float shadowOpacity() const { return state_.shadowOpacity; }
  void setShadowOpacity(float opacity);
  QSizeF shadowOffset() const { return state_.shadowOffset; }
  void setShadowOffset(const QSizeF& offset);
  double shadowRadius() const { return state_.shadowRadius; }
  void setShadowRadius(double radius);
  // The layer whose alpha masks this one (in this layer's coordinates).
  Layer* mask() const { return mask_.get(); }
  void setMask(std::shared_ptr<Layer> mask);
  // An image drawn into the bounds by the gravity; a null image for none.
  const QImage& contents() const { return contents_; }
  void setContents(const QImage& image);
  ContentsGravity contentsGravity() const { return gravity_; }
  void setContentsGravity(ContentsGravity gravity);
  // Pixels of the contents per point (for placing them at their own size), and of
  // what the layer draws.
  double contentsScale() const { return contentsScale_; }
  void setContentsScale(double scale);
  // The outline the shadow follows instead of the rounded bounds.
  const std::optional<QPainterPath>& shadowPath() const { return shadowPath_; }
  void setShadowPath(std::optional<QPainterPath> path);
  // Kept for callers that ask; painting is always direct.
  bool shouldRasterize() const { return shouldRasterize_; }
  void setShouldRasterize(bool rasterize) { shouldRasterize_ = rasterize; }

  // --- tree
  Layer* superlayer() const { return superlayer_; }
  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
  void addSublayer(std::shared_ptr<Layer> layer);
  void insertSublayer(std::shared_ptr<Layer> layer, std::size_t index);
  void removeFromSuperlayer();
  // Sublayers in painting order: by zPosition, equal ones as added.
  std::vector<Layer*> sublayersInPaintOrder() const;

  // --- drawing
  LayerDelegate* delegate() const { return delegate_; }
  void setDelegate(LayerDelegate* delegate) { delegate_ = delegate; }
  bool needsDisplay() const { return needsDisplay_; }
  void setNeedsDisplay();
  bool needsDisplayOnBoundsChange() const { return needsDisplayOnBoundsChange_; }
  void setNeedsDisplayOnBoundsChange(bool needs) { needsDisplayOnBoundsChange_ = needs; }
  // Draws the content of the layer (between background and sublayers) in its own
  // coordinates: the delegate's drawing; subclasses draw their own kind of content.
  virtual void drawInContext(QPainter& painter);
  // Whether drawInContext draws anything (so painters can skip it).
  virtual bool drawsContent() const { return delegate_ != nullptr; }

  // --- actions and animations
  // Per-key actions: a null pointer entry suppresses the key's implicit animation.
  using Actions = std::map<QString, std::shared_ptr<Animation>>;
  const Actions& actions() const { return actions_; }
  void setActions(Actions actions) { actions_ = std::move(actions); }
  // The action a change of the key would run (nullptr for none).
  std::shared_ptr<Animation> actionForKey(const QString& key, const LayerValue& fromValue);
  void addAnimation(std::shared_ptr<Animation> animation, const QString& key);
  void removeAnimation(const QString& key);
  void removeAllAnimations();
  Animation* animationForKey(const QString& key) const;
  std::vector<QString> animationKeys() const;
  // The state animations show at this media time.
  LayerState presentation(double mediaTime) const;
  LayerState presentation() const { return presentation(currentMediaTime()); }
  // Steps the layer's animations to the media time: removes the finished ones (that
  // are removed on completion) and calls their completions. Answers whether any
  // animation still runs. The frame ticker calls it while animations run.
  bool stepAnimations(double mediaTime);

  // The value of an animatable key in the model state (monostate for unknown keys).
  LayerValue valueForKey(const QString& key) const;
  // The value a key shows at a media time, its animations applied (the keys of
  // subclasses too, which presentation() does not hold).
  LayerValue presentedValue(const QString& key, double mediaTime) const;
  // Sets an animatable key, running its action; false for unknown keys or a value of
  // the wrong kind.
  bool setValueForKey(const QString& key, const LayerValue& value);

  // --- observation
  // Called with the layer on every change that needs a repaint in this layer or below.
  // Set on a root by whoever paints the tree.
  using ChangeObserver = std::function<void(Layer*)>;
  void setChangeObserver(ChangeObserver observer) { observer_ = std::move(observer); }
  // Tells the nearest observer up the tree that the layer changed.
  void changed();
  // Whether an observer up the tree paints it (implicit animations run only then).
  bool isInDisplayedTree() const;

protected:
  // Animatable keys of a subclass beyond LayerState: their model value (monostate for
  // keys it does not have), and storing one (false for an unknown key or kind).
  virtual LayerValue customValue(const QString& key) const {
    (void)key;
    return std::monostate();
  }
  virtual bool setCustomValue(const QString& key, const LayerValue& value) {
    (void)key;
    (void)value;
    return false;
  }
  // Applies a change of a key's value: runs its action, then stores it through set.
  template <typename T>
  void change(const QString& key, T LayerState::*field, const T& value);

private:
  void startAnimationTicking();

  LayerState state_;
  QString name_;
  bool masksToBounds_ = false;
  bool geometryFlipped_ = false;
  bool needsDisplay_ = false;
  bool needsDisplayOnBoundsChange_ = false;
  bool ticking_ = false;
  std::shared_ptr<Layer> mask_;
  QImage contents_;
  ContentsGravity gravity_ = ContentsGravity::resize;
  double contentsScale_ = 1;
  std::optional<QPainterPath> shadowPath_;
  bool shouldRasterize_ = false;
  Layer* superlayer_ = nullptr;
  std::vector<std::shared_ptr<Layer>> sublayers_;
  LayerDelegate* delegate_ = nullptr;
  Actions actions_;
  std::vector<std::pair<QString, std::shared_ptr<Animation>>> animations_;
  ChangeObserver observer_;
};

} // namespace zentact
