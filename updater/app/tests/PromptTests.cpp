// The update prompt, offscreen: its texts, size, buttons, choices and release notes.

#include "UpdaterAppTestSupport.h"

#include "updater/app/PromptPresenter.h"

#include "net/testing/LoopbackServer.h"
#include "os/FakeWorkspace.h"

#include "basis/dispatch/TestLoop.h"

#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

#include <gtest/gtest.h>

using namespace zentact;

namespace {

using D = basis::Value::Dictionary;
using Action = VantoUpdatePromptAction;

VantoUpdatePromptInput input(D feed, bool manual = false) {
  VantoUpdatePromptInput i;
  i.feed = std::move(feed);
  i.isManualCheck = manual;
  i.allowInstallAction = true;
  i.applicationName = u"Zentact"_qs;
  i.applicationVersion = u"4.2"_qs;
  i.applicationBuild = 500;
  i.applicationLogoImageName = u"AppIcon"_qs;
  i.defaultWindowWidth = 800;
  i.defaultWindowHeight = 600;
  return i;
}

D entry(std::initializer_list<std::pair<const char*, basis::Value>> extra = {}) {
  D d{{u"type"_qs, u"update"_qs}, {u"url"_qs, u"https://example.invalid/notes"_qs}};
  for (const auto& [k, v] : extra) d.insert(QString::fromUtf8(k), v);
  return d;
}

TEST(UpdatePromptTexts, StabilityBetaAndOrdinaryUpdates) {
  using P = VantoUpdatePromptPresenter;
  const auto stability = input(entry({{"current", u"4.2"_qs}, {"currentbuild", u"510"_qs}}));
  EXPECT_TRUE(P::buildOnlyUpdate(stability));
  EXPECT_EQ(P::promptWindowTitle(stability), u"Stability Update Available"_qs);
  EXPECT_EQ(P::topTitleString(stability), u"Stability Update Available"_qs);
  EXPECT_EQ(P::secondaryTitleString(stability),
            u"A stability update for Zentact 4.2 is available. You have build 500; build 510 is ready to install."_qs);

  auto olderBuild = input(entry({{"current", u"4.2"_qs}, {"currentbuild", u"499"_qs}}));
  EXPECT_FALSE(P::buildOnlyUpdate(olderBuild));
  auto noRunningBuild = stability;
  noRunningBuild.applicationBuild = 0;
  EXPECT_FALSE(P::buildOnlyUpdate(noRunningBuild));

  EXPECT_EQ(P::topTitleString(input(entry({{"current", u"4.3b2"_qs}}))), u"A new beta version is available!"_qs);
  EXPECT_EQ(P::topTitleString(input(entry({{"current", u"4.3"_qs}}))), u"A new version is available!"_qs);
  EXPECT_EQ(P::secondaryTitleString(input(entry())),
            u"Zentact version X is now available \uFF0D you have 4.2. Would you like to download it now?"_qs);
  EXPECT_EQ(P::promptWindowTitle(input(entry({{"title", u"Zentact 4.3"_qs}}))), u"Zentact 4.3"_qs);

  const std::pair<const char*, QSize> sizes[] = {
      {"{900, 700}", QSize(900, 700)}, {"{500, 650}", QSize(800, 650)}, {"", QSize(800, 600)}, {"junk", QSize(800, 600)}};
  for (const auto& [text, expected] : sizes)
    EXPECT_EQ(P::resolvedWindowSize(entry({{"size", QString::fromUtf8(text)}}), 800, 600), expected) << text;
}

struct UpdatePrompt : ::testing::Test {
  void SetUp() override {
    apptest::ensureApplication();
    os::installWorkspace(workspace);
  }
  void TearDown() override { os::installWorkspace(nullptr); }

