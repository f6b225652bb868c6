// Constraints, anchors, guides and the visual format over a small tree of plain layout
// items (no views): what is solved, what is refused and logged, what the model reads back.
#include "LayoutLogCapture.h"
#include "ui/layout/LayoutConstraint.h"
#include "ui/layout/LayoutEngine.h"
#include "ui/layout/LayoutGuide.h"
#include "ui/layout/VisualFormat.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ui;

namespace {

class Box : public LayoutItem {
public:
  explicit Box(QString name, bool rightToLeft = false)
      : name_(std::move(name)), rightToLeft_(rightToLeft) {}
  Box* add(std::unique_ptr<Box> child) {
    child->setLayoutParent(this);
    children_.push_back(std::move(child));
    return children_.back().get();
  }
  void addGuide(LayoutGuide* guide) {
    guide->setOwningView(this);
    guides_.push_back(guide);
  }
  std::unique_ptr<Box> removeFromParent(Box* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
      if (it->get() != child) continue;
      std::unique_ptr<Box> taken = std::move(*it);
      children_.erase(it);
      taken->setLayoutParent(nullptr);
      return taken;
    }
    return nullptr;
  }
  void forEachLayoutChild(const std::function<void(LayoutItem*)>& visit) const override {
    for (const auto& child : children_) visit(child.get());
    for (LayoutGuide* guide : guides_) visit(guide);
  }
  bool isRightToLeft() const override { return rightToLeft_; }
  QString layoutDescription() const override { return name_; }

private:
  QString name_;
  bool rightToLeft_;
  std::vector<std::unique_ptr<Box>> children_;
  std::vector<LayoutGuide*> guides_;
};

QRectF solved(LayoutItem& item) {
  item.layoutEngine().solve();
  return item.layoutRect();
}

struct Window {
  Box root;
  Window(double width, double height, bool rightToLeft = false)
      : root(QStringLiteral("root"), rightToLeft) {
    root.leftAnchor().constraintEqualTo(root.leftAnchor())->activate();
    for (auto c : {root.leftAnchor().constraintEqualTo(root.leftAnchor()),
                   root.topAnchor().constraintEqualTo(root.topAnchor())})
      c->activate();
    root.widthAnchor().constraintEqualToConstant(width)->activate();
    root.heightAnchor().constraintEqualToConstant(height)->activate();
  }
};

TEST(LayoutConstraint, AnchorsPinInsetsAndLeadingFollowsLayoutDirection) {
  for (bool rightToLeft : {false, true}) {
    Window window(300, 200, rightToLeft);
    Box* root = &window.root;
    Box* box = root->add(std::make_unique<Box>(QStringLiteral("box"), rightToLeft));
    box->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 10)->activate();
    box->topAnchor().constraintEqualTo(root->topAnchor(), 20)->activate();
    box->widthAnchor().constraintEqualToConstant(100)->activate();
    box->bottomAnchor().constraintEqualTo(root->bottomAnchor(), -30)->activate();
    // Leading 10 in: from the left edge, or right to left from the right edge.
    EXPECT_EQ(solved(*box), rightToLeft ? QRectF(190, 20, 100, 150) : QRectF(10, 20, 100, 150));
  }
}

TEST(LayoutConstraint, MultiplierOnEitherSide) {
  // field.width = superview.width × 0.5 + 10 in a superview 300 wide gives 160;
  // superview.width = field.width × 2 + 20 gives 140.
  Window window(300, 100);
  Box* field = window.root.add(std::make_unique<Box>(QStringLiteral("field")));
  auto half = field->widthAnchor().constraintEqualTo(window.root.widthAnchor(), 0.5, 10);
  half->activate();
  EXPECT_EQ(solved(*field).width(), 160);
  half->setActive(false);
  window.root.widthAnchor().constraintEqualTo(field->widthAnchor(), 2, 20)->activate();
  EXPECT_EQ(solved(*field).width(), 140);
}

TEST(LayoutConstraint, ReadsBackWhatItWasMadeOf) {
  Window window(300, 100);
  Box* a = window.root.add(std::make_unique<Box>(QStringLiteral("a")));
  auto c = a->trailingAnchor().constraintLessThanOrEqualTo(window.root.trailingAnchor(), -8);
  EXPECT_EQ(c->firstItem(), a);
  EXPECT_EQ(c->firstAttribute(), LayoutAttribute::trailing);
  EXPECT_EQ(c->relation(), LayoutRelation::lessThanOrEqual);
  EXPECT_EQ(c->secondItem(), &window.root);
  EXPECT_EQ(c->secondAttribute(), LayoutAttribute::trailing);
  EXPECT_EQ(c->multiplier(), 1);
  EXPECT_EQ(c->constant(), -8);
  EXPECT_EQ(c->priority(), kLayoutPriorityRequired);
  EXPECT_FALSE(c->isActive());
  // The chainable helpers answer the very constraint.
  c->setIdentifier(QStringLiteral("edge"));
  EXPECT_EQ(c->withPriority(999)->activate(), c);
  EXPECT_TRUE(c->isActive());
  EXPECT_EQ(c->priority(), 999);
  EXPECT_EQ(c->installedOn(), &window.root);
  EXPECT_EQ(window.root.constraints().back(), c);
  EXPECT_EQ(c->description(), QStringLiteral("a.trailing <= root.trailing - 8 @999 'edge'"));
  EXPECT_EQ(c->deActivate(), c);
  EXPECT_FALSE(c->isActive());
}

