#include "CorvaneAppKit/Buttons/CQButtonGroup.h"

#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

using namespace zentact;
using GroupStyle = CQButtonGroup::GroupStyle;

namespace {

// A segment of a fixed natural width.
class Segment : public CQImageButton {
public:
  explicit Segment(double width) : width_(width) {}
  QSizeF intrinsicContentSize() const override { return {width_, 20}; }

private:
  double width_;
};

class ButtonGroup : public ::testing::Test {
protected:
  ButtonGroup() {
    window.contentView()->addSubview(group);
    window.makeKeyAndOrderFront();
    group->setSegmentButtons({segments[0], segments[1], segments[2]});
  }
  ui::testing::Scene scene;
  ui::Window window{QRectF(100, 100, 400, 200), ui::Window::kTitled};
  std::shared_ptr<CQButtonGroup> group = std::make_shared<CQButtonGroup>(QRectF(10, 10, 150, 28));
  std::vector<std::shared_ptr<CQImageButton>> segments = {
      std::make_shared<Segment>(40), std::make_shared<Segment>(50), std::make_shared<Segment>(60)};
};

TEST_F(ButtonGroup, CollapsesWhenTheRowDoesNotFit) {
  EXPECT_EQ(group->intrinsicContentSize().width(), 150);
  EXPECT_EQ(group->segmentStyle(), GroupStyle::horizontal);
  EXPECT_EQ(segments[0]->superview(), group.get());
  group->setFrameSize(QSizeF(149, 28));
  EXPECT_EQ(group->segmentStyle(), GroupStyle::collapsedAsOne);
  EXPECT_TRUE(segments[1]->isHidden());
  EXPECT_FALSE(group->collapsedSegmentContainer().isHidden());
  group->setFrameSize(QSizeF(0, 28));
  EXPECT_EQ(group->segmentStyle(), GroupStyle::horizontal);

  group->setAlwaysShowAsCollapsed(true);
  EXPECT_EQ(group->segmentStyle(), GroupStyle::collapsedAsOne);
  EXPECT_FALSE(group->supportsAutomaticCollapse());
  group->setAlwaysShowAsCollapsed(false);
  EXPECT_EQ(group->segmentStyle(), GroupStyle::collapsedAsOne);
  EXPECT_DOUBLE_EQ(group->selectedBGLayer().opacity(), 0);

  // A new list takes the old buttons out.
  auto other = std::make_shared<Segment>(30);
  group->setSegmentButtons({other});
  EXPECT_EQ(segments[0]->superview(), nullptr);
  EXPECT_EQ(other->superview(), group.get());
}

TEST_F(ButtonGroup, SelectsWithConsentAndFromClicks) {
  std::vector<long> asked;
  bool consent = true;
  group->selectedSegmentCallback = [&](CQButtonGroup&, CQImageButton&, long index, bool) {
    asked.push_back(index);
    return consent;
  };
  group->setSelectedItem(5, false);
  EXPECT_EQ(group->selectedIndex(), 5);
  EXPECT_TRUE(asked.empty());
  EXPECT_DOUBLE_EQ(group->selectedBGLayer().opacity(), 1);
  EXPECT_EQ(group->selectedBGLayer().frame(), QRectF());

  segments[1]->accessibilityPerformPress();
  EXPECT_EQ(asked, std::vector<long>{1});
  EXPECT_EQ(group->selectedIndex(), 1);
  EXPECT_TRUE(group->isSegmentSelected(*segments[1]));
  consent = false;
  group->setSelectedItem(2, false);
  EXPECT_EQ(group->selectedIndex(), 1);

  group->setProgrammaticSelection(-1, false);
  EXPECT_DOUBLE_EQ(group->selectedBGLayer().opacity(), 0);
  EXPECT_FALSE(group->isSegmentSelected(*segments[1]));
}

TEST_F(ButtonGroup, CornerRadiiAndFocusAfterRestyling) {
  segments[0]->setStyle(CQTrackingView::Style::pillButton);
  group->setSegmentButtons({segments[0], segments[1]});
  EXPECT_DOUBLE_EQ(group->selectedBGLayer().cornerRadius(), 13);
  EXPECT_DOUBLE_EQ(segments[1]->mouseOverBackgroundCornerRadius(), 0.3 * 28);
  EXPECT_DOUBLE_EQ(group->mouseOverBackgroundCornerRadius(), 0.35 * 28);

  group->setSegmentBackgroundExpandedColor(ui::Color(QColor(Qt::red)));
  EXPECT_FALSE(group->canBecomeFirstResponder());
  for (const auto& segment : group->segmentButtons())
    EXPECT_FALSE(segment->canBecomeFirstResponder());
  EXPECT_EQ(group->accessibilityRole(), QLatin1String(ui::kAccessibilityGroupRole));
  EXPECT_EQ(group->accessibilityChildren().size(), 2u);
}

} // namespace
