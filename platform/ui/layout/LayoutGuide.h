#pragma once
// A layout guide: a rectangle that takes part in constraints like a view, without
// drawing, events or subviews. A view owns its guides (addLayoutGuide); a guide's
// layoutRect() is in the owning view's space (y down) once solved.
//
// Threads: the interface's main thread only.

#include "ui/layout/LayoutItem.h"

namespace ui {

class LayoutGuide : public LayoutItem {
public:
  LayoutGuide() = default;
  ~LayoutGuide() override;

  // The view (item) that owns the guide; nullptr while it has none.
  LayoutItem* owningView() const { return layoutParent(); }
  const QString& identifier() const { return identifier_; }
  void setIdentifier(const QString& identifier) { identifier_ = identifier; }

  void forEachLayoutChild(const std::function<void(LayoutItem*)>& visit) const override {
    (void)visit;
  }
  QString layoutDescription() const override;

  // For the owning view's addLayoutGuide / removeLayoutGuide.
  void setOwningView(LayoutItem* owner) { setLayoutParent(owner); }

private:
  QString identifier_;
};

} // namespace ui
