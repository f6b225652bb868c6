#include "CorvaneAppKit/Application/CQApplication.h"
#include "CorvaneAppKit/Application/CQClipboard.h"

#include "ui/pasteboard/Pasteboard.h"
#include "ui/testing/Scene.h"
#include "ui/view/View.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

TEST(Application, TheKitsApplicationIsTheSharedOneWhileItLives) {
  EXPECT_EQ(ui::Application::shared(), nullptr);
  {
    CQApplication application;
    EXPECT_EQ(ui::Application::shared(), &application);
  }
  EXPECT_EQ(ui::Application::shared(), nullptr);
}

TEST(Clipboard, InjectedPasteboardReplacesTheGeneralOneUntilCleared) {
  ui::testing::Scene scene;
  EXPECT_EQ(&CQClipboard::pasteboard(), &ui::Pasteboard::general());
  ui::Pasteboard& tokens = ui::Pasteboard::withName(QStringLiteral("kits1.tokens"));
  CQClipboard::setInjectedPasteboard(&tokens);
  EXPECT_EQ(&CQClipboard::pasteboard(), &tokens);
  EXPECT_EQ(&CQClipboard::pasteboard(), &tokens);
  CQClipboard::setInjectedPasteboard(nullptr);
  EXPECT_EQ(&CQClipboard::pasteboard(), &ui::Pasteboard::general());
}

TEST(CustomContentViewController, ShowsTheViewItWasGiven) {
  ui::testing::Scene scene;
  auto view = std::make_shared<ui::View>(QRectF(0, 0, 40, 40));
  auto controller = std::make_shared<CQCustomContentViewController>(view);
  EXPECT_EQ(controller->view(), view);
}

TEST(CustomContentViewControllerDeathTest, LoadingWithoutAViewStops) {
  EXPECT_DEATH(
      {
        ui::testing::Scene scene;
        auto controller = std::make_shared<CQCustomContentViewController>(nullptr);
        controller->view();
      },
      "no custom content view");
}

} // namespace
