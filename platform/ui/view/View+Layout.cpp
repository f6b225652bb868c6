// Constraint-based layout of views: the items' own constraints (wanted size, translated
// frame), the pass, fitting sizes and autoresizing.
#include "Logwell/Logwell.h"
#include "ui/layout/LayoutConstraint.h"
#include "ui/layout/LayoutEngine.h"
#include "ui/layout/LayoutGuide.h"
#include "ui/view/View.h"

#include <algorithm>

namespace ui {

namespace {

using layout::Expression;
using layout::LinearConstraint;
using layout::Relation;

int axis(LayoutOrientation orientation) {
  return orientation == LayoutOrientation::horizontal ? 0 : 1;
}

// Whether any view of the tree takes part in constraint layout; a tree of plain frames
// never needs a solver.
bool usesConstraints(const View& view) {
  if (!view.translatesAutoresizingMaskIntoConstraints() || !view.constraints().empty() ||
      !view.layoutGuides().empty())
    return true;
  return std::any_of(view.subviews().begin(), view.subviews().end(),
                     [](const auto& s) { return usesConstraints(*s); });
}

} // namespace

void View::setTranslatesAutoresizingMaskIntoConstraints(bool translates) {
  if (translates == translatesMask_) return;
  translatesMask_ = translates;
  refreshItemConstraints();
}

void View::setUserInterfaceLayoutDirection(UserInterfaceLayoutDirection direction) {
  if (direction == direction_) return;
  direction_ = direction;
  // Leading and trailing read differently now: the engine is rebuilt.
  invalidateLayoutEngine();
  setNeedsLayout(true);
}

LayoutPriority View::contentHuggingPriority(LayoutOrientation orientation) const {
  return hugging_[axis(orientation)];
}

void View::setContentHuggingPriority(LayoutPriority priority, LayoutOrientation orientation) {
  priority = std::clamp<LayoutPriority>(priority, 1, kLayoutPriorityRequired);
  if (hugging_[axis(orientation)] == priority) return;
  hugging_[axis(orientation)] = priority;
  refreshItemConstraints();
}

LayoutPriority View::contentCompressionResistancePriority(LayoutOrientation orientation) const {
  return compression_[axis(orientation)];
}

void View::setContentCompressionResistancePriority(LayoutPriority priority,
                                                   LayoutOrientation orientation) {
  priority = std::clamp<LayoutPriority>(priority, 1, kLayoutPriorityRequired);
  if (compression_[axis(orientation)] == priority) return;
  compression_[axis(orientation)] = priority;
  refreshItemConstraints();
}

void View::invalidateIntrinsicContentSize() {
  refreshItemConstraints();
}

void View::layoutChanged() {
  if (superview()) superview()->setNeedsLayout(true);
  setNeedsLayout(true);
}

std::vector<LinearConstraint> View::makeItemConstraints(bool withFrame) const {
  std::vector<LinearConstraint> list;
  const QSizeF intrinsic = intrinsicContentSize();
  const Expression width(widthVariable()), height(heightVariable());
  if (intrinsic.width() >= 0) {
    list.emplace_back(width, Relation::GreaterThanOrEqual, intrinsic.width(), compression_[0]);
    list.emplace_back(width, Relation::LessThanOrEqual, intrinsic.width(), hugging_[0]);
  }
  if (intrinsic.height() >= 0) {
    list.emplace_back(height, Relation::GreaterThanOrEqual, intrinsic.height(), compression_[1]);
    list.emplace_back(height, Relation::LessThanOrEqual, intrinsic.height(), hugging_[1]);
  }
  if (!withFrame) return list;
  // The root of a tree stands where its frame says; a translating view keeps its frame
  // relative to its superview's unscrolled top-left corner.
  const View* super = superview();
  if (!super) {
    list.emplace_back(leftVariable(), Relation::Equal, 0);
    list.emplace_back(topVariable(), Relation::Equal, 0);
    list.emplace_back(width, Relation::Equal, frame().width());
    list.emplace_back(height, Relation::Equal, frame().height());
    return list;
  }
  if (!translatesMask_) return list;
  const QPointF origin = super->bounds().topLeft();
  const QRectF f = frame();
  list.emplace_back(leftVariable(), Relation::Equal, f.x() - origin.x());
  // From the superview's top: an unflipped superview measures from its bottom.
  const Expression top =
      super->isFlipped() ? Expression(f.y() - origin.y())
                         : Expression(super->heightVariable()) - (f.y() - origin.y()) - f.height();
  list.emplace_back(topVariable(), Relation::Equal, top);
  list.emplace_back(width, Relation::Equal, f.width());
  list.emplace_back(height, Relation::Equal, f.height());
  return list;
}

void View::addItemConstraints(LayoutEngine& engine) {
  if (engine.isMeasuring()) {
    for (const auto& c : makeItemConstraints(engine.root() != this))
      (void)engine.addItemConstraint(c, this);
    return;
  }
  itemConstraints_ = makeItemConstraints(true);
  for (const auto& c : itemConstraints_) (void)engine.addItemConstraint(c, this);
}

void View::refreshItemConstraints(bool frameOnly) {
  LayoutEngine* engine = currentLayoutEngine();
  // A moved frame matters only to a tree that is being solved.
  if (frameOnly && !engine) return;
  if (engine) {
    for (const auto& c : itemConstraints_) engine->removeItemConstraint(c);
    itemConstraints_ = makeItemConstraints(true);
    for (const auto& c : itemConstraints_) (void)engine->addItemConstraint(c, this);
  }
  layoutChanged();
}

QSizeF View::fittingSize() {
  LayoutEngine measure(this, LayoutEngine::Measuring::measuring);
  const double compression = kLayoutPriorityFittingSizeCompression;
  (void)measure.solver().addConstraint(
      LinearConstraint(widthVariable(), Relation::Equal, 0, compression));
  (void)measure.solver().addConstraint(
      LinearConstraint(heightVariable(), Relation::Equal, 0, compression));
  measure.solve();
  const QSizeF size(std::max(0.0, widthVariable().value()),
                    std::max(0.0, heightVariable().value()));
  // The measurement wrote the shared unknowns; the tree's own solution comes back.
  if (LayoutEngine* engine = currentLayoutEngine()) engine->solve();
  return size;
}

void View::addConstraint(const std::shared_ptr<LayoutConstraint>& constraint) {
  constraint->setActive(true);
}

void View::addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
  LayoutConstraint::activate(constraints);
}

