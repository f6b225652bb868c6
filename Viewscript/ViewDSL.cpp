#include "Viewscript/ViewDSL.h"

#include "ui/containers/SplitView.h"
#include "ui/containers/StackView.h"
#include "ui/containers/TabView.h"

namespace zentact {

void put(ui::View& parent, std::shared_ptr<ui::View> child) {
  if (auto* custom = dynamic_cast<ViewDSL*>(&parent)) {
    custom->put(std::move(child));
    return;
  }
  if (auto* tabs = dynamic_cast<ui::TabView*>(&parent)) {
    auto item = std::make_shared<ui::TabViewItem>();
    if (child) item->setView(child);
    item->setLabel(QStringLiteral("Tab %1").arg(tabs->numberOfTabViewItems() + 1));
    tabs->addTabViewItem(item);
    return;
  }
  if (!child) return;
  if (auto* stack = dynamic_cast<ui::StackView*>(&parent))
    stack->addArrangedSubview(std::move(child));
  else if (auto* split = dynamic_cast<ui::SplitView*>(&parent))
    split->addArrangedSubview(std::move(child));
  else
    parent.addSubview(std::move(child));
}

} // namespace zentact