TEST(LayoutConstraint, ConstantAndOptionalPriorityChangeWhileActive) {
  Window window(500, 100);
  Box* pane = window.root.add(std::make_unique<Box>(QStringLiteral("pane")));
  pane->leftAnchor().constraintEqualTo(window.root.leftAnchor())->activate();
  pane->widthAnchor().constraintLessThanOrEqualToConstant(300)->activate();
  auto minimum = pane->widthAnchor().constraintGreaterThanOrEqualToConstant(80)->withPriority(501);
  minimum->activate();
  auto position = pane->widthAnchor().constraintEqualToConstant(100)->withPriority(491);
  position->activate();
  struct Row {
    double constant;
    LayoutPriority minimumPriority;
    double width;
  } rows[] = {
      {150, 501, 150}, // free
      {40, 501, 80},   // the minimum at 501 outranks the position at 491
      {40, 250, 40},   // lowered below the position, it gives way
      {420, 501, 300}, // the required maximum stops the pane
  };
  for (const Row& row : rows) {
    minimum->setPriority(row.minimumPriority);
    position->setConstant(row.constant);
    EXPECT_EQ(solved(*pane).width(), row.width) << row.constant;
  }
}

TEST(LayoutConstraint, RequiredPriorityCannotChangeWhileActive) {
  LayoutLogCapture log;
  Window window(100, 100);
  Box* box = window.root.add(std::make_unique<Box>(QStringLiteral("box")));
  auto c = box->widthAnchor().constraintEqualToConstant(10)->activate();
  c->setPriority(500);
  EXPECT_EQ(c->priority(), kLayoutPriorityRequired);
  ASSERT_EQ(log.messages.size(), 1u);
  c->setActive(false);
  c->setPriority(500);
  EXPECT_EQ(c->priority(), 500);
}

TEST(LayoutConstraint, UnsatisfiableRequiredIsLoggedOnceAndLeftUnsatisfied) {
  LayoutLogCapture log;
  Window window(300, 100);
  Box* box = window.root.add(std::make_unique<Box>(QStringLiteral("box")));
  box->widthAnchor().constraintEqualTo(window.root.widthAnchor())->activate();
  auto narrow = box->widthAnchor().constraintEqualToConstant(100)->activate();
  EXPECT_EQ(solved(*box).width(), 300);
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_TRUE(log.messages[0].contains(QStringLiteral("box.width == 100")));
  EXPECT_TRUE(narrow->isActive());
  EXPECT_EQ(window.root.layoutEngine().unsatisfiedConstraints().size(), 1u);
  // Rebuilding the engine (the tree changed) meets it again without a second message;
  // changing it so that it fits makes it hold.
  window.root.invalidateLayoutEngine();
  EXPECT_EQ(solved(*box).width(), 300);
  narrow->setConstant(300);
  EXPECT_TRUE(window.root.layoutEngine().unsatisfiedConstraints().empty());
  EXPECT_EQ(log.messages.size(), 1u);
}

TEST(LayoutConstraint, AFailingSolverIsReplacedAtTheNextPass) {
  LayoutLogCapture log;
  Window window(120, 100);
  LayoutEngine& engine = window.root.layoutEngine();
  const layout::LinearConstraint extra(window.root.heightVariable(), layout::Relation::Equal, 100);
  EXPECT_TRUE(engine.addItemConstraint(extra, &window.root));
  // Adding it twice makes the solver throw inside: the engine is marked, not the caller.
  EXPECT_FALSE(engine.addItemConstraint(extra, &window.root));
  EXPECT_TRUE(engine.hasFailed());
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_FALSE(window.root.layoutEngine().hasFailed());
  EXPECT_EQ(solved(window.root), QRectF(0, 0, 120, 100));
}

TEST(LayoutConstraint, NoCommonAncestorLeavesItInactive) {
  LayoutLogCapture log;
  Box a(QStringLiteral("a")), b(QStringLiteral("b"));
  auto c = a.widthAnchor().constraintEqualTo(b.widthAnchor());
  c->setActive(true);
  EXPECT_FALSE(c->isActive());
  EXPECT_EQ(log.messages.size(), 1u);
}

