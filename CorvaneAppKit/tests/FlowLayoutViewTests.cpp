#include "CorvaneAppKit/Collections/CQFlowLayoutView.h"
#include "CorvaneAppKit/TextFields/CQTextField.h"

#include "Fundex/CALayer/Layer.h"
#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using zentact::CQFlowLayoutView;
using HAlign = CQFlowLayoutView::HorizontalAlignment;
using VAlign = CQFlowLayoutView::VerticalAlignment;
using Policy = CQFlowLayoutView::OversizedItemPolicy;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A view with a fixed natural size.
class Box : public ui::View {
public:
  explicit Box(QSizeF size) : size_(size) {}
  QSizeF intrinsicContentSize() const override { return size_; }
  void setSize(QSizeF size) {
    size_ = size;
    invalidateIntrinsicContentSize();
  }

private:
  QSizeF size_;
};

std::shared_ptr<Box> box(double w, double h) {
  return std::make_shared<Box>(QSizeF(w, h));
}

// Collects the debug lines of a flow view.
struct Lines {
  std::vector<QString> all;
  void attach(CQFlowLayoutView& flow) {
    flow.setEnableLayoutDebugLogging(true);
    flow.setLogwell(zentact::Logwell(
        [this](const QString& line, zentact::Logwell::LogType) { all.push_back(line); }));
  }
  int count(const QString& start) const {
    int n = 0;
    for (const QString& line : all)
      if (line.contains(start)) ++n;
    return n;
  }
};

QRectF frameOf(const CQFlowLayoutView::LayoutResult& r, const std::shared_ptr<ui::View>& v) {
  auto found = r.frames.find(v.get());
  return found == r.frames.end() ? QRectF() : found->second;
}

TEST(CQFlowLayoutView, StartsWithItsDefaults) {
  CQFlowLayoutView flow;
  EXPECT_EQ(flow.itemSpacing(), 0);
  EXPECT_EQ(flow.lineSpacing(), 0);
  EXPECT_EQ(flow.contentInsets(), ui::EdgeInsets());
  EXPECT_EQ(flow.horizontalAlignment(), HAlign::leading);
  EXPECT_EQ(flow.verticalAlignment(), VAlign::center);
  EXPECT_TRUE(flow.detachesHiddenViews());
  EXPECT_FALSE(flow.stretchesSingleVisibleArrangedSubviewToAvailableWidth());
  EXPECT_EQ(flow.oversizedItemPolicy(), Policy::overflow);
  EXPECT_EQ(flow.preferredMaxLayoutWidth(), 0);
  EXPECT_FALSE(flow.clipsContentToBounds());
  EXPECT_FALSE(flow.enableLayoutDebugLogging());
  EXPECT_TRUE(flow.arrangedSubviews().empty());
  EXPECT_EQ(flow.layoutGeneration(), 0u);
  EXPECT_TRUE(flow.isFlipped());
  EXPECT_EQ(flow.contentHuggingPriority(ui::LayoutOrientation::vertical), 750);
  EXPECT_EQ(flow.contentCompressionResistancePriority(ui::LayoutOrientation::vertical), 1000);
  EXPECT_EQ(flow.contentHuggingPriority(ui::LayoutOrientation::horizontal), 250);
  EXPECT_EQ(flow.intrinsicContentSize().width(), ui::View::kNoIntrinsicMetric);
}

