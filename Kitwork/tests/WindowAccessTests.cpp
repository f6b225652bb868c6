#include "Kitwork/NSApplication+Windows.h"

#include "ui/testing/Scene.h"
#include "ui/window/Panel.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

constexpr unsigned kDocumentStyle =
    ui::Window::kTitled | ui::Window::kClosable | ui::Window::kMiniaturizable;

TEST(WindowAccess, CompletionRunsLaterWithTheMainWindow) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 300, 200), kDocumentStyle);
  window.makeKeyAndOrderFront();
  ui::Window* got = nullptr;
  withMainWindow([&](ui::Window& w) { got = &w; });
  EXPECT_EQ(got, nullptr); // not during the call
  scene.drain();
  EXPECT_EQ(got, &window);
}

TEST(WindowAccess, MainOnlySkipsAUtilityPanelForADocumentWindow) {
  ui::testing::Scene scene;
  ui::Window document(QRectF(100, 100, 300, 200), kDocumentStyle);
  document.orderFront();
  ui::Panel utility(QRectF(500, 100, 200, 200), ui::Window::kTitled | ui::Window::kUtilityWindow);
  utility.makeKeyAndOrderFront();
  ASSERT_EQ(ui::Window::mainWindow(), nullptr);
  ASSERT_EQ(ui::Window::keyWindow(), &utility);

  ui::Window* mainOnly = nullptr;
  ui::Window* any = nullptr;
  withKeyOrMainWindow(true, [&](ui::Window& w) { mainOnly = &w; });
  withKeyOrMainWindow(false, [&](ui::Window& w) { any = &w; });
  scene.drain();
  EXPECT_EQ(mainOnly, &document);
  EXPECT_EQ(any, &utility);
}

TEST(WindowAccess, WithoutWindowsItRetriesUntilOneAppears) {
  ui::testing::Scene scene;
  int calls = 0;
  ui::Window* got = nullptr;
  withMainWindow([&](ui::Window& w) {
    ++calls;
    got = &w;
  });
  std::unique_ptr<ui::Panel> panel;
  scene.advance(0.5);
  EXPECT_EQ(calls, 0);
  // From the first retry on any key window qualifies, a panel too.
  panel = std::make_unique<ui::Panel>(QRectF(100, 100, 200, 200), ui::Window::kTitled);
  panel->makeKeyAndOrderFront();
  ASSERT_EQ(ui::Window::keyWindow(), panel.get());
  scene.advance(0.19);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got, panel.get());
  scene.advance(1);
  EXPECT_EQ(calls, 1);
}

} // namespace