TEST(LayoutConstraint, LeavingTheTreeOrDyingEndsTheConstraintsThatCrossIt) {
  Window window(300, 100);
  Box* outer = window.root.add(std::make_unique<Box>(QStringLiteral("outer")));
  Box* inner = outer->add(std::make_unique<Box>(QStringLiteral("inner")));
  auto crossing = inner->leftAnchor().constraintEqualTo(window.root.leftAnchor(), 5)->activate();
  auto inside = inner->widthAnchor().constraintEqualTo(outer->widthAnchor())->activate();
  auto taken = window.root.removeFromParent(outer);
  EXPECT_FALSE(crossing->isActive());
  EXPECT_TRUE(inside->isActive());
  EXPECT_EQ(inside->installedOn(), outer);
  taken.reset();
  EXPECT_FALSE(inside->isActive());
  EXPECT_EQ(inside->firstItem(), nullptr);
  EXPECT_EQ(inside->secondItem(), nullptr);
}

TEST(LayoutConstraint, GuidesTakePartLikeViews) {
  Window window(400, 100);
  LayoutGuide guide;
  guide.setIdentifier(QStringLiteral("half"));
  window.root.addGuide(&guide);
  guide.leadingAnchor().constraintEqualTo(window.root.leadingAnchor(), 20)->activate();
  guide.widthAnchor().constraintEqualTo(window.root.widthAnchor(), 0.5, 0)->activate();
  guide.topAnchor().constraintEqualTo(window.root.topAnchor())->activate();
  guide.heightAnchor().constraintEqualToConstant(10)->activate();
  Box* box = window.root.add(std::make_unique<Box>(QStringLiteral("box")));
  box->leadingAnchor().constraintEqualTo(guide.trailingAnchor())->activate();
  EXPECT_EQ(solved(guide), QRectF(20, 0, 200, 10));
  EXPECT_EQ(solved(*box).left(), 220);
  EXPECT_EQ(guide.owningView(), &window.root);
}

TEST(VisualFormat, BuildsTheConstraintsOfALine) {
  Window window(300, 100);
  Box* a = window.root.add(std::make_unique<Box>(QStringLiteral("a")));
  Box* b = window.root.add(std::make_unique<Box>(QStringLiteral("b")));
  const QMap<QString, LayoutItem*> views{{QStringLiteral("a"), a}, {QStringLiteral("b"), b}};
  const QMap<QString, double> metrics{{QStringLiteral("m"), 12}};
  struct Row {
    const char* format;
    std::vector<const char*> constraints;
  } rows[] = {
      {"|-[a]-[b]-|",
       {"a.leading == root.leading + 20", "b.leading == a.trailing + 8",
        "root.trailing == b.trailing + 20"}},
      {"H:|[a][b(==a)]|",
       {"a.leading == root.leading", "b.leading == a.trailing", "b.width == a.width",
        "root.trailing == b.trailing"}},
      {"V:|-m-[a(>=50@750,<=m)]-(>=4@300)-[b]",
       {"a.top == root.top + 12", "a.height >= 50 @750", "a.height <= 12",
        "b.top >= a.bottom + 4 @300"}},
      {"[a(80)]", {"a.width == 80"}},
  };
  for (const Row& row : rows) {
    std::vector<QString> made;
    for (const auto& c :
         constraintsWithVisualFormat(QString::fromLatin1(row.format), metrics, views)) {
      EXPECT_FALSE(c->isActive());
      made.push_back(c->description());
    }
    std::vector<QString> expected;
    for (const char* text : row.constraints) expected.push_back(QString::fromLatin1(text));
    EXPECT_EQ(made, expected) << row.format;
  }
  // Laid out: the line fills the window.
  LayoutConstraint::activate(
      constraintsWithVisualFormat(QStringLiteral("H:|-[a]-[b(==a)]-|"), metrics, views));
  EXPECT_EQ(solved(*a).width(), (300 - 48) / 2.0);
}

TEST(VisualFormat, ErrorsAreTypedWithThePosition) {
  Window window(300, 100);
  Box* a = window.root.add(std::make_unique<Box>(QStringLiteral("a")));
  Box orphan(QStringLiteral("orphan"));
  const QMap<QString, LayoutItem*> views{{QStringLiteral("a"), a},
                                         {QStringLiteral("orphan"), &orphan}};
  struct Row {
    const char* format;
    int position;
  } rows[] = {
      {"[a", 2},        {"|-[b]", 3},       {"[a(>=x)]", 5}, {"[a]-10", 6}, {"H:[a]-[a]-|x", 11},
      {"|[orphan]", 9}, {"[a(5@2000)]", 9}, {"", 0},
  };
  for (const Row& row : rows) {
    try {
      constraintsWithVisualFormat(QString::fromLatin1(row.format), {}, views);
      ADD_FAILURE() << row.format << " was accepted";
    } catch (const VisualFormatError& error) {
      EXPECT_EQ(error.position(), row.position) << row.format << ": " << error.what();
    }
  }
}

} // namespace
