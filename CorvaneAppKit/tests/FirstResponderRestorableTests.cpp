#include "CorvaneAppKit/Base/CQFirstResponderRestorable.h"

#include "ui/testing/Scene.h"
#include "ui/view/View.h"
#include "ui/window/ViewController.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

class RestorableView : public ui::View, public CQFirstResponderRestorable {
public:
  using ui::View::View;
  std::optional<QString> firstResponderRestorationIdentifier() override { return QString(); }
  bool restoreFirstResponder(const QString&) override { return false; }
};

TEST(FirstResponderRestorable, NearestAdopterAlongTheChain) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 300, 200), ui::Window::kTitled);
  auto outer = std::make_shared<RestorableView>(QRectF(0, 0, 200, 200));
  auto inner = std::make_shared<RestorableView>(QRectF(0, 0, 100, 100));
  auto field = std::make_shared<ui::View>(QRectF(0, 0, 50, 20));
  window.contentView()->addSubview(outer);
  outer->addSubview(inner);
  inner->addSubview(field);
  EXPECT_EQ(firstResponderRestorableParent(*outer), outer.get());
  EXPECT_EQ(firstResponderRestorableParent(*field), inner.get());

  auto plain = std::make_shared<ui::View>(QRectF(0, 0, 50, 20));
  auto controller = std::make_shared<ui::ViewController>();
  auto root = std::make_shared<ui::View>(QRectF(0, 0, 100, 100));
  controller->setView(root);
  root->addSubview(plain);
  window.contentView()->addSubview(root);
  EXPECT_EQ(firstResponderRestorableParent(*plain), nullptr);
}

} // namespace
