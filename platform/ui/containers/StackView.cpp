#include "ui/containers/StackView.h"

#include "ui/layout/LayoutEngine.h"

#include <algorithm>

namespace ui {

namespace {

using layout::Expression;
using layout::LinearConstraint;
using layout::Relation;

constexpr double kRequired = layout::kRequired;

int axis(LayoutOrientation orientation) {
  return orientation == LayoutOrientation::horizontal ? 0 : 1;
}

} // namespace

StackView::StackView(const QRectF& frame) : View(frame) {}

StackView::~StackView() {
  for (const auto& view : arranged_)
    if (view->arrangingView() == this) view->setArrangingView(nullptr);
}

void StackView::setOrientation(LayoutOrientation orientation) {
  if (orientation == orientation_) return;
  orientation_ = orientation;
  if (alignment_ == LayoutAttribute::centerY && orientation == LayoutOrientation::vertical)
    alignment_ = LayoutAttribute::centerX;
  else if (alignment_ == LayoutAttribute::centerX && orientation == LayoutOrientation::horizontal)
    alignment_ = LayoutAttribute::centerY;
  rearrange();
}

void StackView::setAlignment(LayoutAttribute alignment) {
  alignment_ = alignment;
  rearrange();
}

void StackView::setDistribution(Distribution distribution) {
  distribution_ = distribution;
  rearrange();
}

void StackView::setSpacing(double spacing) {
  spacing_ = spacing;
  rearrange();
}

void StackView::setEdgeInsets(const EdgeInsets& insets) {
  insets_ = insets;
  rearrange();
}

void StackView::setDetachesHiddenViews(bool detaches) {
  detaches_ = detaches;
  rearrange();
}

void StackView::setCustomSpacing(double spacing, const View* afterView) {
  if (spacing == kUseDefaultSpacing) {
    customSpacing_.erase(afterView);
  } else {
    customSpacing_[afterView] = spacing;
  }
  rearrange();
}

double StackView::customSpacingAfter(const View* view) const {
  auto it = customSpacing_.find(view);
  return it == customSpacing_.end() ? kUseDefaultSpacing : it->second;
}

LayoutPriority StackView::huggingPriority(LayoutOrientation orientation) const {
  return stackHugging_[axis(orientation)];
}

void StackView::setHuggingPriority(LayoutPriority priority, LayoutOrientation orientation) {
  stackHugging_[axis(orientation)] = std::clamp<LayoutPriority>(priority, 1, kRequired);
  rearrange();
}

void StackView::addArrangedSubview(std::shared_ptr<View> view) {
  insertArrangedSubview(std::move(view), arranged_.size());
}

void StackView::insertArrangedSubview(std::shared_ptr<View> view, std::size_t index) {
  if (!view || view.get() == this) return;
  auto it = std::find(arranged_.begin(), arranged_.end(), view);
  if (it != arranged_.end()) {
    const std::size_t from = std::size_t(it - arranged_.begin());
    arranged_.erase(it);
    if (index > from) --index;
  }
  view->setTranslatesAutoresizingMaskIntoConstraints(false);
  view->setArrangingView(this);
  arranged_.insert(arranged_.begin() + std::min(index, arranged_.size()), view);
  if (view->superview() != this && !(detaches_ && view->isHidden())) addSubview(view);
  rearrange();
}

void StackView::removeArrangedSubview(View* view) {
  auto it = std::find_if(arranged_.begin(), arranged_.end(),
                         [view](const auto& v) { return v.get() == view; });
  if (it == arranged_.end()) return;
  const auto keep = *it;
  arranged_.erase(it);
  customSpacing_.erase(view);
  view->setArrangingView(nullptr);
  rearrange();
}

void StackView::willRemoveSubview(View* subview) {
  View::willRemoveSubview(subview);
  if (!detaching_) removeArrangedSubview(subview);
}

void StackView::arrangedSubviewDidChangeHidden(View* view) {
  (void)view;
  rearrange();
}

std::vector<View*> StackView::visibleArrangedSubviews() const {
  std::vector<View*> views;
  for (const auto& view : arranged_)
    if (view->superview() == this && !(detaches_ && view->isHidden())) views.push_back(view.get());
  return views;
}

void StackView::syncDetached() {
  for (const auto& view : std::vector<std::shared_ptr<View>>(arranged_)) {
    const bool attach = !(detaches_ && view->isHidden());
    if (!attach && view->superview() == this) {
      detaching_ = true;
      view->removeFromSuperview();
      detaching_ = false;
    } else if (attach && view->superview() != this) {
      addSubview(view);
    }
  }
}

void StackView::rearrange() {
  syncDetached();
  if (LayoutEngine* engine = currentLayoutEngine()) {
    for (const auto& c : arrangement_) engine->removeItemConstraint(c);
    arrangement_ = makeArrangement();
    for (const auto& c : arrangement_) (void)engine->addItemConstraint(c, this);
  }
  setNeedsLayout(true);
}

void StackView::addItemConstraints(LayoutEngine& engine) {
  View::addItemConstraints(engine);
  if (engine.isMeasuring()) {
    for (const auto& c : makeArrangement()) (void)engine.addItemConstraint(c, this);
    return;
  }
  arrangement_ = makeArrangement();
  for (const auto& c : arrangement_) (void)engine.addItemConstraint(c, this);
}

std::vector<LinearConstraint> StackView::makeArrangement() const {
  std::vector<LinearConstraint> list;
  const std::vector<View*> views = visibleArrangedSubviews();
  if (views.empty()) return list;
  const bool horizontal = orientation_ == LayoutOrientation::horizontal;
  const bool rtl = isRightToLeft();
  using A = LayoutAttribute;
  const A lead = horizontal ? A::leading : A::top, trail = horizontal ? A::trailing : A::bottom;
  const A size = horizontal ? A::width : A::height, center = horizontal ? A::centerX : A::centerY;
  const A crossStart = horizontal ? A::top : A::leading;
  const A crossEnd = horizontal ? A::bottom : A::trailing;
  const A crossCenter = horizontal ? A::centerY : A::centerX;
  const double leadInset = horizontal ? insets_.left : insets_.top;
  const double trailInset = horizontal ? insets_.right : insets_.bottom;
  const double startInset = horizontal ? insets_.top : insets_.left;
  const double endInset = horizontal ? insets_.bottom : insets_.right;
  const LayoutPriority mainHug = stackHugging_[horizontal ? 0 : 1];
  const LayoutPriority crossHug = stackHugging_[horizontal ? 1 : 0];
  auto e = [rtl, this](const LayoutItem* item, A attribute) {
    return item->expressionFor(attribute, rtl, this);
  };
  const auto EQ = Relation::Equal, LE = Relation::LessThanOrEqual,
             GE = Relation::GreaterThanOrEqual;

  // Along the axis.
  list.emplace_back(e(views.front(), lead), EQ, e(this, lead) + leadInset);
  const bool spaced =
      distribution_ == Distribution::equalSpacing || distribution_ == Distribution::equalCentering;
  for (std::size_t i = 1; i < views.size(); ++i) {
    const double custom = customSpacingAfter(views[i - 1]);
    const double gap = custom == kUseDefaultSpacing ? spacing_ : custom;
    list.emplace_back(e(views[i], lead), spaced ? GE : EQ, e(views[i - 1], trail) + gap);
  }
  const Expression end = e(this, trail) - trailInset;
  // The stack hugs its content through the content's extent, an unknown that is at
  // least as far out as the views reach and otherwise as short as possible: pulling the
  // stack's edge onto it never stretches a view, however firmly the stack is held.
  constexpr double kSlack = 1;
  if (distribution_ == Distribution::gravityAreas) {
    list.emplace_back(e(views.back(), trail), LE, end);
    list.emplace_back(mainExtent_, GE, e(views.back(), trail));
    list.emplace_back(mainExtent_, EQ, e(this, lead), kSlack);
    list.emplace_back(end, EQ, mainExtent_, mainHug);
  } else {
    list.emplace_back(e(views.back(), trail), EQ, end);
  }
  for (std::size_t i = 1; i < views.size(); ++i) {
    switch (distribution_) {
      case Distribution::fillEqually:
        list.emplace_back(e(views[i], size), EQ, e(views[0], size));
        break;
      case Distribution::fillProportionally: {
        auto wanted = [horizontal](const View* v) {
          const QSizeF s = v->intrinsicContentSize();
          return horizontal ? s.width() : s.height();
        };
        if (wanted(views[0]) > 0 && wanted(views[i]) > 0)
          list.emplace_back(e(views[i], size) * wanted(views[0]), EQ,
                            e(views[0], size) * wanted(views[i]), kLayoutPriorityRequired - 1);
        break;
      }
      case Distribution::equalSpacing:
        if (i >= 2)
          list.emplace_back(e(views[i], lead) - e(views[i - 1], trail), EQ,
                            e(views[1], lead) - e(views[0], trail));
        break;
      case Distribution::equalCentering:
        if (i >= 2)
          list.emplace_back(e(views[i], center) - e(views[i - 1], center), EQ,
                            e(views[1], center) - e(views[0], center));
        break;
      default:
        break;
    }
  }

  // Across it: inside the insets, placed by the alignment, hugged by the stack.
  const bool fill = alignment_ == (horizontal ? A::height : A::width);
  const bool atStart =
      horizontal ? alignment_ == A::top : alignment_ == A::leading || alignment_ == A::left;
  const bool atEnd =
      horizontal ? alignment_ == A::bottom : alignment_ == A::trailing || alignment_ == A::right;
  const bool baseline =
      horizontal && (alignment_ == A::firstBaseline || alignment_ == A::lastBaseline);
  const Expression start = e(this, crossStart) + startInset;
  const Expression finish = e(this, crossEnd) - endInset;
  // A side where the alignment pins every view needs neither the bound nor the hug;
  // for centred views the end side settles the start side too.
  const bool startPinned = fill || atStart || alignment_ == crossCenter;
  const bool endPinned = fill || atEnd;
  // The views stay inside through the extents: start ≤ extent ≤ every view's edge.
  if (!startPinned) {
    list.emplace_back(crossExtentStart_, EQ, e(this, crossEnd), kSlack);
    list.emplace_back(start, LE, crossExtentStart_);
    list.emplace_back(start, EQ, crossExtentStart_, crossHug);
  }
  if (!endPinned) {
    list.emplace_back(crossExtentEnd_, EQ, e(this, crossStart), kSlack);
    list.emplace_back(finish, GE, crossExtentEnd_);
    list.emplace_back(finish, EQ, crossExtentEnd_, crossHug);
  }
  for (View* view : views) {
    if (fill || atStart) {
      list.emplace_back(e(view, crossStart), EQ, start);
    } else if (!startPinned) {
      list.emplace_back(crossExtentStart_, LE, e(view, crossStart));
    }
    if (endPinned) {
      list.emplace_back(e(view, crossEnd), EQ, finish);
    } else {
      list.emplace_back(crossExtentEnd_, GE, e(view, crossEnd));
    }
    if (alignment_ == crossCenter)
      list.emplace_back(e(view, crossCenter), EQ,
                        e(this, crossCenter) + (startInset - endInset) / 2);
    if (baseline && view != views.front())
      list.emplace_back(e(view, alignment_), EQ, e(views.front(), alignment_));
  }
  return list;
}

} // namespace ui