TEST(CQFlowLayoutView, InvalidatesOnlyOnRealChanges) {
  struct Case {
    const char* what;
    std::function<void(CQFlowLayoutView&)> change;
    bool invalidates;
  };
  const Case cases[] = {
      {"same spacing", [](auto& f) { f.setItemSpacing(0); }, false},
      {"new spacing", [](auto& f) { f.setItemSpacing(4); }, true},
      {"NaN spacing", [](auto& f) { f.setItemSpacing(kNaN); }, true},
      {"equal insets",
       [](auto& f) {
         f.setContentInsets({0, 0, 0, 0});
       },
       false},
      {"one inset",
       [](auto& f) {
         f.setContentInsets({0, 0, 1, 0});
       },
       true},
      {"same alignment", [](auto& f) { f.setVerticalAlignment(VAlign::center); }, false},
      {"raw alignment", [](auto& f) { f.setHorizontalAlignmentRawValue(2); }, true},
      {"raw out of range", [](auto& f) { f.setHorizontalAlignmentRawValue(7); }, false},
      {"raw policy out of range", [](auto& f) { f.setOversizedItemPolicyRawValue(2); }, false},
      {"clipping", [](auto& f) { f.setClipsContentToBounds(true); }, false},
      {"debug switch", [](auto& f) { f.setEnableLayoutDebugLogging(true); }, false},
      {"detaching", [](auto& f) { f.setDetachesHiddenViews(false); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CQFlowLayoutView flow;
    c.change(flow);
    EXPECT_EQ(flow.layoutGeneration(), c.invalidates ? 1u : 0u);
  }
  CQFlowLayoutView flow;
  flow.setItemSpacing(kNaN);
  flow.setItemSpacing(kNaN);
  EXPECT_EQ(flow.layoutGeneration(), 2u) << "a NaN is a change every time";
  flow.setHorizontalAlignmentRawValue(9);
  EXPECT_EQ(flow.horizontalAlignment(), HAlign::leading)
      << "an unknown raw value keeps the previous one";
  flow.setClipsContentToBounds(true);
  ASSERT_NE(flow.layer(), nullptr);
  EXPECT_TRUE(flow.layer()->masksToBounds());
  flow.setClipsContentToBounds(false);
  EXPECT_FALSE(flow.layer()->masksToBounds());
  CQFlowLayoutView noLayer;
  noLayer.updateClippingBehavior();
  EXPECT_EQ(noLayer.layer(), nullptr);
}

TEST(CQFlowLayoutView, ArrangedSubviewOperationsKeepListSubviewsAndObservation) {
  auto flow = std::make_shared<CQFlowLayoutView>(QRectF(0, 0, 200, 50));
  auto a = box(10, 10), b = box(10, 10), c = box(10, 10), d = box(10, 10);
  for (auto& v : {a, b, c}) flow->addArrangedSubview(v);
  flow->insertArrangedSubview(d, 99);
  using List = std::vector<std::shared_ptr<ui::View>>;
  EXPECT_EQ(flow->arrangedSubviews(), (List{a, b, c, d}));

  flow->insertArrangedSubview(a, 3);
  EXPECT_EQ(flow->arrangedSubviews(), (List{b, c, a, d}));
  flow->updateArrangedSubviews({a, b, c, d});
  flow->insertArrangedSubview(d, 0);
  EXPECT_EQ(flow->arrangedSubviews(), (List{d, a, b, c}));
  auto e = box(10, 10);
  flow->insertArrangedSubview(e, -5);
  EXPECT_EQ(flow->arrangedSubviews().front(), e);
  EXPECT_EQ(flow->subviews().size(), 5u) << "moving a view does not add it again";

  // A view coming from another superview moves in.
  auto other = std::make_shared<ui::View>();
  auto f = box(10, 10);
  other->addSubview(f);
  flow->addArrangedSubview(f);
  EXPECT_EQ(f->superview(), flow.get());

  const auto generation = flow->layoutGeneration();
  flow->removeArrangedSubview(other.get());
  EXPECT_EQ(flow->layoutGeneration(), generation) << "removing a stranger changes nothing";
  flow->removeArrangedSubview(f.get());
  EXPECT_EQ(f->superview(), flow.get()) << "a removed view stays a subview";
  EXPECT_GT(flow->layoutGeneration(), generation);

  // Observation: a frame change of an arranged view invalidates, of a removed one not.
  auto before = flow->layoutGeneration();
  f->setFrameSize(QSizeF(33, 33));
  EXPECT_EQ(flow->layoutGeneration(), before);
  a->setFrameSize(QSizeF(33, 33));
  EXPECT_EQ(flow->layoutGeneration(), before + 1);
  a->setHidden(true);
  EXPECT_EQ(flow->layoutGeneration(), before + 2);

  // Replacing with repeats stores each view once; a dropped view stays a subview.
  flow->updateArrangedSubviews({a, b, a});
  EXPECT_EQ(flow->arrangedSubviews(), (List{a, b}));
  EXPECT_EQ(c->superview(), flow.get());
  before = flow->layoutGeneration();
  flow->updateArrangedSubviews({a, b});
  EXPECT_EQ(flow->layoutGeneration(), before + 1)
      << "replacing with the same list still invalidates";
  before = flow->layoutGeneration();
  c->setFrameSize(QSizeF(1, 1));
  EXPECT_EQ(flow->layoutGeneration(), before) << "a dropped view is no longer observed";

  flow->removeAllArrangedSubviews(false);
  EXPECT_TRUE(flow->arrangedSubviews().empty());
  EXPECT_EQ(a->superview(), flow.get());
  flow->updateArrangedSubviews({a, b});
  before = flow->layoutGeneration();
  flow->removeAllArrangedSubviews(true);
  EXPECT_EQ(flow->layoutGeneration(), before + 1);
  EXPECT_EQ(a->superview(), nullptr);
}

TEST(CQFlowLayoutView, FrameChangesInvalidateOnlyForANewWidth) {
  CQFlowLayoutView flow(QRectF(0, 0, 200, 40));
  flow.setFrameSize(QSizeF(200, 60));
  EXPECT_EQ(flow.layoutGeneration(), 0u);
  flow.setFrameSize(QSizeF(201, 60));
  EXPECT_EQ(flow.layoutGeneration(), 1u);
}

TEST(CQFlowLayoutView, BreaksLinesAndPlacesItems) {
  struct Case {
    const char* what;
    double width;
    std::vector<QSizeF> items;
    std::function<void(CQFlowLayoutView&)> configure;
    std::vector<QRectF> frames;
    double contentHeight;
  };
  const Case cases[] = {
      {"exact fit shares a line",
       100,
       {{40, 10}, {50, 10}},
       [](auto& f) { f.setItemSpacing(10); },
       {{0, 0, 40, 10}, {50, 0, 50, 10}},
       10},
      {"one point short wraps",
       99,
       {{40, 10}, {50, 10}},
       [](auto& f) { f.setItemSpacing(10); },
       {{0, 0, 40, 10}, {0, 10, 50, 10}},
       20},
      {"line spacing only between lines",
       58,
       {{50, 20}, {50, 30}},
       [](auto& f) {
         f.setLineSpacing(8);
         f.setContentInsets({4, 4, 4, 4});
       },
       {{4, 4, 50, 20}, {4, 32, 50, 30}},
       66},
      {"oversized overflows its own line",
       200,
       {{300, 10}, {20, 10}},
       [](auto&) {},
       {{0, 0, 300, 10}, {0, 10, 20, 10}},
       20},
      {"oversized centred starts left of the inset",
       200,
       {{300, 10}},
       [](auto& f) { f.setHorizontalAlignment(HAlign::center); },
       {{-50, 0, 300, 10}},
       10},
      {"oversized clamped",
       200,
       {{300, 10}},
       [](auto& f) { f.setOversizedItemPolicy(Policy::clampToAvailableWidth); },
       {{0, 0, 200, 10}},
       10},
      {"single item stretched",
       200,
       {{30, 10}},
       [](auto& f) { f.setStretchesSingleVisibleArrangedSubviewToAvailableWidth(true); },
       {{0, 0, 200, 10}},
       10},
      {"top",
       200,
       {{10, 30}, {10, 20}},
       [](auto& f) { f.setVerticalAlignment(VAlign::top); },
       {{0, 0, 10, 30}, {10, 0, 10, 20}},
       30},
      {"centre", 200, {{10, 30}, {10, 20}}, [](auto&) {}, {{0, 0, 10, 30}, {10, 5, 10, 20}}, 30},
      {"bottom",
       200,
       {{10, 30}, {10, 20}},
       [](auto& f) { f.setVerticalAlignment(VAlign::bottom); },
       {{0, 0, 10, 30}, {10, 10, 10, 20}},
       30},
      {"trailing",
       100,
       {{10, 10}, {20, 10}},
       [](auto& f) { f.setHorizontalAlignment(HAlign::trailing); },
       {{70, 0, 10, 10}, {80, 0, 20, 10}},
       10},
      {"right to left: first is rightmost",
       100,
       {{10, 10}, {20, 10}},
       [](auto& f) {
         f.setUserInterfaceLayoutDirection(ui::View::UserInterfaceLayoutDirection::rightToLeft);
       },
       {{90, 0, 10, 10}, {70, 0, 20, 10}},
       10},
      {"right to left overflow ends at the right inset",
       200,
       {{300, 10}},
       [](auto& f) {
         f.setContentInsets({0, 5, 0, 5});
         f.setUserInterfaceLayoutDirection(ui::View::UserInterfaceLayoutDirection::rightToLeft);
       },
       {{-105, 0, 300, 10}},
       10},
      {"nothing visible keeps the insets",
       100,
       {},
       [](auto& f) {
         f.setContentInsets({3, 0, 4, 0});
       },
       {},
       7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CQFlowLayoutView flow;
    c.configure(flow);
    std::vector<std::shared_ptr<ui::View>> views;
    for (QSizeF s : c.items) {
      views.push_back(std::make_shared<Box>(s));
      flow.addArrangedSubview(views.back());
    }
    const auto result = flow.computeLayoutResult(c.width);
    ASSERT_EQ(result.frames.size(), c.frames.size());
    for (std::size_t i = 0; i < views.size(); ++i)
      EXPECT_EQ(frameOf(result, views[i]), c.frames[i]) << i;
    EXPECT_EQ(result.contentHeight, c.contentHeight);
  }
}

TEST(CQFlowLayoutView, HiddenViewsDetachOrKeepTheirPlace) {
  auto flow = std::make_shared<CQFlowLayoutView>(QRectF(0, 0, 100, 10));
  auto a = box(10, 10), hidden = box(20, 10), c = box(10, 10);
  flow->updateArrangedSubviews({a, hidden, c});
  hidden->setFrame(QRectF(1, 2, 3, 4));
  hidden->setHidden(true);
  flow->layoutSubtreeIfNeeded();
  flow->layout();
  EXPECT_EQ(c->frame(), QRectF(10, 0, 10, 10));
  EXPECT_EQ(hidden->frame(), QRectF(1, 2, 3, 4)) << "a detached view is not moved";
  flow->setDetachesHiddenViews(false);
  flow->layout();
  EXPECT_EQ(hidden->frame(), QRectF(10, 0, 20, 10));
  EXPECT_EQ(c->frame(), QRectF(30, 0, 10, 10));
}

TEST(CQFlowLayoutView, CachesOneLayoutAndRevalidatesIt) {
  auto flow = std::make_shared<CQFlowLayoutView>(QRectF(0, 0, 100, 10));
  Lines lines;
  lines.attach(*flow);
  auto a = box(40, 10), b = box(40, 10);
  flow->updateArrangedSubviews({a, b});
  flow->layout();
  flow->layout();
  EXPECT_EQ(lines.count(QStringLiteral("layoutResult computed")), 1);
  EXPECT_GE(lines.count(QStringLiteral("layoutResult cache hit")), 1);

  // A changed wanted size without a frame change makes the cached layout stale.
  b->setSize(QSizeF(70, 10));
  flow->layout();
  EXPECT_EQ(lines.count(QStringLiteral("layoutResult cache stale")), 1);
  EXPECT_EQ(b->frame(), QRectF(0, 10, 70, 10));

  // Invalidation inside a pass is only logged.
  const auto generation = flow->layoutGeneration();
  flow->setIsPerformingLayoutPass(true);
  flow->invalidateFlowLayoutMetrics();
  flow->setIsPerformingLayoutPass(false);
  EXPECT_EQ(flow->layoutGeneration(), generation);
  EXPECT_TRUE(flow->cachedLayoutResult().has_value());
  EXPECT_EQ(lines.count(
                QStringLiteral("invalidateFlowLayoutMetrics ignored while applying owned frames")),
            1);
  flow->invalidateFlowLayoutMetrics();
  EXPECT_EQ(flow->layoutGeneration(), generation + 1);
  EXPECT_FALSE(flow->cachedLayoutResult().has_value());
  flow->layout();
  EXPECT_EQ(lines.count(QStringLiteral("layoutResult cache miss")), 2);
}

TEST(CQFlowLayoutView, SettledHeightsStandInOnlyForTheirOwnMeasurement) {
  CQFlowLayoutView flow;
  Lines lines;
  lines.attach(flow);
  auto v = box(100, 20);
  flow.addArrangedSubview(v);
  flow.recordSettledHeightFor(v.get(), 100, 20, 36);
  EXPECT_EQ(frameOf(flow.computeLayoutResult(100), v).height(), 36);
  v->setSize(QSizeF(100, 50));
  EXPECT_EQ(frameOf(flow.computeLayoutResult(100), v).height(), 50);
  EXPECT_EQ(lines.count(QStringLiteral("settled height rejected")), 1);
  v->setSize(QSizeF(120, 20));
  EXPECT_EQ(frameOf(flow.computeLayoutResult(200), v).height(), 20)
      << "another width ignores the entry";

  // Degenerate records are not stored.
  CQFlowLayoutView other;
  auto w = box(100, 20);
  other.addArrangedSubview(w);
  other.recordSettledHeightFor(w.get(), 0, 20, 36);
  other.recordSettledHeightFor(w.get(), 100, 20, -1);
  other.recordSettledHeightFor(w.get(), 100, kNaN, 36);
  EXPECT_EQ(frameOf(other.computeLayoutResult(100), w).height(), 20);
}

TEST(CQFlowLayoutView, MeasurementWidthFallsBackWhenTheBoundsGiveNone) {
  CQFlowLayoutView flow;
  flow.setItemSpacing(5);
  flow.setContentInsets({0, 2, 0, 3});
  flow.updateArrangedSubviews({box(10, 10), box(20, 10)});
  EXPECT_EQ(flow.resolvedMeasurementWidthForIntrinsicContentSize(), 40);
  flow.setLastMeasuredWidth(70);
  EXPECT_EQ(flow.resolvedMeasurementWidthForIntrinsicContentSize(), 70);
  flow.setFrameSize(QSizeF(90, 10));
  EXPECT_EQ(flow.resolvedMeasurementWidthForIntrinsicContentSize(), 90);
  flow.setPreferredMaxLayoutWidth(25);
  EXPECT_EQ(flow.resolvedMeasurementWidthForIntrinsicContentSize(), 25);
  EXPECT_EQ(flow.intrinsicContentSize().height(), 20)
      << "measured at the preferred width: two lines";
}

TEST(CQFlowLayoutView, FirstBaselineReadsTheCachedLayout) {
  class Baseline : public Box {
  public:
    using Box::Box;
    double firstBaselineOffsetFromTop() const override { return 10; }
  };
  CQFlowLayoutView flow;
  EXPECT_EQ(flow.firstBaselineOffsetFromTop(), 0);
  auto v = std::make_shared<Baseline>(QSizeF(10, 10));
  flow.setContentInsets({4, 0, 0, 0});
  flow.addArrangedSubview(v);
  EXPECT_EQ(flow.firstBaselineOffsetFromTop(), 14) << "no cached frame: the top inset";
  flow.setContentInsets({12, 0, 0, 0});
  flow.layoutResultForMeasurementWidth(100);
  EXPECT_EQ(flow.firstBaselineOffsetFromTop(), 22);
}

TEST(CQFlowLayoutView, LayoutAnnouncesOnlyHeightChangesBeyondAPixel) {
  auto parent = std::make_shared<ui::View>(QRectF(0, 0, 300, 300));
  auto flow = std::make_shared<CQFlowLayoutView>(QRectF(0, 0, 100, 20));
  parent->addSubview(flow);
  flow->addArrangedSubview(box(50, 20));
  flow->layoutSubtreeIfNeeded();
  parent->setNeedsLayout(false);
  flow->layout();
  EXPECT_FALSE(parent->needsLayout());
  flow->addArrangedSubview(box(80, 20));
  parent->setNeedsLayout(false);
  flow->layout();
  EXPECT_TRUE(parent->needsLayout()) << "content height 40 against bounds 20";
}

TEST(CQFlowLayoutView, PixelAlignment) {
  CQFlowLayoutView flow;
  EXPECT_EQ(flow.pixelAlignedSize(QSizeF(10.2, 3.1)), QSizeF(11, 4));
  EXPECT_EQ(flow.pixelAlignedFrame(QRectF(10.5, -10.5, 1, 1)).topLeft(), QPointF(11, -11));
  EXPECT_EQ(flow.pixelAlignedSize(QSizeF(kNaN, INFINITY)), QSizeF(0, 0));

  ui::testing::Scene scene({ui::Screen(QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875), 2.0)});
  ui::Window window(QRectF(100, 100, 400, 200), ui::Window::kTitled);
  auto onWindow = std::make_shared<CQFlowLayoutView>();
  window.contentView()->addSubview(onWindow);
  EXPECT_EQ(onWindow->backingPixelStep(), 0.5);
  EXPECT_EQ(onWindow->pixelAlignedSize(QSizeF(10.2, 3.1)), QSizeF(10.5, 3.5));
  EXPECT_EQ(onWindow->pixelAlignedFrame(QRectF(10.2, 10.25, 1, 1)).topLeft(), QPointF(10.0, 10.5));
}

TEST(CQFlowLayoutView, NaturalSizeFallsBackFromIntrinsicToFittingToFrame) {
  CQFlowLayoutView flow;
  const double none = ui::View::kNoIntrinsicMetric;
  auto framed = std::make_shared<Box>(QSizeF(none, 12));
  framed->setFrame(QRectF(0, 0, 30, 5));
  const QSizeF measured = flow.measuredSizeFor(*framed);
  EXPECT_EQ(measured.height(), 12);
  EXPECT_GE(measured.width(), 0);
  EXPECT_EQ(flow.measuredSizeFor(*box(-5, 3)).width(), 0) << "negative becomes 0";
}

// The kit's text field, wrapping.
class EditedField : public zentact::CQTextField {
public:
  EditedField() {
    setStringValue(QStringLiteral("Some words that wrap over lines"));
    cell()->setWraps(true);
    cell()->setUsesSingleLineMode(false);
    setMaximumNumberOfLines(0);
  }
};

TEST(CQFlowLayoutView, MeasuresWrappedFieldsAtTheOfferedWidth) {
  ui::testing::Scene scene;
  CQFlowLayoutView flow;
  auto field = std::make_shared<EditedField>();
  ASSERT_TRUE(CQFlowLayoutView::shouldUseWrappedTextFieldMeasurement(*field));
  const double natural = CQFlowLayoutView::naturalSingleLineTextWidthOf(*field);
  ASSERT_GT(natural, 60);
  const QSizeF oneLine = flow.measuredSizeFor(*field, 2000);
  const QSizeF narrow = flow.measuredSizeFor(*field, 60);
  EXPECT_LE(narrow.width(), 60);
  EXPECT_GT(narrow.height(), oneLine.height()) << "narrower wraps onto more lines";

  field->preferredMinLayoutWidth = 500;
  EXPECT_EQ(flow.measuredSizeFor(*field, 300).width(), 300)
      << "the minimum is capped at the offered width";
  field->preferredMinLayoutWidth = 0;
  field->setFrame(QRectF(0, 0, 250, 20));
  field->setInEditMode(true, false);
  ASSERT_TRUE(field->isEditing());
  EXPECT_EQ(flow.measuredSizeFor(*field, 300).width(),
            std::min(300.0, std::max(250.0, std::ceil(natural))))
      << "an edited field with text keeps its frame width";

  field->setMaximumNumberOfLines(1);
  EXPECT_FALSE(CQFlowLayoutView::shouldUseWrappedTextFieldMeasurement(*field));

  // Keeping the preferred width in step: only moves of half a point or more are written.
  auto wrapped = std::make_shared<EditedField>();
  wrapped->setPreferredMaxLayoutWidth(199.7);
  EXPECT_FALSE(CQFlowLayoutView::syncPreferredMaxLayoutWidthIfNeededOn(*wrapped, 200));
  EXPECT_TRUE(CQFlowLayoutView::syncPreferredMaxLayoutWidthIfNeededOn(*wrapped, 200.6));
  EXPECT_EQ(wrapped->preferredMaxLayoutWidth(), 200.6);
  EXPECT_FALSE(CQFlowLayoutView::syncPreferredMaxLayoutWidthIfNeededOn(*wrapped, kNaN));
}

TEST(CQFlowLayoutView, MeasuresWrappersAsTheFieldPlusTheirChrome) {
  ui::testing::Scene scene;
  CQFlowLayoutView flow;
  auto wrapper = box(400, 30);
  wrapper->setFrame(QRectF(0, 0, 400, 30));
  auto field = std::make_shared<EditedField>();
  field->setFrame(QRectF(10, 5, 380, 20));
  wrapper->addSubview(field);
  EXPECT_EQ(CQFlowLayoutView::firstWrappedTextFieldDescendantIn(*wrapper), field.get());
  const QSizeF measured = flow.measuredSizeFor(*wrapper, 100);
  EXPECT_LE(measured.width(), 100);
  EXPECT_GT(measured.height(), 20);

  // A natural size that fits is returned as it is.
  EXPECT_EQ(flow.measuredSizeFor(*wrapper, 5000), flow.measuredSizeFor(*wrapper));

  // A hidden field is not found, so the wrapper measures by its natural size.
  field->setHidden(true);
  EXPECT_EQ(CQFlowLayoutView::firstWrappedTextFieldDescendantIn(*wrapper), nullptr);
  EXPECT_EQ(flow.measuredSizeFor(*wrapper, 100), flow.measuredSizeFor(*wrapper));
}

TEST(CQFlowLayoutView, DebugLinesNameViewsAndCostNothingWhenOff) {
  ui::testing::Scene scene;
  CQFlowLayoutView flow;
  bool called = false;
  flow.emitLayoutDebugLog([&] {
    called = true;
    return QString();
  });
  EXPECT_FALSE(called);

  Lines lines;
  lines.attach(flow);
  flow.setIdentifier(QStringLiteral("  row1 "));
  flow.emitLayoutDebugLog([] { return QStringLiteral("x"); });
  flow.setIdentifier(QStringLiteral("   "));
  flow.emitLayoutDebugLog([] { return QStringLiteral("y"); });
  EXPECT_EQ(lines.all,
            (std::vector<QString>{QStringLiteral("CQFlowLayoutView LayoutDebug[row1]: x"),
                                  QStringLiteral("CQFlowLayoutView LayoutDebug: y")}));

  auto field = ui::TextField::textFieldWithString(QString());
  field->setIdentifier(QStringLiteral("city"));
  field->setPlaceholderString(QStringLiteral("City"));
  EXPECT_EQ(CQFlowLayoutView::resolvedLayoutDebugNameFor(*field),
            QStringLiteral("NSTextField{id=city, placeholder=City}"));
  auto container = std::make_shared<ui::View>();
  container->setIdentifier(QStringLiteral("row1"));
  auto plain = std::make_shared<ui::View>();
  container->addSubview(plain);
  EXPECT_EQ(CQFlowLayoutView::resolvedLayoutDebugNameFor(*plain),
            QStringLiteral("NSView{owner=row1}"));
  EXPECT_EQ(CQFlowLayoutView::resolvedLayoutDebugNameFor(*container),
            QStringLiteral("NSView{id=row1}"));
  EXPECT_EQ(CQFlowLayoutView::resolvedLayoutDebugNameFor(flow), QStringLiteral("CQFlowLayoutView"));
  auto styled = ui::TextField::textFieldWithString(QString());
  styled->setPlaceholderAttributedString(basis::AttributedString());
  styled->setPlaceholderString(QStringLiteral("Street"));
  EXPECT_EQ(CQFlowLayoutView::resolvedPlaceholderDebugStringFor(*styled), QStringLiteral("Street"));
}

TEST(CQFlowLayoutView, ViewBuilderArrangesDeclaredViews) {
  auto root = std::make_shared<ui::View>();
  auto flow = zentact::uFlowLayoutView(*root, [](CQFlowLayoutView& f) {
    zentact::add<ui::View>(f);
    zentact::add<ui::View>(f);
  });
  EXPECT_EQ(flow->superview(), root.get());
  EXPECT_EQ(flow->arrangedSubviews().size(), 2u);
  flow->put(nullptr);
  EXPECT_EQ(flow->arrangedSubviews().size(), 2u);
}

TEST(CQFlowLayoutView, WrappedRowScreenshot) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 320, 200), ui::Window::kTitled);
  auto flow = std::make_shared<CQFlowLayoutView>(QRectF(10, 10, 300, 180));
  flow->setItemSpacing(6);
  flow->setLineSpacing(4);
  flow->setContentInsets({4, 4, 4, 4});
  window.contentView()->addSubview(flow);
  const char* words[] = {"Street", "City", "A long postal district name that wraps", "Postcode",
                         "Country"};
  for (const char* w : words) {
    auto field = ui::TextField::wrappingLabelWithString(QString::fromUtf8(w));
    field->setBordered(true);
    flow->addArrangedSubview(field);
  }
  flow->layoutSubtreeIfNeeded();
  const auto& fields = flow->arrangedSubviews();
  EXPECT_GT(fields[2]->frame().top(), fields[0]->frame().top())
      << "the long field starts a new line";
  EXPECT_FALSE(ui::testing::Scene::saveScreenshot(window, QStringLiteral("flow-layout-wrapped-row"))
                   .isEmpty());
}

} // namespace