void View::removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint) {
  constraint->setActive(false);
}

void View::removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
  LayoutConstraint::deactivate(constraints);
}

void View::addLayoutGuide(std::shared_ptr<LayoutGuide> guide) {
  if (!guide || guide->owningView() == this) return;
  if (auto* owner = dynamic_cast<View*>(guide->owningView())) owner->removeLayoutGuide(guide.get());
  guide->setOwningView(this);
  guides_.push_back(std::move(guide));
}

void View::removeLayoutGuide(LayoutGuide* guide) {
  auto it = std::find_if(guides_.begin(), guides_.end(),
                         [guide](const auto& g) { return g.get() == guide; });
  if (it == guides_.end()) return;
  const auto keep = *it;
  guides_.erase(it);
  guide->setOwningView(nullptr);
}

void View::setNeedsUpdateConstraints(bool needs) {
  needsUpdateConstraints_ = needs;
  if (needs) setNeedsLayout(true);
}

void View::updateConstraintsForSubtreeIfNeeded() {
  for (const auto& s : std::vector<std::shared_ptr<View>>(subviews()))
    s->updateConstraintsForSubtreeIfNeeded();
  if (needsUpdateConstraints_) {
    needsUpdateConstraints_ = false;
    updateConstraints();
  }
}

void View::forEachLayoutChild(const std::function<void(LayoutItem*)>& visit) const {
  for (const auto& s : subviews()) visit(s.get());
  for (const auto& guide : guides_) visit(guide.get());
}

