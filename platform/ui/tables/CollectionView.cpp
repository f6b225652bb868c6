#include "ui/tables/CollectionView.h"

#include "ui/events/Event.h"
#include "ui/scroll/ClipView.h"
#include "ui/tables/DocumentTiling.h"

#include <algorithm>

namespace ui {

// --- CollectionViewItem

CollectionViewItem::CollectionViewItem() = default;

CollectionViewItem::~CollectionViewItem() {
  if (view_ && view_->Responder::nextResponder() == this) view_->setNextResponder(nullptr);
}

void CollectionViewItem::setView(std::shared_ptr<View> view) {
  if (view_ && view_->Responder::nextResponder() == this) view_->setNextResponder(nullptr);
  view_ = std::move(view);
  if (view_) view_->setNextResponder(this);
}

Responder* CollectionViewItem::nextResponder() const {
  if (Responder* next = Responder::nextResponder()) return next;
  return collection_;
}

// --- CollectionView

CollectionView::CollectionView(const QRectF& frame) : View(frame) {}

CollectionView::~CollectionView() {
  retireAll();
}

void CollectionView::setDataSource(CollectionViewDataSource* source) {
  dataSource_ = source;
  reloadData();
}

void CollectionView::setLayoutSettings(const FlowLayout& flow) {
  flow_ = flow;
  computeFrames();
  applyFrames();
  tile();
}

void CollectionView::registerItemFactory(const QString& identifier, ItemFactory factory) {
  if (factory)
    factories_.insert(identifier, std::move(factory));
  else
    factories_.remove(identifier);
}

std::shared_ptr<CollectionViewItem> CollectionView::makeItem(const QString& identifier,
                                                             const IndexPath& indexPath) {
  (void)indexPath;
  if (auto it = pool_.find(identifier); it != pool_.end() && !it->empty()) {
    auto item = std::move(it->back());
    it->pop_back();
    return item;
  }
  const auto factory = factories_.constFind(identifier);
  if (factory == factories_.constEnd()) return nullptr;
  auto item = (*factory)();
  if (item) {
    item->identifier_ = identifier;
    if (!item->view()) item->setView(std::make_shared<View>());
  }
  return item;
}

namespace {

QString supplementaryKey(const QString& kind, const QString& identifier) {
  return kind + QLatin1Char('/') + identifier;
}

} // namespace

void CollectionView::registerSupplementaryFactory(const QString& kind, const QString& identifier,
                                                  SupplementaryFactory factory) {
  const QString key = supplementaryKey(kind, identifier);
  if (factory)
    supplementaryFactories_.insert(key, std::move(factory));
  else
    supplementaryFactories_.remove(key);
}

std::shared_ptr<View> CollectionView::makeSupplementaryView(const QString& kind,
                                                            const QString& identifier,
                                                            const IndexPath& indexPath) {
  (void)indexPath;
  const QString key = supplementaryKey(kind, identifier);
  if (auto it = supplementaryPool_.find(key); it != supplementaryPool_.end() && !it->empty()) {
    auto view = std::move(it->back());
    it->pop_back();
    return view;
  }
  const auto factory = supplementaryFactories_.constFind(key);
  if (factory == supplementaryFactories_.constEnd()) return nullptr;
  auto view = (*factory)();
  if (view) view->setIdentifier(identifier);
  return view;
}

View* CollectionView::supplementaryViewForElementKind(const QString& kind,
                                                      const IndexPath& indexPath) const {
  const auto it = liveSupplementary_.find({kind, indexPath.section});
  return it == liveSupplementary_.end() ? nullptr : it->second.get();
}

QRectF CollectionView::frameForSupplementaryElement(const QString& kind, qsizetype section) const {
  const auto& frames =
      kind == QLatin1String(kCollectionElementKindSectionHeader) ? headerFrames_ : footerFrames_;
  if (section < 0 || section >= static_cast<qsizetype>(frames.size())) return QRectF();
  if (kind != QLatin1String(kCollectionElementKindSectionHeader) &&
      kind != QLatin1String(kCollectionElementKindSectionFooter))
    return QRectF();
  return frames[static_cast<size_t>(section)];
}

void CollectionView::applyFrames() {
  for (auto& [flat, item] : live_) item->view()->setFrame(frames_[static_cast<size_t>(flat)]);
  for (auto& [key, view] : liveSupplementary_)
    view->setFrame(frameForSupplementaryElement(key.first, key.second));
}

// The key by value: callers pass the map's own key, which the erase frees.
void CollectionView::retireSupplementary(std::pair<QString, qsizetype> key) {
  const auto it = liveSupplementary_.find(key);
  if (it == liveSupplementary_.end()) return;
  auto view = std::move(it->second);
  liveSupplementary_.erase(it);
  view->removeFromSuperview();
  if (!view->identifier().isEmpty())
    supplementaryPool_[supplementaryKey(key.first, view->identifier())].push_back(std::move(view));
}

void CollectionView::tileSupplementaryViews(const QRectF& area) {
  for (auto it = liveSupplementary_.begin(); it != liveSupplementary_.end();) {
    const auto key = it->first;
    ++it;
    const QRectF frame = frameForSupplementaryElement(key.first, key.second);
    if (frame.isEmpty() || !frame.intersects(area)) retireSupplementary(key);
  }
  if (area.isEmpty() || !dataSource_) return;
  for (const char* kindName :
       {kCollectionElementKindSectionHeader, kCollectionElementKindSectionFooter}) {
    const QString kind = QLatin1String(kindName);
    for (qsizetype section = 0; section < numberOfSections(); ++section) {
      const QRectF frame = frameForSupplementaryElement(kind, section);
      if (frame.isEmpty() || !frame.intersects(area) ||
          liveSupplementary_.contains({kind, section}))
        continue;
      auto view = dataSource_->supplementaryViewFor(*this, kind, IndexPath{section, 0});
      if (!view) continue;
      view->setFrame(frame);
      addSubview(view);
      liveSupplementary_[{kind, section}] = std::move(view);
    }
  }
}

qsizetype CollectionView::numberOfItems(qsizetype section) const {
  if (section < 0 || section >= numberOfSections()) return 0;
  const qsizetype end =
      section + 1 < numberOfSections() ? sectionStarts_[static_cast<size_t>(section) + 1] : total_;
  return end - sectionStarts_[static_cast<size_t>(section)];
}

qsizetype CollectionView::flatIndex(const IndexPath& indexPath) const {
  if (indexPath.item < 0 || indexPath.item >= numberOfItems(indexPath.section)) return -1;
  return sectionStarts_[static_cast<size_t>(indexPath.section)] + indexPath.item;
}

IndexPath CollectionView::pathOf(qsizetype flat) const {
  // The last section starting at or before the index (empty sections share a start).
  const auto it = std::upper_bound(sectionStarts_.begin(), sectionStarts_.end(), flat);
  qsizetype section = static_cast<qsizetype>(it - sectionStarts_.begin()) - 1;
  while (section > 0 && numberOfItems(section) == 0) --section;
  return {section, flat - sectionStarts_[static_cast<size_t>(section)]};
}

CollectionViewItem* CollectionView::itemAtIndexPath(const IndexPath& indexPath) const {
  const auto it = live_.find(flatIndex(indexPath));
  return it == live_.end() ? nullptr : it->second.get();
}

std::optional<IndexPath> CollectionView::indexPathForItem(const CollectionViewItem* item) const {
  for (const auto& [flat, live] : live_)
    if (live.get() == item) return pathOf(flat);
  return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(const QPointF& point) const {
  for (size_t f = 0; f < frames_.size(); ++f)
    if (frames_[f].contains(point)) return pathOf(static_cast<qsizetype>(f));
  return std::nullopt;
}

QRectF CollectionView::frameForItemAtIndexPath(const IndexPath& indexPath) const {
  const qsizetype flat = flatIndex(indexPath);
  return flat < 0 ? QRectF() : frames_[static_cast<size_t>(flat)];
}

std::vector<CollectionViewItem*> CollectionView::visibleItems() const {
  std::vector<CollectionViewItem*> items;
  for (const auto& [flat, item] : live_) items.push_back(item.get());
  return items;
}

std::set<IndexPath> CollectionView::indexPathsForVisibleItems() const {
  std::set<IndexPath> paths;
  for (const auto& [flat, item] : live_) paths.insert(pathOf(flat));
  return paths;
}

void CollectionView::readCounts() {
  sectionStarts_.clear();
  total_ = 0;
  if (!dataSource_) return;
  const qsizetype sections = std::max<qsizetype>(0, dataSource_->numberOfSections(*this));
  for (qsizetype s = 0; s < sections; ++s) {
    sectionStarts_.push_back(total_);
    total_ += std::max<qsizetype>(0, dataSource_->numberOfItems(*this, s));
  }
}

void CollectionView::computeFrames() {
  frames_.assign(static_cast<size_t>(total_), QRectF());
  const double width = bounds().width();
  const QSizeF size = flow_.itemSize;
  headerFrames_.assign(static_cast<size_t>(numberOfSections()), QRectF());
  footerFrames_.assign(static_cast<size_t>(numberOfSections()), QRectF());
  double y = 0;
  for (qsizetype s = 0; s < numberOfSections(); ++s) {
    if (flow_.headerHeight > 0) {
      headerFrames_[static_cast<size_t>(s)] = QRectF(0, y, width, flow_.headerHeight);
      y += flow_.headerHeight;
    }
    y += flow_.sectionInset.top;
    const double left = flow_.sectionInset.left;
    const double room = std::max(size.width(), width - left - flow_.sectionInset.right);
    const auto perRow = std::max<qsizetype>(
        1, static_cast<qsizetype>((room + flow_.minimumInteritemSpacing) /
                                  (size.width() + flow_.minimumInteritemSpacing)));
    const qsizetype count = numberOfItems(s);
    for (qsizetype i = 0; i < count; ++i) {
      const qsizetype row = i / perRow, column = i % perRow;
      frames_[static_cast<size_t>(sectionStarts_[static_cast<size_t>(s)] + i)] =
          QRectF(left + column * (size.width() + flow_.minimumInteritemSpacing),
                 y + row * (size.height() + flow_.minimumLineSpacing), size.width(), size.height());
    }
    const qsizetype rows = (count + perRow - 1) / perRow;
    if (rows > 0) y += rows * size.height() + (rows - 1) * flow_.minimumLineSpacing;
    y += flow_.sectionInset.bottom;
    if (flow_.footerHeight > 0) {
      footerFrames_[static_cast<size_t>(s)] = QRectF(0, y, width, flow_.footerHeight);
      y += flow_.footerHeight;
    }
  }
  if (auto* clip = dynamic_cast<ClipView*>(superview()))
    setFrameSize(QSizeF(clip->bounds().width(), std::max(y, clip->bounds().height())));
}

QRectF CollectionView::visibleArea() const {
  return detail::visibleAreaOfList(*this);
}

std::shared_ptr<CollectionViewItem> CollectionView::makeLive(qsizetype flat) {
  auto item = dataSource_ ? dataSource_->itemFor(*this, pathOf(flat)) : nullptr;
  if (!item) return nullptr;
  item->collection_ = this;
  item->setSelected(selection_.contains(pathOf(flat)));
  item->view()->setFrame(frames_[static_cast<size_t>(flat)]);
  addSubview(item->viewShared());
  return item;
}

void CollectionView::retire(qsizetype flat) {
  const auto it = live_.find(flat);
  if (it == live_.end()) return;
  auto item = std::move(it->second);
  live_.erase(it);
  item->view()->removeFromSuperview();
  if (!item->identifier().isEmpty()) pool_[item->identifier()].push_back(std::move(item));
}

void CollectionView::retireAll() {
  while (!live_.empty()) retire(live_.begin()->first);
  while (!liveSupplementary_.empty()) retireSupplementary(liveSupplementary_.begin()->first);
}

void CollectionView::tile() {
  const QRectF area = visibleArea();
  for (auto it = live_.begin(); it != live_.end();) {
    const qsizetype flat = it->first;
    ++it;
    if (flat >= total_ || !frames_[static_cast<size_t>(flat)].intersects(area)) retire(flat);
  }
  tileSupplementaryViews(area);
  if (area.isEmpty()) return;
  for (qsizetype flat = 0; flat < total_; ++flat) {
    if (live_.contains(flat) || !frames_[static_cast<size_t>(flat)].intersects(area)) continue;
    if (auto item = makeLive(flat)) live_[flat] = std::move(item);
  }
}

void CollectionView::reloadData() {
  retireAll();
  readCounts();
  std::erase_if(selection_, [&](const IndexPath& path) { return flatIndex(path) < 0; });
  computeFrames();
  tile();
}

void CollectionView::reloadItems(const std::set<IndexPath>& indexPaths) {
  for (const IndexPath& path : indexPaths) {
    const qsizetype flat = flatIndex(path);
    if (!live_.contains(flat)) continue;
    retire(flat);
    if (auto item = makeLive(flat)) live_[flat] = std::move(item);
  }
}

void CollectionView::remap(const std::function<qsizetype(qsizetype)>& map) {
  std::map<qsizetype, std::shared_ptr<CollectionViewItem>> moved;
  for (auto& [flat, item] : live_)
    if (const qsizetype to = map(flat); to >= 0) moved[to] = std::move(item);
  live_ = std::move(moved);
}

void CollectionView::deleteItems(const std::set<IndexPath>& indexPaths) {
  performChanges(indexPaths, {});
}

void CollectionView::insertItems(const std::set<IndexPath>& indexPaths) {
  performChanges({}, indexPaths);
}

void CollectionView::performChanges(const std::set<IndexPath>& deleted,
                                    const std::set<IndexPath>& inserted) {
  // Old paths resolve against the old counts, new ones against the new.
  std::set<qsizetype> gone;
  for (const IndexPath& path : deleted)
    if (const qsizetype flat = flatIndex(path); flat >= 0) gone.insert(flat);
  std::set<qsizetype> selected;
  for (const IndexPath& path : selection_) selected.insert(flatIndex(path));
  for (qsizetype flat : gone) retire(flat);
  readCounts();
  std::vector<qsizetype> added;
  for (const IndexPath& path : inserted)
    if (const qsizetype flat = flatIndex(path); flat >= 0) added.push_back(flat);
  std::sort(added.begin(), added.end());
  const auto shift = [&](qsizetype old) -> qsizetype {
    if (gone.contains(old)) return -1;
    qsizetype flat =
        old - static_cast<qsizetype>(std::distance(gone.begin(), gone.lower_bound(old)));
    for (qsizetype at : added)
      if (at <= flat) ++flat;
    return flat;
  };
  remap(shift);
  selection_.clear();
  for (qsizetype flat : selected)
    if (const qsizetype to = shift(flat); to >= 0 && to < total_) selection_.insert(pathOf(to));
  computeFrames();
  applyFrames();
  tile();
}

void CollectionView::selectItems(const std::set<IndexPath>& indexPaths) {
  for (const IndexPath& path : indexPaths) {
    if (flatIndex(path) < 0) continue;
    selection_.insert(path);
    if (auto* item = itemAtIndexPath(path)) item->setSelected(true);
  }
}

void CollectionView::deselectAll() {
  selection_.clear();
  for (auto& [flat, item] : live_) item->setSelected(false);
}

void CollectionView::mouseDown(const Event& event) {
  if (!selectable_) return;
  const auto path = indexPathForItemAtPoint(convertPointFrom(event.locationInWindow, nullptr));
  if (!(event.modifierFlags & (Event::kCommand | Event::kShift))) deselectAll();
  if (path) selectItems({*path});
}

void CollectionView::layout() {
  computeFrames();
  applyFrames();
  tile();
}

void CollectionView::viewDidMoveToSuperview() {
  clipObservation_ = detail::observeScrolling(*this, [this] { tile(); });
  computeFrames();
  applyFrames();
  tile();
}

} // namespace ui