  basis::TestLoop loop;
  std::shared_ptr<os::FakeWorkspace> workspace = std::make_shared<os::FakeWorkspace>();
  VantoUpdatePromptPresenter presenter;
  QList<Action> actions;
  VantoUpdatePromptPresenter::ActionHandler record() {
    return [this](const Action& a) { actions << a; };
  }
  QPushButton* button(const char* name) {
    return presenter.promptWindow()
               ? presenter.promptWindow()->findChild<QPushButton*>(u"VantoUpdatePromptPresenter."_qs + QString::fromUtf8(name))
               : nullptr;
  }
};

TEST_F(UpdatePrompt, OffersInstallOnlyWithAnInstaller) {
  ASSERT_TRUE(presenter.presentUpdatePrompt(input(entry({{"installer", u"  "_qs}, {"app-installer", u"\n"_qs}})), record()));
  EXPECT_FALSE(button("installButton"));
  EXPECT_EQ(button("dismissButton")->text(), u"OK"_qs);
  EXPECT_FALSE(button("dismissButton")->isHidden());
  EXPECT_EQ(button("remindLaterButton")->text(), u"Remind Me Later"_qs);
  presenter.dismissPrompt();
  EXPECT_TRUE(actions.isEmpty()) << "dismissing reports no choice";

  const D installable = entry({{"current", u"4.3"_qs}, {"app-installer", u"https://example.invalid/z.zip"_qs}});
  ASSERT_TRUE(presenter.presentUpdatePrompt(input(installable), record()));
  EXPECT_EQ(button("installButton")->text(), u"Install Update"_qs);
  EXPECT_TRUE(button("installButton")->isDefault());
  EXPECT_TRUE(button("dismissButton")->isHidden());
  apptest::saveScreenshot(*presenter.promptWindow(), u"updater-prompt"_qs);
  button("installButton")->click();
  EXPECT_EQ(actions, QList<Action>{Action::install(installable)});
  EXPECT_FALSE(presenter.promptWindow());
}

TEST_F(UpdatePrompt, RefusesWhatIsNoUpdateAndKeepsAWaitingPrompt) {
  EXPECT_FALSE(presenter.presentUpdatePrompt(input(D{{u"type"_qs, u"update"_qs}}), record())) << "no url";
  EXPECT_FALSE(presenter.presentUpdatePrompt(input(D{{u"type"_qs, u"news"_qs}, {u"url"_qs, u"https://x"_qs}}), record()));
  EXPECT_FALSE(presenter.promptWindow());

  ASSERT_TRUE(presenter.presentUpdatePrompt(input(entry({{"current", u"4.3"_qs}})), record()));
  QPointer<QWidget> first = presenter.promptWindow();
  EXPECT_FALSE(presenter.presentUpdatePrompt(input(entry({{"current", u"4.4"_qs}})), record()));
  EXPECT_EQ(presenter.promptWindow(), first.data()) << "an automatic check leaves the waiting prompt";
  ASSERT_TRUE(presenter.presentUpdatePrompt(input(entry({{"current", u"4.4"_qs}}), true), record()));
  EXPECT_NE(presenter.promptWindow(), first.data());
  EXPECT_TRUE(actions.isEmpty()) << "the replaced prompt reports no choice";

  button("remindLaterButton")->click();
  EXPECT_EQ(actions, QList<Action>{Action::remindLater(u"update"_qs)});
}

TEST_F(UpdatePrompt, TheCloseButtonCountsOnceAsADismissal) {
  ASSERT_TRUE(presenter.presentUpdatePrompt(input(entry()), record()));
  presenter.promptWindow()->close();
  EXPECT_EQ(actions, QList<Action>{Action::dismissed()});
  EXPECT_FALSE(presenter.promptWindow());

  ASSERT_TRUE(presenter.presentUpdatePrompt(input(entry()), record()));
  button("dismissButton")->click();
  EXPECT_EQ(actions.size(), 2) << "a button's choice is the only one reported";
}

TEST_F(UpdatePrompt, ShowsTheReleaseNotesAndOpensLinksOutside) {
  net::LoopbackServer server([](const net::LoopbackRequest&) {
    return net::LoopbackResponse::text(200, "<h1>What is new</h1><p><a href=\"https://example.invalid/more\">more</a></p>");
  });
  ASSERT_TRUE(presenter.presentUpdatePrompt(
      input(D{{u"type"_qs, u"update"_qs}, {u"url"_qs, server.url(u"/notes.html"_qs)}}), record()));
  auto* notes = presenter.promptWindow()->findChild<QTextBrowser*>(u"VantoUpdatePromptPresenter.releaseNotes"_qs);
  ASSERT_TRUE(notes);
  ASSERT_TRUE(loop.pumpUntil([&] { return notes->toPlainText().contains(u"What is new"_qs); }, 30));
  emit notes->anchorClicked(QUrl(u"https://example.invalid/more"_qs));
  ASSERT_EQ(workspace->openRequests().size(), 1);
  EXPECT_EQ(workspace->openRequests()[0].urls.first().absoluteString(), u"https://example.invalid/more"_qs);
  EXPECT_TRUE(notes->toPlainText().contains(u"What is new"_qs)) << "the notes stay where they were";
}

} // namespace