QString View::layoutDescription() const {
  return identifier().isEmpty() ? className()
                                : QStringLiteral("%1 '%2'").arg(className(), identifier());
}

void View::applySolvedFrames() {
  for (const auto& s : subviews()) {
    if (!s->translatesMask_) {
      const QRectF rect = s->layoutRect();
      const QPointF origin = bounds().topLeft();
      const double x = origin.x() + rect.left();
      const double y = isFlipped()
                           ? origin.y() + rect.top()
                           : origin.y() + layoutRect().height() - rect.top() - rect.height();
      s->applyingFrames_ = true;
      s->setFrame(QRectF(x, y, std::max(0.0, rect.width()), std::max(0.0, rect.height())));
      s->applyingFrames_ = false;
    }
    s->applySolvedFrames();
  }
}

void View::runConstraintPasses() {
  View* root = this;
  while (root->superview()) root = root->superview();
  for (int pass = 0;; ++pass) {
    if (pass == kMaxLayoutPasses) {
      LayoutConstraint::log().errorLog([&] {
        return QStringLiteral("Layout: %1 passes did not settle the layout of %2; leaving it")
            .arg(kMaxLayoutPasses)
            .arg(root->layoutDescription());
      });
      return;
    }
    root->updateConstraintsForSubtreeIfNeeded();
    LayoutEngine* engine = nullptr;
    if (usesConstraints(*root)) {
      engine = &layoutEngine();
      engine->solve();
      (void)engine->takeChanged();
      root->applySolvedFrames();
    }
    layoutPendingViews();
    // Frames applied above may have marked views for layout; layout() itself may have
    // changed intrinsic sizes or constraints: then solve again.
    const bool changed = engine && engine->takeChanged();
    if (!changed) return;
  }
}

void View::resizeWithOldSuperviewSize(const QSizeF& oldSize) {
  const View* super = superview();
  if (!super || !translatesMask_ || autoresizingMask_ == kViewNotSizable) return;
  const QSizeF newSize = super->bounds().size();
  QRectF f = frame();
  // Shares a change of the superview's size among the flexible parts of one axis, in
  // proportion to their current sizes (equally when all are zero).
  auto share = [](double delta, double before, double size, double after, bool flexBefore,
                  bool flexSize, bool flexAfter, double& origin, double& length) {
    const double parts[3] = {flexBefore ? before : 0, flexSize ? size : 0, flexAfter ? after : 0};
    const int flexible = int(flexBefore) + int(flexSize) + int(flexAfter);
    if (flexible == 0) return;
    const double total = parts[0] + parts[1] + parts[2];
    auto portion = [&](int i, bool flex) {
      if (!flex) return 0.0;
      return total > 0 ? delta * parts[i] / total : delta / flexible;
    };
    origin += portion(0, flexBefore);
    length += portion(1, flexSize);
  };
  double x = f.x(), width = f.width();
  share(newSize.width() - oldSize.width(), f.x(), f.width(), oldSize.width() - f.right(),
        autoresizingMask_ & kViewMinXMargin, autoresizingMask_ & kViewWidthSizable,
        autoresizingMask_ & kViewMaxXMargin, x, width);
  // The y margins: "min" is the one at the lower coordinate (the bottom, unless flipped).
  double y = f.y(), height = f.height();
  share(newSize.height() - oldSize.height(), f.y(), f.height(), oldSize.height() - f.bottom(),
        autoresizingMask_ & kViewMinYMargin, autoresizingMask_ & kViewHeightSizable,
        autoresizingMask_ & kViewMaxYMargin, y, height);
  f = QRectF(x, y, width, height);
  setFrame(f);
}

} // namespace ui
