#include "CorvaneAppKit/Collections/CQCollectionView.h"

#include "CorvaneAppKit/Base/CQFirstResponderRestorable.h"

#include "ui/window/Window.h"

namespace zentact {

void CQCollectionView::reloadData() {
  std::optional<QString> saved;
  if (autoRestoreFirstResponderAfterReload && window())
    if (ui::Responder* first = window()->firstResponder())
      if (CQFirstResponderRestorable* restorable = firstResponderRestorableParent(*first))
        saved = restorable->firstResponderRestorationIdentifier();
  CollectionView::reloadData();
  // The data source may have turned the restoration off during the reload.
  if (!autoRestoreFirstResponderAfterReload || !saved) return;
  const QString wanted = saved->normalized(QString::NormalizationForm_C);
  for (qsizetype section = 0; section < numberOfSections(); ++section) {
    for (qsizetype item = 0; item < numberOfItems(section); ++item) {
      ui::CollectionViewItem* found = itemAtIndexPath(IndexPath{section, item});
      if (!found) continue;
      CQFirstResponderRestorable* restorable = firstResponderRestorableParent(*found);
      if (!restorable) continue;
      const std::optional<QString> identifier = restorable->firstResponderRestorationIdentifier();
      if (!identifier || identifier->normalized(QString::NormalizationForm_C) != wanted) continue;
      if (restorable->restoreFirstResponder(*saved)) return;
    }
  }
}

} // namespace zentact
