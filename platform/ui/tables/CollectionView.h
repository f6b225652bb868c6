#pragma once
// ui::CollectionView: items in sections, addressed by index path (section, item), placed
// by a flow layout: rows of items of one size filled left to right, each section
// starting a new row inside its insets. Only items whose frames meet the visible area
// are alive; an item leaving it goes back to the reuse pool of its identifier, where
// makeItem takes it from (a miss makes one with the registered factory).
//
// An item is a responder standing between its view and the collection view, as a
// view controller would: its view's next responder is the item.
//
// Threads: main thread only.

#include "ui/view/View.h"

#include "Fundex/Diffable/Diffing.h"

#include "basis/notify/ObservationToken.h"

#include <QHash>
#include <QVariant>

#include <functional>
#include <map>
#include <set>

namespace ui {

class CollectionView;
using zentact::IndexPath;

class CollectionViewItem : public Responder {
public:
  CollectionViewItem();
  ~CollectionViewItem() override;
  View* view() const { return view_.get(); }
  std::shared_ptr<View> viewShared() const { return view_; }
  void setView(std::shared_ptr<View> view);
  QVariant representedObject() const { return represented_; }
  void setRepresentedObject(const QVariant& object) { represented_ = object; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected) { selected_ = selected; }
  QString identifier() const { return identifier_; }
  CollectionView* collectionView() const { return collection_; }
  // The collection view, so that events the item leaves go on up the chain.
  Responder* nextResponder() const override;

private:
  friend class CollectionView;
  std::shared_ptr<View> view_;
  QVariant represented_;
  QString identifier_;
  CollectionView* collection_ = nullptr;
  bool selected_ = false;
};

class CollectionViewDataSource {
public:
  virtual ~CollectionViewDataSource() = default;
  virtual qsizetype numberOfSections(CollectionView& collection) {
    (void)collection;
    return 1;
  }
  virtual qsizetype numberOfItems(CollectionView& collection, qsizetype section) = 0;
  // The item for an index path, usually from collection.makeItem.
  virtual std::shared_ptr<CollectionViewItem> itemFor(CollectionView& collection,
                                                      const IndexPath& indexPath) = 0;
  // The header or footer view of a section (the index path's section; item 0), usually
  // from collection.makeSupplementaryView; none leaves the place empty.
  virtual std::shared_ptr<View> supplementaryViewFor(CollectionView& collection,
                                                     const QString& kind,
                                                     const IndexPath& indexPath) {
    (void)collection;
    (void)kind;
    (void)indexPath;
    return nullptr;
  }
};

// The kinds of supplementary views the flow layout places.
inline constexpr const char* kCollectionElementKindSectionHeader =
    "UICollectionElementKindSectionHeader";
inline constexpr const char* kCollectionElementKindSectionFooter =
    "UICollectionElementKindSectionFooter";

struct FlowLayout {
  QSizeF itemSize{50, 50};
  double minimumInteritemSpacing = 10;
  double minimumLineSpacing = 10;
  EdgeInsets sectionInset;
  // Heights of a header above and a footer below each section (outside its insets),
  // across the whole width; 0 places none.
  double headerHeight = 0;
  double footerHeight = 0;
};

class CollectionView : public View {
public:
  using ItemFactory = std::function<std::shared_ptr<CollectionViewItem>()>;
  using SupplementaryFactory = std::function<std::shared_ptr<View>()>;

  explicit CollectionView(const QRectF& frame = QRectF());
  ~CollectionView() override;
  QString className() const override { return QStringLiteral("NSCollectionView"); }
  bool isFlipped() const override { return true; }

  CollectionViewDataSource* dataSource() const { return dataSource_; }
  void setDataSource(CollectionViewDataSource* source);
  const FlowLayout& layoutSettings() const { return flow_; }
  void setLayoutSettings(const FlowLayout& flow);

  void registerItemFactory(const QString& identifier, ItemFactory factory);
  // A reused or new item with the identifier; nullptr when none is registered. The
  // index path is where it will show; the flow layout does not need it.
  std::shared_ptr<CollectionViewItem> makeItem(const QString& identifier,
                                               const IndexPath& indexPath);

