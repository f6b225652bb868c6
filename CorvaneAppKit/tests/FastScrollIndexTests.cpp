#include "CorvaneAppKit/FastScroll/CQFastScrollIndexView.h"
#include "CorvaneAppKit/FastScroll/CQFastScrollSectioning.h"
#include "CorvaneAppKit/Tooltips/CQTooltipManager.h"

#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zentact;

namespace {

using Size = CQFastScrollIndexControlSize;

CQFastScrollIndexItemRef item(const QString& letter, bool enabled = true) {
  auto i =
      std::make_shared<CQFastScrollIndexItem>(QStringLiteral("section_") + letter, letter, letter);
  i->isEnabled = enabled;
  return i;
}

TEST(FastScrollIndexModel, SizeTableAndOverrides) {
  ui::testing::Scene scene;
  CQFastScrollIndexViewModel model;
  EXPECT_EQ(model.contentInsets, (ui::EdgeInsets{8, 2, 8, 2}));
  EXPECT_DOUBLE_EQ(model.textFont.pointSizeF(), 10);
  EXPECT_DOUBLE_EQ(model.preferredWidth(), 22);
  struct Row {
    Size size;
    ui::EdgeInsets insets;
    double font, minSlot, itemHeight, spacing, radius, reveal, width;
  } rows[] = {
      {Size::regular, {10, 2, 10, 2}, 12, 15, 14, 3, 9, 24, 28},
      {Size::large, {12, 3, 12, 3}, 14, 18, 17, 3, 11, 30, 34},
  };
  for (const Row& row : rows) {
    model.setControlSize(row.size);
    EXPECT_EQ(model.contentInsets, row.insets);
    EXPECT_DOUBLE_EQ(model.textFont.pointSizeF(), row.font);
    EXPECT_DOUBLE_EQ(model.minimumSlotHeight, row.minSlot);
    EXPECT_DOUBLE_EQ(model.visualItemHeight, row.itemHeight);
    EXPECT_DOUBLE_EQ(model.visualItemSpacing, row.spacing);
    EXPECT_DOUBLE_EQ(model.activeSlotCornerRadius, row.radius);
    EXPECT_DOUBLE_EQ(model.interactionRevealHeight, row.reveal);
    EXPECT_DOUBLE_EQ(model.preferredWidth(), row.width);
  }
  model.setHorizontalContentInsetOverride(0);
  model.setControlSize(Size::large);
  EXPECT_EQ(model.contentInsets, (ui::EdgeInsets{12, 0, 12, 0}));

  model.setItemHorizontalInsetOverride(2);
  EXPECT_DOUBLE_EQ(model.itemHorizontalInset, 2);
  EXPECT_EQ(model.itemContentInsets, (ui::EdgeInsets{0, 8, 0, 8}));
  EXPECT_DOUBLE_EQ(model.sizeMetrics(Size::large).itemContentInsets.left, 2);

  // A user's value stands until the control size is assigned again, not an equal override.
  model.visualItemHeight = 20;
  model.setItemHorizontalInsetOverride(2);
  EXPECT_DOUBLE_EQ(model.visualItemHeight, 20);
  model.setControlSize(Size::large);
  EXPECT_DOUBLE_EQ(model.visualItemHeight, 17);
}

TEST(FastScrollIndexModel, HeatBarsPresetAndClamping) {
  ui::testing::Scene scene;
  CQFastScrollIndexViewModel model;
  model.applyHeatBarsPreset();
  EXPECT_EQ(model.style, CQFastScrollIndexStyle::heatBars);
  EXPECT_EQ(model.contentInsets, (ui::EdgeInsets{8, 0, 8, 0}));
  EXPECT_DOUBLE_EQ(model.itemHorizontalInset, 2);
  EXPECT_DOUBLE_EQ(model.visualItemHeight, 13);
  EXPECT_DOUBLE_EQ(model.visualItemSpacing, 0);
  EXPECT_DOUBLE_EQ(model.minimumSlotHeight, 13);
  EXPECT_DOUBLE_EQ(model.preferredWidth(), 22);
  model.setControlSize(Size::regular);
  EXPECT_DOUBLE_EQ(model.visualItemHeight, 14);
  EXPECT_EQ(model.contentInsets, (ui::EdgeInsets{10, 0, 10, 0}));

  model.setHeatBarThickness(1);
  EXPECT_DOUBLE_EQ(model.heatBarThickness(), 2);
  model.setHeatBarThickness(20);
  EXPECT_DOUBLE_EQ(model.heatBarThickness(), 11);
  model.setHeatBarThickness(NAN);
  EXPECT_DOUBLE_EQ(model.heatBarThickness(), 3);
  model.setHeatBarSaturationCount(1);
  EXPECT_EQ(model.heatBarSaturationCount(), 2);
  model.setHeatBarMinimumOpacity(-0.5);
  EXPECT_DOUBLE_EQ(model.heatBarMinimumOpacity(), 0);
  model.setHeatBarMaximumOpacity(1.5);
  EXPECT_DOUBLE_EQ(model.heatBarMaximumOpacity(), 1);

  CQFastScrollIndexItem i(QStringLiteral("s"), QStringLiteral("S"), std::nullopt);
  i.setItemCount(-5);
  EXPECT_EQ(i.itemCount(), 0);
  i.setAdditionalBottomSpacing(INFINITY);
  EXPECT_DOUBLE_EQ(i.additionalBottomSpacing(), 0);
  i.setAdditionalBottomSpacing(-4);
  EXPECT_DOUBLE_EQ(i.additionalBottomSpacing(), -4);
  EXPECT_FALSE(controlSizeFromRaw(3));
  EXPECT_FALSE(indexStyleFromRaw(2));
  EXPECT_EQ(CQFastScrollIndexViewModel::heatBarCurrentColor().resolved(ui::Appearance::dark()),
            QColor(245, 245, 247));
  EXPECT_EQ(CQFastScrollIndexViewModel::heatBarCurrentColor().resolved(ui::Appearance::light()),
            QColor(29, 29, 31));
}

class FastScrollIndex : public ::testing::Test {
protected:
  FastScrollIndex() {
    window.contentView()->addSubview(view);
    window.makeKeyAndOrderFront();
    view->onSelectionChanged = [this](CQFastScrollIndexView&, const CQFastScrollIndexItem& item,
                                      int index, bool tracking) {
      reports.push_back({item.sectionIdentifier(), index, tracking});
    };
    scene.drain();
  }
  ~FastScrollIndex() override { CQTooltipManager::shared().tearDownTooltipHost(); }

