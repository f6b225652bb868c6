// Layout of a window of about 500 views (nested stacks with insets, spacing, hugging
// and compression priorities and inequalities; about 3,000 constraints): solved from
// nothing, and re-solved after one constant changes as in a split-view drag, first as
// bare solver systems, then as views and stack views through the layout pass. Nested
// QBoxLayouts placing the same tree are measured beside it, for scale.
#include "ui/containers/StackView.h"
#include "ui/layout/LayoutConstraint.h"
#include "ui/layout/LayoutEngine.h"
#include "ui/layout/Solver.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QBoxLayout>
#include <QWidget>

#include <memory>
#include <vector>

using namespace ui::layout;

namespace {

constexpr double kInset = 8;
constexpr double kSpacing = 6;

struct Node {
  bool horizontal = true;
  double intrinsicWidth = 0, intrinsicHeight = 0;
  std::vector<Node> children;
};

// A horizontal stack of 8 vertical stacks of 8 horizontal stacks of 7 leaves: 521 views.
Node makeTree() {
  Node root;
  for (int i = 0; i < 8; ++i) {
    Node column;
    column.horizontal = false;
    for (int j = 0; j < 8; ++j) {
      Node row;
      for (int k = 0; k < 7; ++k) {
        Node leaf;
        leaf.intrinsicWidth = 20 + (i * 7 + j * 3 + k) % 17;
        leaf.intrinsicHeight = 14 + (i + j + k) % 5;
        row.children.push_back(leaf);
      }
      column.children.push_back(std::move(row));
    }
    root.children.push_back(std::move(column));
  }
  return root;
}

struct Frame {
  Variable left, top, width, height;
  Expression right() const { return left + width; }
  Expression bottom() const { return top + height; }
};

struct System {
  std::vector<LinearConstraint> constraints;
  std::vector<Frame> frames;
  std::unique_ptr<LinearConstraint> drag;
};

void constrain(const Node& node, const Frame& frame, System& system) {
  auto& out = system.constraints;
  constexpr auto EQ = Relation::Equal;
  constexpr auto LE = Relation::LessThanOrEqual;
  constexpr auto GE = Relation::GreaterThanOrEqual;
  if (node.children.empty()) {
    out.emplace_back(frame.width, GE, node.intrinsicWidth, 750);
    out.emplace_back(frame.width, LE, node.intrinsicWidth, 250);
    out.emplace_back(frame.height, EQ, node.intrinsicHeight, 750);
    return;
  }
  const Frame* previous = nullptr;
  for (const Node& child : node.children) {
    system.frames.push_back({});
    const Frame box = system.frames.back();
    if (node.horizontal) {
      out.emplace_back(box.left, EQ, previous ? previous->right() + kSpacing : frame.left + kInset);
      out.emplace_back(box.top, EQ, frame.top + kInset);
      out.emplace_back(box.bottom(), LE, frame.bottom() - kInset);
    } else {
      out.emplace_back(box.top, EQ, previous ? previous->bottom() + kSpacing : frame.top + kInset);
      out.emplace_back(box.left, EQ, frame.left + kInset);
      out.emplace_back(box.right(), LE, frame.right() - kInset);
    }
    constrain(child, box, system);
    previous = &system.frames.back();
  }
  if (node.horizontal) {
    out.emplace_back(frame.right(), GE, previous->right() + kInset);
  } else {
    out.emplace_back(frame.bottom(), GE, previous->bottom() + kInset);
  }
}

System makeSystem() {
  System system;
  system.frames.reserve(600);
  system.frames.push_back({});
  const Frame root = system.frames.front();
  system.constraints.emplace_back(root.left, Relation::Equal, 0);
  system.constraints.emplace_back(root.top, Relation::Equal, 0);
  system.constraints.emplace_back(root.width, Relation::LessThanOrEqual, 4000);
  constrain(makeTree(), root, system);
  // The first column's width follows a divider, as the leading pane of a split view.
  system.drag =
      std::make_unique<LinearConstraint>(system.frames[1].width, Relation::Equal, 300, 491);
  system.constraints.push_back(*system.drag);
  return system;
}

void BM_SolverFromNothing(benchmark::State& state) {
  const System system = makeSystem();
  for (auto _ : state) {
    Solver solver;
    for (const LinearConstraint& constraint : system.constraints)
      if (!solver.addConstraint(constraint)) state.SkipWithError("constraint refused");
    solver.updateVariables();
    benchmark::DoNotOptimize(system.frames.back().left.value());
  }
  state.counters["constraints"] = double(system.constraints.size());
  state.counters["views"] = double(system.frames.size());
}
BENCHMARK(BM_SolverFromNothing)->Unit(benchmark::kMillisecond);

void BM_SolverAfterOneConstant(benchmark::State& state) {
  const System system = makeSystem();
  Solver solver;
  for (const LinearConstraint& constraint : system.constraints)
    if (!solver.addConstraint(constraint)) state.SkipWithError("constraint refused");
  double width = 300;
  for (auto _ : state) {
    width = width >= 400 ? 300 : width + 1;
    if (!solver.updateConstant(*system.drag, -width)) state.SkipWithError("drag refused");
    solver.updateVariables();
    benchmark::DoNotOptimize(system.frames.back().left.value());
  }
}
BENCHMARK(BM_SolverAfterOneConstant)->Unit(benchmark::kMicrosecond);

// The same tree as views: stack views with spacing and insets, leaves with wanted sizes.
class Leaf : public ui::View {
public:
  explicit Leaf(QSizeF size) : size_(size) {}
  QSizeF intrinsicContentSize() const override { return size_; }

private:
  QSizeF size_;
};

std::shared_ptr<ui::View> buildViews(const Node& node) {
  if (node.children.empty())
    return std::make_shared<Leaf>(QSizeF(node.intrinsicWidth, node.intrinsicHeight));
  auto stack = std::make_shared<ui::StackView>();
  stack->setOrientation(node.horizontal ? ui::LayoutOrientation::horizontal
                                        : ui::LayoutOrientation::vertical);
  stack->setDistribution(ui::StackView::Distribution::fill);
  stack->setAlignment(node.horizontal ? ui::LayoutAttribute::top : ui::LayoutAttribute::leading);
  stack->setSpacing(kSpacing);
  stack->setEdgeInsets({kInset, kInset, kInset, kInset});
  for (const Node& child : node.children) stack->addArrangedSubview(buildViews(child));
  return stack;
}

struct Window {
  std::shared_ptr<ui::View> root = std::make_shared<ui::View>(QRectF(0, 0, 3000, 1200));
  std::shared_ptr<ui::LayoutConstraint> drag;
  explicit Window(const Node& tree) {
    auto content = buildViews(tree);
    content->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(content);
    content->leadingAnchor().constraintEqualTo(root->leadingAnchor())->activate();
    content->topAnchor().constraintEqualTo(root->topAnchor())->activate();
    auto* column = static_cast<ui::StackView*>(content.get())->arrangedSubviews().front().get();
    drag = column->widthAnchor().constraintEqualToConstant(300)->withPriority(491)->activate();
  }
};

void BM_ViewsFromNothing(benchmark::State& state) {
  const Node tree = makeTree();
  for (auto _ : state) {
    Window window(tree);
    window.root->layoutSubtreeIfNeeded();
    benchmark::DoNotOptimize(window.root->subviews().front()->frame());
    state.counters["constraints"] =
        double(window.root->currentLayoutEngine()->solver().constraintCount());
  }
}
BENCHMARK(BM_ViewsFromNothing)->Unit(benchmark::kMillisecond);

void BM_ViewsAfterOneConstant(benchmark::State& state) {
  Window window(makeTree());
  window.root->layoutSubtreeIfNeeded();
  double width = 300;
  for (auto _ : state) {
    width = width >= 400 ? 300 : width + 1;
    window.drag->setConstant(width);
    window.root->layoutSubtreeIfNeeded();
    benchmark::DoNotOptimize(window.root->subviews().front()->frame());
  }
}
BENCHMARK(BM_ViewsAfterOneConstant)->Unit(benchmark::kMicrosecond);

QWidget* buildWidgets(const Node& node) {
  auto* widget = new QWidget;
  if (node.children.empty()) {
    widget->setMinimumSize(int(node.intrinsicWidth), int(node.intrinsicHeight));
    widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return widget;
  }
  auto* layout =
      new QBoxLayout(node.horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, widget);
  layout->setContentsMargins(int(kInset), int(kInset), int(kInset), int(kInset));
  layout->setSpacing(int(kSpacing));
  for (const Node& child : node.children) layout->addWidget(buildWidgets(child));
  return widget;
}

void BM_QBoxLayoutFromNothing(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  const Node tree = makeTree();
  for (auto _ : state) {
    std::unique_ptr<QWidget> root(buildWidgets(tree));
    root->resize(root->sizeHint());
    root->layout()->activate();
    benchmark::DoNotOptimize(root->geometry());
  }
}
BENCHMARK(BM_QBoxLayoutFromNothing)->Unit(benchmark::kMillisecond);

} // namespace
