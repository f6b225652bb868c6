#include "ui/containers/SplitView.h"

#include "basis/defaults/UserDefaults.h"
#include "basis/notify/NotificationCenter.h"
#include "basis/values/Value.h"
#include "ui/events/Event.h"
#include "ui/view/ViewHost.h"

#include <QPainter>

#include <algorithm>
#include <numeric>

namespace ui {

namespace {

// The slop around a thin divider that still grabs it.
constexpr double kGrabMargin = 3;

} // namespace

SplitView::SplitView(const QRectF& frame) : View(frame) {}

void SplitView::setVertical(bool vertical) {
  if (vertical == vertical_) return;
  vertical_ = vertical;
  std::vector<double> equal(subviews().size(), 0);
  place(equal);
  adjustSubviews();
}

void SplitView::setDividerStyle(DividerStyle style) {
  style_ = style;
  adjustSubviews();
}

double SplitView::dividerThickness() const {
  return style_ == DividerStyle::thin ? 1 : 9;
}

QColor SplitView::dividerColor() const {
  return style_ == DividerStyle::thin ? QColor(0, 0, 0, 40) : QColor(0, 0, 0, 20);
}

double SplitView::thicknessOf(int divider) const {
  auto* self = const_cast<SplitView*>(this);
  if (delegate_ && delegate_->shouldHideDivider(*self, divider)) return 0;
  return dividerThickness();
}

void SplitView::addArrangedSubview(std::shared_ptr<View> view) {
  addSubview(std::move(view));
}

void SplitView::didAddSubview(View* subview) {
  View::didAddSubview(subview);
  if (placing_) return;
  // A new pane takes an equal share; the others make room in proportion.
  const auto& panes = subviews();
  double dividers = 0;
  for (std::size_t i = 0; i + 1 < panes.size(); ++i) dividers += thicknessOf(int(i));
  const double room = std::max(0.0, axisLength() - dividers);
  std::size_t shown = 0;
  for (const auto& pane : panes) shown += pane->isHidden() ? 0 : 1;
  std::vector<double> sizes = lengths();
  double others = 0;
  for (std::size_t i = 0; i < panes.size(); ++i)
    if (panes[i].get() != subview) others += sizes[i];
  const double share = subview->isHidden() || shown == 0 ? 0 : room / double(shown);
  for (std::size_t i = 0; i < panes.size(); ++i) {
    if (panes[i].get() == subview) {
      sizes[i] = share;
    } else if (others > 0) {
      sizes[i] *= (room - share) / others;
    }
  }
  place(sizes);
}

void SplitView::willRemoveSubview(View* subview) {
  View::willRemoveSubview(subview);
  // The remaining panes are fitted at the next layout.
  placedSize_ = QSizeF();
  setNeedsLayout(true);
}

std::vector<double> SplitView::lengths() const {
  std::vector<double> result;
  for (const auto& pane : subviews())
    result.push_back(pane->isHidden() ? 0 : length(pane->frame()));
  return result;
}

void SplitView::place(const std::vector<double>& lengths) {
  placing_ = true;
  const QSizeF size = bounds().size();
  double position = 0;
  const auto& panes = subviews();
  for (std::size_t i = 0; i < panes.size(); ++i) {
    const double extent = panes[i]->isHidden() ? 0 : std::max(0.0, lengths[i]);
    panes[i]->setFrame(vertical_ ? QRectF(position, 0, extent, size.height())
                                 : QRectF(0, position, size.width(), extent));
    position += extent;
    if (i + 1 < panes.size()) position += thicknessOf(int(i));
  }
  placedSize_ = size;
  placing_ = false;
  setNeedsDisplay(true);
  save();
}

void SplitView::announce(const char* name) {
  basis::NotificationCenter::defaultCenter().post(QLatin1String(name), this);
}

void SplitView::adjustSubviews() {
  const auto& panes = subviews();
  if (panes.empty()) {
    placedSize_ = bounds().size();
    return;
  }
  announce(kSplitViewWillResizeSubviewsNotification);
  double dividers = 0;
  for (std::size_t i = 0; i + 1 < panes.size(); ++i) dividers += thicknessOf(int(i));
  const double room = std::max(0.0, axisLength() - dividers);
  std::vector<double> sizes = lengths();
  const double current = std::accumulate(sizes.begin(), sizes.end(), 0.0);
  std::size_t shown = 0;
  for (const auto& pane : panes) shown += pane->isHidden() ? 0 : 1;
  double given = 0;
  std::size_t lastShown = panes.size();
  for (std::size_t i = 0; i < panes.size(); ++i) {
    if (panes[i]->isHidden()) continue;
    sizes[i] = current > 0 ? sizes[i] * room / current : room / double(shown);
    given += sizes[i];
    lastShown = i;
  }
  // Rounding lands on the last pane shown.
  if (lastShown < panes.size()) sizes[lastShown] += room - given;
  place(sizes);
  announce(kSplitViewDidResizeSubviewsNotification);
}

double SplitView::positionOfDivider(int divider) const {
  const auto& panes = subviews();
  if (divider < 0 || std::size_t(divider) + 1 >= panes.size()) return 0;
  const View& pane = *panes[std::size_t(divider)];
  return start(pane.frame()) + (pane.isHidden() ? 0 : length(pane.frame()));
}

QRectF SplitView::dividerRect(int divider) const {
  const double position = positionOfDivider(divider);
  const double thickness = thicknessOf(divider);
  const QSizeF size = bounds().size();
  return vertical_ ? QRectF(position, 0, thickness, size.height())
                   : QRectF(0, position, size.width(), thickness);
}

double SplitView::minPossiblePositionOfDivider(int divider) const {
  return divider <= 0 ? 0 : positionOfDivider(divider - 1) + thicknessOf(divider - 1);
}

double SplitView::maxPossiblePositionOfDivider(int divider) const {
  const std::size_t panes = subviews().size();
  const double end =
      std::size_t(divider) + 2 < panes ? positionOfDivider(divider + 1) : axisLength();
  return end - thicknessOf(divider);
}

void SplitView::setPosition(double position, int divider) {
  const auto& panes = subviews();
  if (divider < 0 || std::size_t(divider) + 1 >= panes.size()) return;
  View& before = *panes[std::size_t(divider)];
  View& after = *panes[std::size_t(divider) + 1];
  const double lowest = minPossiblePositionOfDivider(divider);
  const double highest = maxPossiblePositionOfDivider(divider);
  double low = lowest, high = highest;
  if (delegate_) {
    low = std::max(lowest, delegate_->constrainMinCoordinate(*this, lowest, divider));
    high = std::min(highest, delegate_->constrainMaxCoordinate(*this, highest, divider));
    position = delegate_->constrainSplitPosition(*this, position, divider);
  }
  // Beyond half of a pane's minimum, a pane that may collapse does.
  bool collapseBefore = false, collapseAfter = false;
  if (position < low && delegate_ && delegate_->canCollapseSubview(*this, before) &&
      position < lowest + (low - lowest) / 2)
    collapseBefore = true;
  if (position > high && delegate_ && delegate_->canCollapseSubview(*this, after) &&
      position > high + (highest - high) / 2)
    collapseAfter = true;
  position = collapseBefore ? lowest : collapseAfter ? highest : std::clamp(position, low, high);
  announce(kSplitViewWillResizeSubviewsNotification);
  std::vector<double> sizes = lengths();
  before.setHidden(collapseBefore);
  after.setHidden(collapseAfter);
  // The two panes share the room between their outer edges.
  sizes[std::size_t(divider)] = position - lowest;
  sizes[std::size_t(divider) + 1] = highest - position;
  place(sizes);
  announce(kSplitViewDidResizeSubviewsNotification);
}

void SplitView::setSubviewCollapsed(View* view, bool collapsed) {
  const auto& panes = subviews();
  auto it =
      std::find_if(panes.begin(), panes.end(), [view](const auto& p) { return p.get() == view; });
  if (it == panes.end() || view->isHidden() == collapsed) return;
  const std::size_t index = std::size_t(it - panes.begin());
  std::vector<double> sizes = lengths();
  // The neighbour after (or before, for the last pane) gives or takes the room.
  const std::size_t neighbour = index + 1 < panes.size() ? index + 1 : index - 1;
  if (collapsed) {
    expandedLengths_.emplace_back(view, sizes[index]);
    sizes[neighbour] += sizes[index];
    sizes[index] = 0;
  } else {
    double wanted = 0;
    for (auto e = expandedLengths_.begin(); e != expandedLengths_.end(); ++e) {
      if (e->first != view) continue;
      wanted = e->second;
      expandedLengths_.erase(e);
      break;
    }
    wanted = std::min(wanted, sizes[neighbour]);
    sizes[neighbour] -= wanted;
    sizes[index] = wanted;
  }
  announce(kSplitViewWillResizeSubviewsNotification);
  view->setHidden(collapsed);
  place(sizes);
  announce(kSplitViewDidResizeSubviewsNotification);
}

void SplitView::setAutosaveName(const QString& name) {
  autosaveName_ = name;
  if (!restore()) save();
}

void SplitView::save() const {
  if (autosaveName_.isEmpty()) return;
  basis::Value::Array frames;
  auto number = [](double v) { return QString::number(v, 'f', 6); };
  for (const auto& pane : subviews()) {
    const QRectF f = pane->frame();
    frames.append(basis::Value(
        QStringList{number(f.x()), number(f.y()), number(f.width()), number(f.height()),
                    pane->isHidden() ? QStringLiteral("YES") : QStringLiteral("NO")}
            .join(QStringLiteral(", "))));
  }
  basis::UserDefaults::standard()->set(QLatin1String(kAutosaveKeyPrefix) + autosaveName_,
                                       basis::Value(frames));
}

bool SplitView::restore() {
  const auto saved = basis::UserDefaults::standard()->arrayForKey(
      QLatin1String(kAutosaveKeyPrefix) + autosaveName_);
  const auto& panes = subviews();
  if (!saved || saved->size() != qsizetype(panes.size())) return false;
  std::vector<double> sizes;
  std::vector<bool> collapsed;
  for (const basis::Value& entry : *saved) {
    const QString* text = entry.stringIf();
    const QStringList fields = text ? text->split(QStringLiteral(", ")) : QStringList();
    if (fields.size() < 4) return false;
    bool ok = true;
    const double extent = fields[vertical_ ? 2 : 3].toDouble(&ok);
    if (!ok) return false;
    sizes.push_back(extent);
    collapsed.push_back(fields.size() > 4 &&
                        (fields[4] == QLatin1String("YES") || fields[4] == QLatin1String("true") ||
                         fields[4] == QLatin1String("1")));
  }
  for (std::size_t i = 0; i < panes.size(); ++i) panes[i]->setHidden(collapsed[i]);
  place(sizes);
  adjustSubviews();
  return true;
}

void SplitView::layout() {
  View::layout();
  if (bounds().size() != placedSize_) adjustSubviews();
}

void SplitView::drawDividerInRect(const QRectF& rect) {
  if (QPainter* painter = currentPainter()) painter->fillRect(rect, dividerColor());
}

void SplitView::draw(const QRectF& dirtyRect) {
  (void)dirtyRect;
  for (std::size_t i = 0; i + 1 < subviews().size(); ++i) {
    const QRectF rect = dividerRect(int(i));
    if (rect.width() > 0 && rect.height() > 0) drawDividerInRect(rect);
  }
}

void SplitView::mouseDown(const Event& event) {
  const QPointF point = convertPointFrom(event.locationInWindow, nullptr);
  for (std::size_t i = 0; i + 1 < subviews().size(); ++i) {
    const QRectF grab =
        dividerRect(int(i)).adjusted(-kGrabMargin, -kGrabMargin, kGrabMargin, kGrabMargin);
    if (!grab.contains(point)) continue;
    draggedDivider_ = int(i);
    dragOffset_ = (vertical_ ? point.x() : point.y()) - positionOfDivider(int(i));
    return;
  }
  View::mouseDown(event);
}

void SplitView::mouseDragged(const Event& event) {
  if (draggedDivider_ < 0) return View::mouseDragged(event);
  const QPointF point = convertPointFrom(event.locationInWindow, nullptr);
  setPosition((vertical_ ? point.x() : point.y()) - dragOffset_, draggedDivider_);
}

void SplitView::mouseUp(const Event& event) {
  if (draggedDivider_ < 0) return View::mouseUp(event);
  draggedDivider_ = -1;
}

} // namespace ui
