// The update alerts and the progress window, offscreen, with the user's answers scripted.

#include "UpdaterAppTestSupport.h"

#include "updater/app/AlertPresenter.h"
#include "updater/app/ProgressWindowPresenter.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

using namespace zentact;

namespace {

namespace Ids = VantoUpdateProgressWindowIdentifiers;

struct ProgressWindow : ::testing::Test {
  void SetUp() override { apptest::ensureApplication(); }
  VantoUpdateProgressWindowPresenter presenter;

  static QProgressBar* bar(QWidget* w) { return findProgressWindowPart<QProgressBar>(w, Ids::progressIndicator); }
  static QLabel* status(QWidget* w) { return findProgressWindowPart<QLabel>(w, Ids::statusLabel); }
  static VantoUpdateProgressActionButton* button(QWidget* w) {
    return findProgressWindowPart<VantoUpdateProgressActionButton>(w, Ids::actionButton);
  }
};

TEST_F(ProgressWindow, ShowsEachStateAndHidesTheButtonAgain) {
  QWidget* window = presenter.showProgressWindow(u"Downloading update…"_qs);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->size(), QSize(420, 132));
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(bar(window)->maximum(), 0) << "unknown progress is indeterminate at first";
  EXPECT_TRUE(status(window)->isHidden());

  struct Row {
    const char* why;
    VantoUpdateProgressWindowState state;
    int maximum, value;
    bool statusShown;
  };
  const Row rows[] = {
      {"above one is a full bar", {u"a"_qs, u"12 MB of 40 MB"_qs, 1.7}, 1000, 1000, true},
      {"below zero is an empty determinate bar", {u"a"_qs, QString(), -0.2}, 1000, 0, false},
      {"half", {u"a"_qs, u"x"_qs, 0.5}, 1000, 500, true},
      {"unknown again", {u"a"_qs, std::nullopt, std::nullopt}, 0, 0, false},
  };
  for (const Row& row : rows) {
    presenter.showReadyToInstallAndRelaunch(window, u"Ready to Install"_qs, u"Install and Relaunch"_qs, [] {});
    EXPECT_FALSE(button(window)->isHidden()) << row.why;
    presenter.updateProgressWindow(window, row.state);
    EXPECT_EQ(bar(window)->maximum(), row.maximum) << row.why;
    EXPECT_EQ(bar(window)->value(), row.value) << row.why;
    EXPECT_EQ(!status(window)->isHidden(), row.statusShown) << row.why;
    EXPECT_TRUE(button(window)->isHidden()) << row.why;
    EXPECT_FALSE(button(window)->actionHandler) << row.why;
  }
  presenter.updateProgressWindow(nullptr, {u"nothing"_qs, std::nullopt, 0.3});
  EXPECT_EQ(presenter.hideProgressWindow(window), nullptr);
  EXPECT_EQ(presenter.hideProgressWindow(nullptr), nullptr);
}

TEST_F(ProgressWindow, TheConfirmationRunsItsActionOnce) {
  QWidget* window = presenter.showProgressWindow(u"Verifying update…"_qs, u"  \n"_qs);
  EXPECT_EQ(window->windowTitle(),
            VantoUpdateProgressWindowPresenter::applicationName()
                ? *VantoUpdateProgressWindowPresenter::applicationName() + u" Update"_qs
                : u"Software Update"_qs)
      << "a blank window title falls back";
  int runs = 0;
  presenter.showReadyToInstallAndRelaunch(window, u"Ready to Install"_qs, u"Install and Relaunch"_qs, [&] { ++runs; });
  auto* b = button(window);
  EXPECT_EQ(b->text(), u"Install and Relaunch"_qs);
  EXPECT_EQ(bar(window)->value(), bar(window)->maximum());
  apptest::saveScreenshot(*window, u"updater-ready-to-install"_qs);
  b->click();
  b->click();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(b->isEnabled());

  // A window whose parts are gone is rebuilt by the next state.
  delete bar(window);
  presenter.updateProgressWindow(window, {u"Extracting update…"_qs, std::nullopt, 0.25});
  ASSERT_TRUE(bar(window));
  EXPECT_EQ(bar(window)->value(), 250);
  EXPECT_EQ(presenter.showProgressWindow(u"x"_qs, u" Custom "_qs)->windowTitle(), u"Custom"_qs);
  presenter.hideProgressWindow(window);
}

// Answers each alert with the button of the given title (the first button when empty)
// and remembers what it was shown.
struct AlertScript {
  QString answer;
  std::optional<bool> checkBoxAnswer;
  QStringList shown;

