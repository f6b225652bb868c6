#pragma once
// CQCollectionView: a collection view that puts keyboard focus back after reloadData.
// Before reloading it asks the first responder's nearest restorable responder for the
// identifier of the element holding focus; after reloading it walks the items, section
// by section and item by item, and asks the first item whose restorable responder names
// the same identifier (compared as canonically equivalent text) to take focus back,
// trying the next one when an item declines. Main thread only.

#include "ui/tables/CollectionView.h"

namespace zentact {

class CQCollectionView : public ui::CollectionView {
public:
  explicit CQCollectionView(const QRectF& frame = QRectF()) : CollectionView(frame) {}
  QString className() const override { return QStringLiteral("CQCollectionView"); }

  // When off, reloadData only reloads.
  bool autoRestoreFirstResponderAfterReload = true;

  void reloadData() override;
};

} // namespace zentact