  // Supplementary views (section headers and footers) are made like items: registered
  // per kind and identifier, reused once scrolled away. A made view's identifier is the
  // reuse identifier.
  void registerSupplementaryFactory(const QString& kind, const QString& identifier,
                                    SupplementaryFactory factory);
  // A reused or new view; nullptr when none is registered.
  std::shared_ptr<View> makeSupplementaryView(const QString& kind, const QString& identifier,
                                              const IndexPath& indexPath);
  // The live supplementary view of a section (nullptr when not visible or none).
  View* supplementaryViewForElementKind(const QString& kind, const IndexPath& indexPath) const;
  // Where a section's header or footer goes (empty without one).
  QRectF frameForSupplementaryElement(const QString& kind, qsizetype section) const;

  qsizetype numberOfSections() const { return static_cast<qsizetype>(sectionStarts_.size()); }
  qsizetype numberOfItems(qsizetype section) const;
  // The live item at an index path (nullptr when it is not visible or does not exist).
  CollectionViewItem* itemAtIndexPath(const IndexPath& indexPath) const;
  std::optional<IndexPath> indexPathForItem(const CollectionViewItem* item) const;
  std::optional<IndexPath> indexPathForItemAtPoint(const QPointF& point) const;
  QRectF frameForItemAtIndexPath(const IndexPath& indexPath) const;
  std::vector<CollectionViewItem*> visibleItems() const;
  std::set<IndexPath> indexPathsForVisibleItems() const;

  // Virtual so a subclass can keep something across the reload (focus, say).
  virtual void reloadData();
  // Remakes the items at those index paths if they are alive.
  void reloadItems(const std::set<IndexPath>& indexPaths);
  // Structural changes: the data source already answers with the new counts. Deleted
  // paths are of the old numbering, inserted ones of the new.
  void deleteItems(const std::set<IndexPath>& indexPaths);
  void insertItems(const std::set<IndexPath>& indexPaths);
  // Both at once, as one batch of updates.
  void performChanges(const std::set<IndexPath>& deleted, const std::set<IndexPath>& inserted);

  // --- selection
  bool isSelectable() const { return selectable_; }
  void setSelectable(bool selectable) { selectable_ = selectable; }
  const std::set<IndexPath>& selectionIndexPaths() const { return selection_; }
  void selectItems(const std::set<IndexPath>& indexPaths);
  void deselectAll();

  void mouseDown(const Event& event) override;
  void layout() override;
  void viewDidMoveToSuperview() override;
  // Brings the live items in line with the visible area.
  void tile();

private:
  qsizetype flatIndex(const IndexPath& indexPath) const;
  IndexPath pathOf(qsizetype flat) const;
  qsizetype totalItems() const { return total_; }
  void readCounts();
  void computeFrames();
  QRectF visibleArea() const;
  void retire(qsizetype flat);
  void retireAll();
  std::shared_ptr<CollectionViewItem> makeLive(qsizetype flat);
  void remap(const std::function<qsizetype(qsizetype)>& map);
  // Sets the live items' and supplementary views' frames from the computed ones.
  void applyFrames();
  void tileSupplementaryViews(const QRectF& area);
  void retireSupplementary(std::pair<QString, qsizetype> key);

  CollectionViewDataSource* dataSource_ = nullptr;
  FlowLayout flow_;
  QHash<QString, ItemFactory> factories_;
  QHash<QString, std::vector<std::shared_ptr<CollectionViewItem>>> pool_;
  // The flat index of each section's first item, and the number of items in all.
  std::vector<qsizetype> sectionStarts_;
  qsizetype total_ = 0;
  std::vector<QRectF> frames_;
  std::map<qsizetype, std::shared_ptr<CollectionViewItem>> live_;
  QHash<QString, SupplementaryFactory> supplementaryFactories_; // by kind + "/" + identifier
  QHash<QString, std::vector<std::shared_ptr<View>>> supplementaryPool_;
  // Header and footer frames per section (empty without one), and the live views by
  // kind and section.
  std::vector<QRectF> headerFrames_;
  std::vector<QRectF> footerFrames_;
  std::map<std::pair<QString, qsizetype>, std::shared_ptr<View>> liveSupplementary_;
  std::set<IndexPath> selection_;
  bool selectable_ = false;
  basis::ObservationToken clipObservation_;
};

} // namespace ui