  VantoUpdateAlertRunner runner() {
    return [this](QMessageBox& alert) -> QAbstractButton* {
      QStringList buttons;
      for (QAbstractButton* b : alert.buttons()) buttons << b->text();
      shown << alert.text() + u" | "_qs + alert.informativeText() + u" | "_qs + buttons.join(u',');
      apptest::saveScreenshot(alert, u"updater-alert-%1"_qs.arg(shown.size()));
      if (checkBoxAnswer && alert.checkBox()) alert.checkBox()->setChecked(*checkBoxAnswer);
      for (QAbstractButton* b : alert.buttons())
        if (answer.isEmpty() || b->text() == answer) return b;
      return nullptr;
    };
  }
};

struct Alerts : ::testing::Test {
  void SetUp() override { apptest::ensureApplication(); }
  AlertScript script;
  QList<QUrl> opened;
  VantoUpdateAlertPresenter presenter{[this](const QUrl& url) {
                                        opened << url;
                                        return false;
                                      },
                                      script.runner()};
  basis::Bundle bundle = basis::Bundle::main();
};

TEST_F(Alerts, ShowTheirTextsAndButtons) {
  presenter.presentUnableToCheckForUpdatesAlert(true, bundle);
  presenter.presentUnableToCheckForUpdatesAlert(false, bundle);
  presenter.presentDownloadFailedAlert(bundle, std::nullopt);
  presenter.presentInstallationFailedAlert(bundle, std::nullopt);
  presenter.presentInstallationFailedAlert(bundle, u"The disk is full."_qs);
  presenter.presentUpdateCancelledAlert(bundle);
  EXPECT_EQ(script.shown,
            (QStringList{
                u"Unable to Check For Updates. Internet appears to be offline. | Please try again later. | OK"_qs,
                u"Unable to Check For Updates | Please try again later. | OK"_qs,
                u"Download Failed |  | OK"_qs,
                u"Update Failed | The update could not be installed automatically. You can download and install it manually. | OK"_qs,
                u"Update Failed | The disk is full. | OK"_qs,
                u"Update Canceled | The update was not installed. It will be offered again the next time you check for updates. | OK"_qs,
            }));
}

TEST_F(Alerts, TheManualUpdateAlertOpensThePageOnlyWhenChosen) {
  const QUrl page(u"https://example.invalid/download"_qs);
  script.answer = u"Cancel"_qs;
  presenter.presentManualUpdateAlert(bundle, std::nullopt, page, VantoUpdateManualUpdateFailurePhase::download);
  EXPECT_TRUE(opened.isEmpty());
  script.answer = u"Update Manually"_qs;
  presenter.presentManualUpdateAlert(bundle, std::nullopt, page, VantoUpdateManualUpdateFailurePhase::installation);
  EXPECT_EQ(opened, QList<QUrl>{page}) << "opened even though the desktop could not";
  EXPECT_EQ(script.shown,
            (QStringList{
                u"Download Failed | The automatic update could not be installed. You can download the update manually. | Update Manually,Cancel"_qs,
                u"Update Failed | The update could not be installed automatically. You can download and install it manually. | Update Manually,Cancel"_qs,
            }));
}

TEST_F(Alerts, TheManualCheckReportsItsOutcomeAndTheBetaBox) {
  VantoUpdateManualCheckCompletionInput input{false, true, u"Zentact"_qs, true, true, bundle};
  EXPECT_EQ(presenter.presentManualCheckCompletionAlert(input), VantoUpdateManualCheckCompletionResult{});
  EXPECT_TRUE(script.shown.isEmpty());

  input.shouldShowNoUpdatesFoundDialog = true;
  script.checkBoxAnswer = false;
  EXPECT_EQ(presenter.presentManualCheckCompletionAlert(input),
            (VantoUpdateManualCheckCompletionResult{true, true, false}));
  input.shouldOfferBetaToggle = false;
  EXPECT_EQ(presenter.presentManualCheckCompletionAlert(input),
            (VantoUpdateManualCheckCompletionResult{true, true, std::nullopt}));
  input.shouldOfferBetaToggle = true;
  input.updateCheckPerformedOK = false;
  EXPECT_EQ(presenter.presentManualCheckCompletionAlert(input),
            (VantoUpdateManualCheckCompletionResult{true, true, std::nullopt}))
      << "a failed check returns no toggle state";
  EXPECT_EQ(script.shown.value(0),
            u"No Updates Available | You are running the current version of Zentact. | OK"_qs);
  EXPECT_EQ(script.shown.value(2), u"Unable to Check For Updates | Please try again later. | OK"_qs);
  const auto alert = presenter.makeManualCheckCompletionAlert({true, true, u"Z"_qs, true, true, bundle});
  ASSERT_TRUE(alert->checkBox());
  EXPECT_EQ(alert->checkBox()->text(), u"Check for beta releases"_qs);
  EXPECT_TRUE(alert->checkBox()->isChecked());
}

} // namespace
