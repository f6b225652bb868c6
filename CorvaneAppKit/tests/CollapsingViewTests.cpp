#include "CorvaneAppKit/Base/CollapsingView.h"

#include "basis/notify/NotificationCenter.h"
#include "ui/application/Application.h"
#include "ui/layout/ConstraintBuilder.h"
#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

class CollapsingViews : public ::testing::Test {
protected:
  // A collapsing view in a window, its content 120 points tall.
  std::shared_ptr<CollapsingView> makeView() {
    auto view = std::make_shared<CollapsingView>(QRectF());
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    window.contentView()->addSubview(view);
    ui::ConstraintBuilder::pin(view.get(), ui::LayoutAttribute::top);
    ui::ConstraintBuilder::pin(view.get(), ui::LayoutAttribute::leading);
    ui::ConstraintBuilder::size(view.get(), ui::LayoutAttribute::width, 200);
    auto content = std::make_shared<ui::View>();
    view->addToContentView(content);
    ui::ConstraintBuilder::pinEdges(content.get(), &view->contentView());
    ui::ConstraintBuilder::size(content.get(), ui::LayoutAttribute::height, 120);
    return view;
  }
  double height(ui::View& view) {
    window.contentView()->layoutSubtreeIfNeeded();
    return view.frame().height();
  }
  ui::testing::Scene scene;
  ui::Window window{QRectF(100, 100, 400, 400), ui::Window::kTitled};
};

TEST_F(CollapsingViews, HideAndShow) {
  auto view = makeView();
  EXPECT_EQ(height(*view), 120);
  view->hide(false);
  EXPECT_TRUE(view->isCollapsed());
  EXPECT_EQ(height(*view), 0);
  EXPECT_EQ(view->alphaValue(), 0);
  EXPECT_EQ(view->calculateFittingSize().height(), 120);
  EXPECT_TRUE(view->isCollapsed());
  view->show(false);
  EXPECT_FALSE(view->isCollapsed());
  EXPECT_FALSE(view->contentView().isHidden());
  EXPECT_EQ(view->alphaValue(), 1);
  EXPECT_EQ(height(*view), 120);
}

TEST_F(CollapsingViews, NothingBeforeConstructionAndTheWindowNotification) {
  CollapsingView loose;
  loose.hide(false);
  EXPECT_FALSE(loose.isCollapsed());

  auto view = std::make_shared<CollapsingView>();
  std::vector<basis::Value> infos;
  auto token = basis::NotificationCenter::defaultCenter().addObserver(
      QLatin1String(CollapsingView::kWillMoveToWindowNotification), view.get(),
      [&](const basis::Notification& n) { infos.push_back(n.userInfo); });
  window.contentView()->addSubview(view);
  view->removeFromSuperview();
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_EQ(infos[0][QStringLiteral("window")].toInt64(),
            std::int64_t(reinterpret_cast<std::uintptr_t>(&window)));
  EXPECT_TRUE(infos[1].isNull());
}

TEST_F(CollapsingViews, HorizontalViewAlwaysClips) {
  HorizontallyCollapsingView view;
  view.setClipsToBounds(false);
  EXPECT_TRUE(view.clipsToBounds());
}

class Item : public CollapsingItemVC {
public:
  bool allowsVisibilityChange() const override { return allows; }
  bool animatesVisibilityChange() const override { return animates; }
  void willCollapse(bool animated) override { collapses.push_back(animated); }
  void willExpand(bool) override {}
  bool allows = true, animates = false;
  std::vector<bool> collapses;
};

TEST_F(CollapsingViews, HostsAskTheItemFirst) {
  Item item;
  auto view = makeView();
  item.setView(view);
  CollapsingItemsHostVC host;
  item.allows = false;
  host.toggleVisibility(item, true);
  EXPECT_FALSE(item.isCollapsed());
  item.allows = true;
  host.toggleVisibility(item, true);
  EXPECT_TRUE(item.isCollapsed());
  EXPECT_EQ(item.collapses, std::vector<bool>{false}); // the item does not animate
  host.toggleVisibility(item, false);
  EXPECT_FALSE(item.isCollapsed());
}

} // namespace