  void setItems(std::vector<CQFastScrollIndexItemRef> items) {
    view->viewModel()->items = std::move(items);
    view->reloadData();
  }
  // A pointer event at a height of the bar (its own, flipped coordinates).
  ui::Event at(double y, ui::Event::Type type = ui::Event::Type::leftMouseDown) {
    ui::Event event;
    event.type = type;
    event.window = &window;
    event.locationInWindow = view->convertPointTo(QPointF(10, y), nullptr);
    return event;
  }
  double centerOf(int index) const {
    return view->slotLayouts()[std::size_t(index)].contentRect.center().y();
  }

  struct Report {
    QString identifier;
    int index;
    bool tracking;
    bool operator==(const Report&) const = default;
  };
  ui::testing::Scene scene;
  ui::Window window{QRectF(100, 100, 200, 400), ui::Window::kTitled};
  std::shared_ptr<CQFastScrollIndexView> view =
      std::make_shared<CQFastScrollIndexView>(QRectF(170, 20, 22, 300));
  std::vector<Report> reports;
};

TEST_F(FastScrollIndex, SlotsTileTheBarAndWeighExtraSpacing) {
  setItems({item("A"), item("B"), item("C")});
  ASSERT_EQ(view->slotLayouts().size(), 3u);
  const QRectF a = view->adjustedRectFor(view->layoutSizeMetrics().contentInsets);
  EXPECT_DOUBLE_EQ(view->slotLayouts()[0].slotRect.top(), a.top());
  EXPECT_DOUBLE_EQ(view->slotLayouts()[2].slotRect.bottom(), a.bottom());
  EXPECT_DOUBLE_EQ(view->slotLayouts()[0].slotRect.bottom(), view->slotLayouts()[1].slotRect.top());

  auto spaced = item("D");
  spaced->setAdditionalBottomSpacing(24);
  setItems({spaced, item("E")});
  EXPECT_NEAR(view->slotLayouts()[0].slotRect.height(),
              3 * view->slotLayouts()[1].slotRect.height(), 1e-9);
  view->applyHeatBarsStyle();
  EXPECT_NEAR(view->slotLayouts()[0].slotRect.height(), view->slotLayouts()[1].slotRect.height(),
              1e-9);
  EXPECT_DOUBLE_EQ(view->preferredWidth(), 20);

  // A tall bar centres the column at the natural item height and spacing.
  setItems({item("A"), item("B")});
  view->viewModel()->style = CQFastScrollIndexStyle::standard;
  view->viewModel()->setControlSize(Size::small);
  view->reloadData();
  EXPECT_DOUBLE_EQ(view->layoutVisualScale(), 1);
  EXPECT_DOUBLE_EQ(view->slotLayouts()[0].contentRect.height(), 11);
  EXPECT_NEAR(
      view->slotLayouts()[1].contentRect.top() - view->slotLayouts()[0].contentRect.bottom(), 2,
      1e-9);

  setItems({});
  EXPECT_TRUE(view->slotLayouts().empty());
  EXPECT_FALSE(view->cachedVisualLaneRect());
  EXPECT_DOUBLE_EQ(view->intrinsicContentSize().height(), 12 + 16);
}

TEST_F(FastScrollIndex, AutomaticSizingStepsDownAndShrinksSmallItems) {
  std::vector<CQFastScrollIndexItemRef> items;
  for (char c = 'A'; c <= 'Z'; ++c) items.push_back(item(QString(QChar(c))));
  view->viewModel()->setControlSize(Size::large);
  view->setAutomaticallyAdjustsControlSizeForAvailableHeight(true);
  view->setFrameSize(QSizeF(22, 470)); // room for regular (459), not for large (541)
  setItems(items);
  EXPECT_EQ(view->layoutControlSize(), Size::regular);
  view->setFrameSize(QSizeF(22, 150));
  view->reloadData();
  EXPECT_EQ(view->layoutControlSize(), Size::small);
  EXPECT_DOUBLE_EQ(view->layoutVisualScale(), CQFastScrollIndexView::kMinimumMiniVisualScale);
}

TEST_F(FastScrollIndex, RenderableContentFallsBackToTheTitle) {
  auto spaces = std::make_shared<CQFastScrollIndexItem>(
      QStringLiteral("e"), QStringLiteral("émile"), QStringLiteral("  "));
  auto empty =
      std::make_shared<CQFastScrollIndexItem>(QStringLiteral("x"), QString(), std::nullopt);
  auto symbol = item("S");
  symbol->symbolName = QStringLiteral("star");
  setItems({spaces, empty, symbol});
  EXPECT_EQ(view->slotLayouts()[0].renderableContent.text, QStringLiteral("É"));
  EXPECT_EQ(view->slotLayouts()[1].renderableContent.text, QStringLiteral("#"));
  EXPECT_EQ(view->slotLayouts()[2].renderableContent.kind,
            CQFastScrollIndexView::RenderableContent::Kind::symbol);
}

TEST_F(FastScrollIndex, NearestEnabledItemSkipsDisabledAndPrefersTheUpperOnATie) {
  setItems({item("A"), item("B", false), item("C"), item("D")});
  EXPECT_EQ(view->enabledSlotIndexes(), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(view->nearestEnabledSlotIndex(-100), 0);
  EXPECT_EQ(view->nearestEnabledSlotIndex(1000), 3);
  EXPECT_EQ(view->nearestEnabledSlotIndex(centerOf(1)), 0); // halfway: the upper one
  EXPECT_EQ(view->nearestEnabledSlotIndex(centerOf(1) + 1), 2);
  EXPECT_EQ(view->nearestEnabledSlotIndex(NAN), std::nullopt);
}

TEST_F(FastScrollIndex, PressDragAndReleaseReportEachChangeOnce) {
  setItems({item("A"), item("B"), item("C")});
  view->mouseDown(at(centerOf(0)));
  view->mouseUp(at(centerOf(0), ui::Event::Type::leftMouseUp));
  EXPECT_EQ(reports, (std::vector<Report>{{QStringLiteral("section_A"), 0, true}}));
  EXPECT_EQ(view->hapticPerformer().ticks(), 1);
  EXPECT_FALSE(view->selectedIndex()); // not kept

  reports.clear();
  view->mouseDown(at(centerOf(0)));
  view->mouseDragged(at(centerOf(1), ui::Event::Type::leftMouseDragged));
  view->mouseDragged(at(centerOf(1) + 1, ui::Event::Type::leftMouseDragged));
  view->mouseUp(at(centerOf(2), ui::Event::Type::leftMouseUp));
  EXPECT_EQ(reports, (std::vector<Report>{{QStringLiteral("section_A"), 0, true},
                                          {QStringLiteral("section_B"), 1, true},
                                          {QStringLiteral("section_C"), 2, false}}));
  EXPECT_EQ(view->hapticPerformer().ticks(), 3); // the release gives none

  // A kept selection pressed again is reported again.
  view->setKeepsSelectionAfterInteraction(true);
  reports.clear();
  view->mouseDown(at(centerOf(2)));
  view->mouseUp(at(centerOf(2), ui::Event::Type::leftMouseUp));
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(view->selectedIndex(), 2);
}

TEST_F(FastScrollIndex, NothingToPressWithoutEnabledItems) {
  setItems({});
  view->mouseDown(at(10));
  EXPECT_FALSE(view->isTrackingSelection());
  setItems({item("A", false), item("B", false)});
  view->mouseDown(at(centerOf(0)));
  view->mouseUp(at(centerOf(0), ui::Event::Type::leftMouseUp));
  EXPECT_TRUE(reports.empty());
}

TEST_F(FastScrollIndex, SelectingAndCurrentSectionsByIdentifier) {
  auto first = item("A", false);
  auto second = item("A");
  setItems({item("Z"), first, second});
  EXPECT_TRUE(view->selectSectionIdentifier(QStringLiteral("section_A"), false, true));
  EXPECT_EQ(view->selectedIndex(), 2);
  EXPECT_TRUE(view->selectSectionIdentifier(QStringLiteral("section_A"), false, true));
  EXPECT_EQ(reports.size(), 2u);
  EXPECT_FALSE(view->selectSectionIdentifier(QStringLiteral("section_Q"), false, true));
  EXPECT_FALSE(view->isItemVisuallyActiveAt(2)); // not kept, not tracking

  second->isEnabled = false;
  view->reloadData();
  EXPECT_FALSE(view->selectedIndex());
  EXPECT_EQ(reports.size(), 2u);

  view->setCurrentSectionIdentifier(QStringLiteral("section_A"));
  EXPECT_EQ(view->currentIndex(), 1); // enabled or not
  view->setCurrentSectionIndex(7);
  EXPECT_FALSE(view->currentIndex());
  view->setCurrentSectionIndex(0);
  EXPECT_EQ(view->previousCurrentIndex(), std::nullopt);
  EXPECT_DOUBLE_EQ(view->currentIndexTransitionProgress(), 0);
  view->setSelectionTooltipHoverDelay(-1);
  EXPECT_DOUBLE_EQ(view->selectionTooltipHoverDelay(), 0);
}

TEST_F(FastScrollIndex, AnimationsCountTheirFrames) {
  setItems({item("A"), item("B")});
  const auto framesUntil = [this](const std::function<bool()>& done) {
    int frames = 0;
    while (!done() && frames < 100) {
      scene.advance(1.0 / 60 + 1e-6);
      ++frames;
    }
    return frames;
  };
  view->beginRevealFadeOut();
  view->beginRevealFadeOut(); // restarts: one fade
  scene.advance(1.0 / 60 + 1e-6);
  EXPECT_LT(view->revealFadeOpacity(), 1);
  EXPECT_EQ(1 + framesUntil([&] { return view->revealFadeOpacity() == 1; }), 14);
  view->beginItemRangeBackgroundFadeIn();
  EXPECT_EQ(framesUntil([&] { return view->itemRangeBackgroundOpacity() >= 1; }), 9);
  view->beginItemRangeBackgroundFadeIn(); // already at 1: nothing runs
  view->beginItemRangeBackgroundFadeOut();
  EXPECT_EQ(framesUntil([&] { return view->itemRangeBackgroundOpacity() <= 0; }), 13);
  view->setCurrentSectionIndex(1);
  EXPECT_EQ(framesUntil([&] { return view->currentIndexTransitionProgress() >= 1; }), 10);
  view->selectSectionIdentifier(QStringLiteral("section_A"), false, false);
  EXPECT_EQ(framesUntil([&] { return view->selectedIndexTransitionProgress() >= 1; }), 8);

  // Stopping leaves the value where it was; queued frames do nothing.
  view->beginItemRangeBackgroundFadeIn();
  scene.advance(2.0 / 60 + 1e-6);
  const double reached = view->itemRangeBackgroundOpacity();
  view->invalidateAnimationTimers();
  scene.advance(1);
  EXPECT_DOUBLE_EQ(view->itemRangeBackgroundOpacity(), reached);
}

TEST_F(FastScrollIndex, ResigningKeyEndsTrackingWithoutAReport) {
  setItems({item("A"), item("B")});
  view->mouseDown(at(centerOf(0)));
  ASSERT_TRUE(view->isTrackingSelection());
  reports.clear();
  ui::Window other(QRectF(400, 100, 100, 100), ui::Window::kTitled);
  other.makeKeyAndOrderFront();
  scene.drain();
  EXPECT_FALSE(view->isTrackingSelection());
  EXPECT_FALSE(view->interactionRevealCenterY());
  EXPECT_FALSE(view->selectedIndex());
  EXPECT_TRUE(reports.empty());
}

TEST_F(FastScrollIndex, HoverTooltipWaitsForTheDelayAndNamesTheItem) {
  auto titled = item("B");
  titled->tooltipText = QStringLiteral("  Bravo  ");
  setItems({item("A"), titled});
  view->setSelectionTooltipHoverDelay(0.5);
  view->mouseMoved(at(centerOf(1), ui::Event::Type::mouseMoved));
  EXPECT_TRUE(view->hasPendingHoverSelectionTooltip());
  view->mouseMoved(at(centerOf(1) + 1, ui::Event::Type::mouseMoved)); // same item: keeps waiting
  scene.advance(0.6);
  EXPECT_TRUE(view->isShowingHoverSelectionTooltip());
  ASSERT_TRUE(view->dragSelectionTooltipMessage());
  EXPECT_TRUE(view->dragSelectionTooltipMessage()->startsWith(QStringLiteral("label:Bravo|")));

  view->mouseExited(at(centerOf(1), ui::Event::Type::mouseExited));
  EXPECT_FALSE(view->isShowingHoverSelectionTooltip());
  view->setSelectionTooltipHoverDelay(0);
  view->mouseMoved(at(centerOf(0), ui::Event::Type::mouseMoved));
  EXPECT_TRUE(view->isShowingHoverSelectionTooltip()); // no delay, no timer
  EXPECT_TRUE(view->dragSelectionTooltipMessage()->startsWith(QStringLiteral("text:A|")));
}

TEST_F(FastScrollIndex, DragTooltipPlacementAndOffsets) {
  setItems({item("A"), item("B")});
  view->mouseDown(at(centerOf(0)));
  ASSERT_TRUE(view->isShowingDragSelectionTooltip());
  const QString message = *view->dragSelectionTooltipMessage();
  // The bar sits at the window's right edge: the tooltip flips to the pointer's left.
  const QSizeF size = *view->dragSelectionTooltipEstimatedSize();
  EXPECT_TRUE(message.contains(QStringLiteral("|placement:left|")));
  EXPECT_TRUE(message.contains(QStringLiteral("|offset:") +
                               QString::number(-(std::max(size.width(), 26.0) + 16), 'g', 17) +
                               QStringLiteral(",-19")));
  view->mouseUp(at(centerOf(0), ui::Event::Type::leftMouseUp));
  EXPECT_FALSE(view->isShowingDragSelectionTooltip());
}

TEST_F(FastScrollIndex, ScreenshotsOfLettersHeatBarsAndTheReveal) {
  std::vector<CQFastScrollIndexItemRef> items;
  for (char c = 'A'; c <= 'Z'; ++c) {
    auto i = item(QString(QChar(c)), c != 'Q');
    i->setItemCount((c * 7) % 12);
    items.push_back(i);
  }
  // As the lists configure it.
  view->viewModel()->itemContentInsets = {};
  setItems(items);
  view->setCurrentSectionIndex(3);
  scene.advance(0.5);
  scene.saveScreenshot(window, QStringLiteral("fastscroll_letters"));
  view->mouseDown(at(centerOf(10)));
  scene.saveScreenshot(window, QStringLiteral("fastscroll_reveal"));
  view->mouseUp(at(centerOf(10), ui::Event::Type::leftMouseUp));
  view->applyHeatBarsStyle();
  scene.advance(0.5);
  scene.saveScreenshot(window, QStringLiteral("fastscroll_heatbars"));
  EXPECT_TRUE(view->hasCachedContentLayer());
}

TEST(FastScrollSectioning, HeadersFromSortKeys) {
  const basis::Locale en(QStringLiteral("en_US"));
  const basis::Locale sv(QStringLiteral("sv_SE"));
  const basis::Locale tr(QStringLiteral("tr_TR"));
  struct Row {
    std::optional<QString> key;
    const basis::Locale& locale;
    QString header;
  } rows[] = {
      {QStringLiteral("  anna"), en, QStringLiteral("A")},
      {std::nullopt, en, QStringLiteral("#")},
      {QString(), en, QStringLiteral("#")},
      {QStringLiteral("   "), en, QStringLiteral("#")},
      {QStringLiteral("9 lives"), en, QStringLiteral("#")},
      {QStringLiteral("(x)"), en, QStringLiteral("#")},
      {QStringLiteral("😀 smile"), en, QStringLiteral("#")},
      {QStringLiteral("Émile"), en, QStringLiteral("E")},
      {QStringLiteral("Émile"), sv, QStringLiteral("É")},
      {QStringLiteral("Örjan"), en, QStringLiteral("O")},
      {QStringLiteral("Örjan"), sv, QStringLiteral("Ö")},
      {QStringLiteral("жанна"), en, QStringLiteral("Ж")},
      {QStringLiteral("中村"), en, QStringLiteral("中")},
      {QStringLiteral("ßtraße"), en, QStringLiteral("SS")},
      {QStringLiteral("ilker"), tr, QStringLiteral("İ")},
      {QStringLiteral("\u0301a"), en, QStringLiteral("#")},
  };
  for (const Row& row : rows)
    EXPECT_EQ(CQFastScrollSectioning::sectionHeader(row.key, row.locale), row.header)
        << row.key.value_or(QStringLiteral("<none>")).toStdString();
  EXPECT_EQ(CQFastScrollSectioning::sectionIdentifier(QStringLiteral("#")),
            QStringLiteral("section_#"));
}

} // namespace
