// The update coordinator with every outside effect scripted: checks and their schedules,
// prompts, the deferred automatic update and its snooze, the install hand-off, and the
// judging of the installer's failure report at the next start.

#include "updater/app/UpdateCoordinator.h"

#include "basis/dispatch/TestLoop.h"
#include "basis/tasks/TaskHandle.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace zentact;

namespace {

using D = basis::Value::Dictionary;
using Mode = VantoLicensingUpdateCheckMode;
using Case = VantoUpdateInstallerError::Case;
using Phase = VantoUpdateManualUpdateFailurePhase;

std::exception_ptr installerError(Case c) {
  return std::make_exception_ptr(VantoUpdateInstallerException(VantoUpdateInstallerError(c)));
}

// Everything the coordinator did to the outside, in order.
struct Harness {
  basis::TestLoop loop;
  std::shared_ptr<basis::UserDefaults> defaults =
      basis::UserDefaults::suite(u"coordinator-"_qs + QUuid::createUuid().toString(QUuid::Id128));
  QStringList events;
  QStringList log;
  basis::Date now = basis::Date(800'000'000);
  QString build = u"100"_qs;
  QString version = u"1.0"_qs;
  bool prefersBeta = false;
  bool promptShows = true;
  std::optional<VantoUpdateManualCheckCompletionResult> completion;
  // The scripted feed run: the entry it selects (if any), or an error it throws.
  std::optional<FeedEntry> selected;
  std::exception_ptr runError;
  std::optional<double> runInterval;
  VantoUpdatePromptPresenter::ActionHandler promptAction;
  std::optional<VantoAppBundleUpdateFailureReport> report;
  std::exception_ptr installFailure;
  std::exception_ptr legacyFailure;
  std::optional<QString> helper = u"/opt/Zentact/VantoLicensingUpdateInstaller"_qs;
  std::optional<QUrl> configuredManualURL;
  VantoLicensingUpdatePresentationPolicy policy = VantoLicensingUpdatePresentationPolicy::immediate;
  std::optional<double> betaSleepInterval;
  bool debugBuild = false;
  std::vector<std::function<void()>> retries;

  std::shared_ptr<VantoLicensingUpdateCoordinator> make() {
    VantoLicensingUpdateHostConfiguration c;
    c.applicationName = [] { return u"Zentact"_qs; };
    c.applicationVersion = [this] { return version; };
    c.applicationBuild = [this] { return build; };
    c.bundleIdentifier = [] { return std::optional<QString>(u"com.ostrel.zentact"_qs); };
    c.installedApplicationURL = [] { return u"/opt/Zentact.app"_qs; };
    c.feedURL = [] { return u"https://updates.example.invalid/news.plist"_qs; };
    c.manualUpdateURL = [this] { return configuredManualURL; };
    c.presentationPolicy = policy;
    c.defaultSleepInterval = 72000;
    c.betaSleepInterval = betaSleepInterval;
    c.isDebugBuild = debugBuild;
    c.now = [this] { return now; };

    VantoLicensingUpdateHostPreferences p;
    p.defaults = defaults;
    p.checkUpdatesAfterHours = [] { return std::int64_t(24); };
    p.userPrefersBetaReleases = [this] { return prefersBeta; };
    p.setUserPrefersBetaReleases = [this](bool b) {
      prefersBeta = b;
      events << u"setBeta:%1"_qs.arg(b);
    };
    p.shouldOfferBetaToggle = [] { return true; };
    p.userStaggerGroup = [] { return std::int64_t(3); };
    p.didChangeBetaPreference = [this] { events << u"announceBeta"_qs; };
    p.trackBetaPreferenceChange = [this](bool b) { events << u"trackBeta:%1"_qs.arg(b); };

    VantoLicensingUpdateCoordinatorDependencies d;
    d.runFeedCheck = [this](QString, QString, VantoLicensingUpdatesRunEnvironment environment, basis::Date,
                            VantoLicensingUpdatesRunPreferences, bool confirm,
                            VantoLicensingUpdatesRunVolatileStateMutations mutations, VantoUpdateFeedDisplayCallback display,
                            VantoLicensingUpdatesFeedExecutionHooks hooks) -> basis::Task<bool> {
      events << u"run:manual=%1,confirm=%2,group=%3"_qs.arg(environment.isManualCheck).arg(confirm).arg(environment.userStaggerGroup);
      return scriptedRun(mutations, display, hooks, confirm);
    };
    d.presentUpdatePrompt = [this](const VantoUpdatePromptInput& input, VantoUpdatePromptPresenter::ActionHandler a) {
      events << u"prompt:"_qs + feedString(input.feed, u"id"_qs) + u",install=%1,manual=%2"_qs.arg(input.allowInstallAction).arg(input.isManualCheck);
      promptAction = std::move(a);
      return promptShows;
    };
    d.dismissUpdatePrompt = [this] { events << u"dismissPrompt"_qs; };
    d.showProgressWindow = [this](const QString& title) -> QWidget* {
      events << u"showWindow:"_qs + title;
      return nullptr;
    };
    d.hideProgressWindow = [](QWidget*) -> QWidget* { return nullptr; };
    d.presentUnableToCheckForUpdatesAlert = [this](bool offline, const basis::Bundle&) {
      events << u"unableAlert:%1"_qs.arg(offline);
    };
    d.presentDownloadFailedAlert = [this](const basis::Bundle&, const std::optional<QString>& t) {
      events << u"downloadFailedAlert:"_qs + t.value_or(u"-"_qs);
    };
    d.presentInstallationFailedAlert = [this](const basis::Bundle&, const std::optional<QString>& t) {
      events << u"installationFailedAlert:"_qs + t.value_or(u"-"_qs);
    };
    d.presentManualUpdateAlert = [this](const basis::Bundle&, const std::optional<QString>& t, const QUrl& url, Phase phase) {
      events << u"manualAlert:%1,%2,%3"_qs.arg(url.toString(), t.value_or(u"-"_qs),
                                                 phase == Phase::download ? u"download"_qs : u"installation"_qs);
    };
    d.presentUpdateCancelledAlert = [this](const basis::Bundle&) { events << u"cancelledAlert"_qs; };
    d.presentManualCheckCompletionAlert = [this](const VantoUpdateManualCheckCompletionInput& input) {
      events << u"completionAlert:ok=%1,beta=%2"_qs.arg(input.updateCheckPerformedOK).arg(input.betaToggleEnabled);
      return completion.value_or(VantoUpdateManualCheckCompletionResult{true, true, std::nullopt});
    };
    d.installAppBundleUpdateFromFeed = [this](FeedEntry, QString, basis::Bundle, QString, VantoAppBundleUpdateHostIdentity host,
                                              std::optional<QString>, QString subdirectory,
                                              std::optional<QString> attempt) -> basis::Task<VantoAppBundleReplacementRequest> {
      events << u"installApp:%1,%2,same=%3"_qs.arg(subdirectory).arg(host.applicationBuild).arg(host.allowsSameBuildReplacement);
      lastAttempt = attempt;
      return scriptedInstall();
    };
    d.installUpdateFromFeed = [this](FeedEntry, QString, basis::Bundle, QString format, QString subdirectory) {
      events << u"installPackage:%1,%2"_qs.arg(format, subdirectory);
      return scriptedPackage();
    };
    d.consumeFailureReport = [this](const QString&, const std::optional<QString>&) {
      auto r = report;
      report.reset();
      return r;
    };
    d.scheduleInstallerFailureReportRetry = [this](std::function<void()> action) {
      events << u"retryScheduled"_qs;
      retries.push_back(std::move(action));
    };
    d.helperExecutableURL = [this] { return helper; };
    d.terminateApplication = [this] { events << u"terminate"_qs; };
    d.logDetailed = [this](const QString& l) { log << u"D "_qs + l; };
    d.logWarning = [this](const QString& l) { log << u"W "_qs + l; };
    d.logError = [this](const QString& l) { log << u"E "_qs + l; };
    return VantoLicensingUpdateCoordinator::create(c, p, d);
  }

  std::optional<QString> lastAttempt;
  int installSleeps = 0;

  basis::Task<bool> scriptedRun(VantoLicensingUpdatesRunVolatileStateMutations mutations,
                                VantoUpdateFeedDisplayCallback display, VantoLicensingUpdatesFeedExecutionHooks hooks,
                                bool confirm) {
    if (runError) std::rethrow_exception(runError);
    if (confirm) mutations.markUpdateCheckPerformedOK();
    bool processed = false;
    if (selected) {
      processed = true;
      if (display(*selected) && confirm) mutations.hideNoUpdatesFoundDialog();
    }
    if (runInterval) mutations.setSleepInterval(*runInterval);
    hooks.processingCompleted({processed, true, 1});
    co_return processed;
  }

  basis::Task<VantoAppBundleReplacementRequest> scriptedInstall() {
    if (installSleeps > 0) co_await basis::sleepFor(installSleeps);
    if (installFailure) std::rethrow_exception(installFailure);
    VantoAppBundleReplacementRequest r;
    r.installedApplicationURL = u"/opt/Zentact.app"_qs;
    co_return r;
  }

  basis::Task<QString> scriptedPackage() {
    if (legacyFailure) std::rethrow_exception(legacyFailure);
    co_return u"/tmp/Installer/Zentact Installer.pkg"_qs;
  }

  template <class T>
  T await(basis::Task<T> task) {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    auto wrapper = [](basis::Task<T> t, std::optional<T>* v, std::exception_ptr* e, bool* d) -> basis::Task<void> {
      try {
        *v = co_await std::move(t);
      } catch (...) {
        *e = std::current_exception();
      }
      *d = true;
    };
    auto handle = basis::detach(wrapper(std::move(task), &value, &error, &done), basis::DispatchQueue::main());
    EXPECT_TRUE(loop.runUntil([&] { return done; }, 600));
    if (error) std::rethrow_exception(error);
    return std::move(*value);
  }

  void install(VantoLicensingUpdateCoordinator& c, const FeedEntry& feed) {
    bool done = false;
    auto wrapper = [](basis::Task<void> t, bool* d) -> basis::Task<void> {
      co_await std::move(t);
      *d = true;
    };
    auto handle = basis::detach(wrapper(c.installSelectedUpdate(feed), &done), basis::DispatchQueue::main());
    EXPECT_TRUE(loop.runUntil([&] { return done; }, 600));
  }

  std::optional<VantoLicensingPendingManualUpdateRecovery> pending(VantoLicensingUpdateCoordinator& c) {
    return c.pendingManualUpdateRecovery(VantoLicensingUpdateCoordinator::pendingRecoveryKey);
  }
  std::optional<VantoLicensingPendingManualUpdateRecovery> completed(VantoLicensingUpdateCoordinator& c) {
    return c.pendingManualUpdateRecovery(VantoLicensingUpdateCoordinator::completedRecoveryKey);
  }
  void storeRecord(const QString& key, const VantoLicensingPendingManualUpdateRecovery& r) {
    defaults->set(key, r.dictionaryRepresentation());
  }
};

D update(const char* id, const char* current, std::initializer_list<std::pair<const char*, basis::Value>> extra = {}) {
  D d{{u"type"_qs, u"update"_qs},
      {u"id"_qs, QString::fromUtf8(id)},
      {u"current"_qs, QString::fromUtf8(current)},
      {u"url"_qs, u"https://example.invalid/notes"_qs}};
  for (const auto& [k, v] : extra) d.insert(QString::fromUtf8(k), v);
  return d;
}

// ---- schedules ------------------------------------------------------------------------

TEST(UpdateCoordinatorSchedule, StartsFromWhatTheLastRunStored) {
  struct Row {
    const char* why;
    std::optional<double> storedHoursAgo;
    std::optional<basis::Value> storedInterval;
    std::optional<double> beta;
    bool debug;
    double interval;
    std::optional<double> wakeupFromNow;  // none: the distant past
  };
  const Row rows[] = {
      {"checked 18 hours ago, interval 72000", 18, basis::Value(72000.0), std::nullopt, false, 72000, 7200},
      {"never checked", std::nullopt, basis::Value(72000.0), std::nullopt, false, 72000, std::nullopt},
      {"a beta interval replaces the stored one", 18, basis::Value(72000.0), 3600.0, false, 3600, 3600 - 18 * 3600},
      {"a stored 0 means the default", 1, basis::Value(0.0), std::nullopt, false, 72000, 72000 - 3600},
      {"nothing stored means the default", 1, std::nullopt, std::nullopt, false, 72000, 72000 - 3600},
      {"a fraction is dropped", 1, basis::Value(7200.9), std::nullopt, false, 7200, 3600},
      {"a debug build checks at once", 1, basis::Value(72000.0), std::nullopt, true, 72000, std::nullopt},
  };
  for (const Row& row : rows) {
    Harness h;
    h.betaSleepInterval = row.beta;
    h.debugBuild = row.debug;
    if (row.storedHoursAgo)
      h.defaults->set(u"newsTime"_qs, makeNetworkDateString(h.now.addingTimeInterval(-*row.storedHoursAgo * 3600)));
    if (row.storedInterval) h.defaults->set(u"newsInterval"_qs, *row.storedInterval);
    auto c = h.make();
    const auto schedule = c->initialSchedule();
    EXPECT_EQ(schedule.sleepInterval, row.interval) << row.why;
    EXPECT_EQ(schedule.nextWakeup, row.wakeupFromNow ? h.now.addingTimeInterval(*row.wakeupFromNow)
                                                     : basis::Date::distantPast())
        << row.why;
    EXPECT_EQ(c->resolvedSleepInterval(), row.interval) << row.why;
  }
}

TEST(UpdateCoordinatorSchedule, AFailedCheckRetriesInAnHourAndTellsAManualUserOnce) {
  Harness h;
  auto c = h.make();
  h.runError = std::make_exception_ptr(VantoLicensingUpdatesFeedExecutionError::feedNotFound());
  EXPECT_THROW(h.await(c->performUpdateCheck(Mode::manual)), VantoLicensingUpdatesFeedExecutionError);
  h.now = h.now.addingTimeInterval(10);
  const auto schedule = c->scheduleAfterFailedCheck(h.runError, Mode::manual);
  EXPECT_EQ(schedule, (VantoLicensingUpdateSchedule{3600, h.now.addingTimeInterval(3600)}));
  EXPECT_EQ(h.events.filter(u"unableAlert"_qs), QStringList{u"unableAlert:0"_qs});
  EXPECT_TRUE(h.log.contains(u"W UpdateCoordinator: update feed was empty"_qs));
  EXPECT_TRUE(h.log.contains(u"E UpdateCoordinator: update feed check failed: feedNotFound"_qs));
  EXPECT_FALSE(h.defaults->objectForKey(u"newsTime"_qs).isString()) << "a failed check stores no check time";

  h.events.clear();
  c->scheduleAfterFailedCheck(h.runError, Mode::automatic);
  EXPECT_TRUE(h.events.isEmpty()) << "an automatic check fails silently";
}

// ---- checks and prompts --------------------------------------------------------------

TEST(UpdateCoordinatorCheck, AManualCheckWithoutUpdateOffersTheBetaOptIn) {
  Harness h;
  h.defaults->set(u"newsDict"_qs, D{{u"update"_qs, u"u-9"_qs}, {u"other"_qs, 1}});
  auto c = h.make();
  h.completion = VantoUpdateManualCheckCompletionResult{true, true, true};
  const auto result = h.await(c->performUpdateCheck(Mode::manual));
  EXPECT_EQ(h.defaults->dictionaryForKey(u"newsDict"_qs), (D{{u"other"_qs, 1}})) << "the shown update is forgotten";
  EXPECT_EQ(h.events, (QStringList{u"showWindow:Checking for Updates…"_qs, u"run:manual=1,confirm=1,group=3"_qs,
                                   u"completionAlert:ok=1,beta=0"_qs, u"trackBeta:1"_qs, u"setBeta:1"_qs,
                                   u"announceBeta"_qs}));
  EXPECT_TRUE(result.shouldRunManualRecheckAfterBetaOptIn);
  EXPECT_FALSE(result.didProcessSelectedUpdate);
  EXPECT_EQ(result.resolvedSleepInterval, 72000);
  EXPECT_EQ(h.defaults->objectForKey(u"newsTime"_qs), basis::Value(makeNetworkDateString(h.now)));

  h.events.clear();
  h.completion = VantoUpdateManualCheckCompletionResult{true, true, false};
  EXPECT_FALSE(h.await(c->performUpdateCheck(Mode::manual)).shouldRunManualRecheckAfterBetaOptIn)
      << "turning betas off asks for no re-check";
  EXPECT_TRUE(h.events.contains(u"trackBeta:0"_qs));
}

TEST(UpdateCoordinatorCheck, AnUpdateIsPromptedAndAProcessedIntervalKept) {
  Harness h;
  auto c = h.make();
  h.selected = update("u-2", "2.0", {{"app-installer", u"https://updates.example.invalid/z.zip"_qs}});
  h.runInterval = 3600;
  const auto result = h.await(c->performUpdateCheck(Mode::automatic));
  EXPECT_TRUE(h.events.contains(u"prompt:u-2,install=1,manual=0"_qs));
  EXPECT_TRUE(result.didProcessSelectedUpdate);
  EXPECT_EQ(result.resolvedSleepInterval, 3600);
  EXPECT_EQ(h.defaults->objectForKey(u"newsDisplayedTime"_qs), basis::Value(makeNetworkDateString(h.now)));

  h.promptShows = false;
  h.runInterval = 600;
  h.selected.reset();
  EXPECT_EQ(h.await(c->performUpdateCheck(Mode::automatic)).resolvedSleepInterval, 72000)
      << "a check that processed nothing goes back to the default interval";
  h.selected = update("u-3", "3.0");
  h.log.clear();
  h.await(c->performUpdateCheck(Mode::automatic));
  EXPECT_TRUE(h.log.contains(u"D UpdateCoordinator: update prompt not presented"_qs));
}

TEST(UpdateCoordinatorCheck, DeferredUpdatesWaitInTheToolbarAndSnooze) {
  Harness h;
  h.policy = VantoLicensingUpdatePresentationPolicy::deferredAutomaticToolbar;
  auto c = h.make();
  QList<bool> states;
  auto presentation = c->subscribeAutomaticUpdatePresentation(
      [&](const VantoLicensingAutomaticUpdatePresentationState& s) { states << s.hasPendingAutomaticUpdatePrompt; });
  QList<VantoLicensingUpdateSchedule> schedules;
  auto scheduleToken = c->schedulePublisher().subscribe([&](const VantoLicensingUpdateSchedule& s) { schedules << s; });

  const D entry = update("u-2", "2.0");
  h.selected = entry;
  h.await(c->performUpdateCheck(Mode::automatic));
  EXPECT_TRUE(h.events.filter(u"prompt"_qs).isEmpty()) << "no window for a deferred update";
  EXPECT_EQ(states, (QList<bool>{false, true}));
  EXPECT_EQ(h.defaults->dictionaryForKey(u"pendingAutomaticUpdateFeed"_qs), entry);
  EXPECT_EQ(c->pendingAutomaticUpdateFeed(), entry);

  // The toolbar's prompt, then "remind me later" at 10:00: the next check at 16:00.
  ASSERT_TRUE(c->presentPendingAutomaticUpdatePrompt());
  h.promptAction(VantoUpdatePromptAction::remindLater(u"update"_qs));
  EXPECT_EQ(states, (QList<bool>{false, true, false}));
  ASSERT_EQ(schedules.size(), 1);
  EXPECT_EQ(schedules[0], (VantoLicensingUpdateSchedule{21600, h.now.addingTimeInterval(21600)}));
  EXPECT_EQ(h.defaults->objectForKey(u"newsInterval"_qs), basis::Value(21600.0));
  EXPECT_FALSE(h.defaults->objectForKey(u"pendingAutomaticUpdateFeed"_qs).isDictionary());

  // While snoozed an automatic check neither prompts nor defers.
  h.events.clear();
  h.now = h.now.addingTimeInterval(3600);
  h.await(c->performUpdateCheck(Mode::automatic));
  EXPECT_EQ(states.size(), 3);
  EXPECT_TRUE(h.events.filter(u"prompt"_qs).isEmpty());
  EXPECT_TRUE(h.log.contains(u"D UpdateCoordinator: automatic update is snoozed until a later background check"_qs));

  // A manual check always prompts; a testing check drops the snooze.
  h.await(c->performUpdateCheck(Mode::manual));
  EXPECT_EQ(h.events.filter(u"prompt"_qs).size(), 1);
  h.await(c->performUpdateCheck(Mode::automaticTesting));
  EXPECT_EQ(states.last(), true) << "deferred again once the snooze is gone";
}

TEST(UpdateCoordinatorCheck, APendingUpdateComesBackAtStartUpWhileItStillApplies) {
  Harness h;
  h.policy = VantoLicensingUpdatePresentationPolicy::deferredAutomaticToolbar;
  h.defaults->set(u"pendingAutomaticUpdateFeed"_qs, update("u-2", "2.0"));
  auto c = h.make();
  c->restorePendingAutomaticUpdate();
  EXPECT_TRUE(c->automaticUpdatePresentationState().hasPendingAutomaticUpdatePrompt);

  Harness stale;
  D noURL = update("u-2", "2.0");
  noURL.insert(u"url"_qs, QString());
  stale.defaults->set(u"pendingAutomaticUpdateFeed"_qs, noURL);
  auto c2 = stale.make();
  c2->restorePendingAutomaticUpdate();
  EXPECT_FALSE(c2->automaticUpdatePresentationState().hasPendingAutomaticUpdatePrompt);
  EXPECT_TRUE(stale.defaults->objectForKey(u"pendingAutomaticUpdateFeed"_qs).isNull());
}

// ---- recovery records -----------------------------------------------------------------

TEST(UpdateCoordinatorRecovery, ReadsOnlyWholeRecordsWithAWebAddress) {
  Harness h;
  auto c = h.make();
  const QString key = VantoLicensingUpdateCoordinator::pendingRecoveryKey;
  const D good{{u"url"_qs, u"https://example.invalid/dl"_qs}, {u"sourceVersion"_qs, u"2.1"_qs}, {u"sourceBuild"_qs, 512},
               {u"targetVersion"_qs, u"2.1"_qs},            {u"targetBuild"_qs, 512},           {u"attemptIdentifier"_qs, 7}};
  struct Row {
    const char* why;
    std::pair<QString, basis::Value> change;
    bool valid;
  };
  const Row rows[] = {
      {"an attempt identifier of another type is none", {u"x"_qs, 0}, true},
      {"ftp is no web address", {u"url"_qs, u"ftp://example.invalid/dl"_qs}, false},
      {"https without a host", {u"url"_qs, u"https:///dl"_qs}, false},
      {"a build given as text", {u"sourceBuild"_qs, u"512"_qs}, false},
  };
  for (const Row& row : rows) {
    D d = good;
    d.insert(row.change.first, row.change.second);
    h.defaults->set(key, d);
    const auto record = c->pendingManualUpdateRecovery(key);
    EXPECT_EQ(record.has_value(), row.valid) << row.why;
    if (record) EXPECT_FALSE(record->attemptIdentifier) << row.why;
  }
  h.defaults->set(key, good);
  EXPECT_TRUE(c->isPendingRecoverySameBuild());
  D newer = good;
  newer.insert(u"targetVersion"_qs, u"2.1.1"_qs);
  h.defaults->set(key, newer);
  EXPECT_FALSE(c->isPendingRecoverySameBuild());
}

TEST(UpdateCoordinatorRecovery, WritesTheRecordOnlyFromWholeData) {
  Harness h;
  auto c = h.make();
  const D entry = update("u-2", "2.0", {{"currentbuild", u"101"_qs}});
  c->recordPendingManualUpdateRecovery(entry, u"A-1"_qs);
  EXPECT_EQ(h.pending(*c), (VantoLicensingPendingManualUpdateRecovery{QUrl(u"https://example.invalid/notes"_qs),
                                                                      u"1.0"_qs, 100, u"2.0"_qs, 101, u"A-1"_qs}));
  h.configuredManualURL = QUrl(u"https://example.invalid/download"_qs);
  c->recordPendingManualUpdateRecovery(entry, u"A-2"_qs);
  EXPECT_EQ(h.pending(*c)->url, QUrl(u"https://example.invalid/download"_qs)) << "the configured page wins";

  D letters = entry;
  letters.insert(u"currentbuild"_qs, u"513b"_qs);
  c->recordPendingManualUpdateRecovery(letters, u"A-3"_qs);
  EXPECT_FALSE(h.pending(*c)) << "nothing written, the older record removed";

  h.storeRecord(VantoLicensingUpdateCoordinator::completedRecoveryKey,
                {QUrl(u"https://example.invalid/c"_qs), u"1"_qs, 1, u"2"_qs, 2, std::nullopt});
  c->markPendingRecoveryCompleted();
  EXPECT_TRUE(h.completed(*c)) << "moving nothing leaves the completed record";
}

// ---- install hand-off -----------------------------------------------------------------

TEST(UpdateCoordinatorInstall, ASeamlessHandOffQuitsAndKeepsTheRecord) {
  Harness h;
  h.policy = VantoLicensingUpdatePresentationPolicy::deferredAutomaticToolbar;
  auto c = h.make();
  const D entry = update("u-2", "2.0", {{"currentbuild", u"101"_qs},
                                        {"app-installer", u"https://updates.example.invalid/z.zip"_qs},
                                        {"installer", u"https://updates.example.invalid/p.zip"_qs}});
  h.installSleeps = 5;
  bool done = false;
  auto wrapper = [](basis::Task<void> t, bool* d) -> basis::Task<void> {
    co_await std::move(t);
    *d = true;
  };
  auto first = basis::detach(wrapper(c->installSelectedUpdate(entry), &done), basis::DispatchQueue::main());
  h.loop.drain();
  h.install(*c, entry);
  EXPECT_TRUE(h.log.contains(u"W UpdateCoordinator: ignoring install request because an update install is already in progress"_qs));
  ASSERT_TRUE(h.loop.runUntil([&] { return done; }, 60));
  EXPECT_EQ(h.events, (QStringList{u"installApp:SeamlessInstaller,100,same=1"_qs, u"terminate"_qs}));
  EXPECT_TRUE(c->isInstallingSelectedUpdate()) << "no second install in a quitting process";
  ASSERT_TRUE(h.pending(*c));
  EXPECT_EQ(h.pending(*c)->attemptIdentifier, h.lastAttempt);
  EXPECT_EQ(h.lastAttempt->size(), 36);
  EXPECT_TRUE(h.log.contains(u"D UpdateCoordinator: seamless update helper launched for /opt/Zentact.app"_qs));
}

TEST(UpdateCoordinatorInstall, FailuresReachTheUserAndSettleTheRecord) {
  const D seamless = update("u-2", "2.0", {{"currentbuild", u"101"_qs},
                                           {"app-installer", u"https://updates.example.invalid/z.zip"_qs}});
  D withPackage = seamless;
  withPackage.insert(u"installer"_qs, u"https://updates.example.invalid/p.zip"_qs);
  D unusable = withPackage;
  unusable.insert(u"app-installer"_qs, u"https:///z.zip"_qs);
  D packageOnly = seamless;
  packageOnly.remove(u"app-installer"_qs);
  packageOnly.insert(u"installer"_qs, u"https://updates.example.invalid/p.zip"_qs);

  VantoUpdateInstallerError cancelled(Case::authorizationCancelled);
  cancelled.status = -128;
  struct Row {
    const char* why;
    D entry;
    std::exception_ptr installFailure;
    bool helperPresent;
    QStringList events;
    bool pendingKept;
  };
  const Row rows[] = {
      {"cancelled authorization", seamless, std::make_exception_ptr(VantoUpdateInstallerException(cancelled)), true,
       {u"installApp:SeamlessInstaller,100,same=1"_qs, u"cancelledAlert"_qs}, false},
      {"a timed-out helper keeps the record", seamless, installerError(Case::replacementHelperLaunchTimedOut), true,
       {u"installApp:SeamlessInstaller,100,same=1"_qs, u"manualAlert:https://example.invalid/notes,-,installation"_qs},
       true},
      {"an invalid archive says so", seamless, installerError(Case::noAppBundleFound), true,
       {u"installApp:SeamlessInstaller,100,same=1"_qs,
        u"manualAlert:https://example.invalid/notes,The downloaded update archive is not valid.,installation"_qs},
       false},
      {"a failed download", seamless, installerError(Case::downloadFailed), true,
       {u"installApp:SeamlessInstaller,100,same=1"_qs, u"manualAlert:https://example.invalid/notes,-,download"_qs}, false},
      {"a failed helper launch falls back to the package", withPackage, installerError(Case::replacementHelperLaunchFailed),
       true, {u"installApp:SeamlessInstaller,100,same=1"_qs, u"installPackage:%@ Installer.pkg,Installer"_qs}, false},
      {"no helper in the bundle: the package", withPackage, nullptr, false,
       {u"installPackage:%@ Installer.pkg,Installer"_qs}, false},
      {"an unusable app URL is not rescued by the package", unusable, nullptr, true,
       {u"manualAlert:https://example.invalid/notes,-,download"_qs}, false},
      {"a package-only update", packageOnly, nullptr, true, {u"installPackage:%@ Installer.pkg,Installer"_qs}, false},
  };
  for (const Row& row : rows) {
    Harness h;
    auto c = h.make();
    h.installFailure = row.installFailure;
    if (!row.helperPresent) h.helper.reset();
    h.install(*c, row.entry);
    EXPECT_EQ(h.events, row.events) << row.why;
    EXPECT_EQ(h.pending(*c).has_value(), row.pendingKept) << row.why;
    EXPECT_FALSE(c->isInstallingSelectedUpdate()) << row.why;
  }

  Harness mismatch;
  auto c = mismatch.make();
  mismatch.installFailure = installerError(Case::bundleIdentifierMismatch);
  mismatch.install(*c, seamless);
  EXPECT_EQ(mismatch.log.filter(u"E "_qs).size(), 2);
  EXPECT_TRUE(mismatch.events.contains(
      u"manualAlert:https://example.invalid/notes,The downloaded update does not match this copy of Zentact.,installation"_qs));

  Harness badBuild;
  badBuild.build = u"0x1F"_qs;
  auto c2 = badBuild.make();
  badBuild.install(*c2, seamless);
  EXPECT_TRUE(badBuild.log.contains(u"E UpdateCoordinator: seamless update host identity could not be resolved"_qs));
}

TEST(UpdateCoordinatorInstall, LaunchProgressLines) {
  using P = VantoAppBundleInstallerLaunchProgress;
  EXPECT_EQ(VantoLicensingUpdateCoordinator::launchProgressLine(P::authorizationRequired(true, false)),
            u"UpdateCoordinator: installer authorization required destinationParentWritable=true ownerPreservationAvailable=false"_qs);
  EXPECT_EQ(VantoLicensingUpdateCoordinator::launchProgressLine(P::authorizationEnded(2'499'000'000)),
            u"UpdateCoordinator: installer authorization ended elapsedMilliseconds=2499"_qs);
  EXPECT_EQ(VantoLicensingUpdateCoordinator::launchProgressLine(P::jobSubmitted()),
            u"UpdateCoordinator: installer launchd job submitted"_qs);
}

// ---- failure-report recovery ----------------------------------------------------------

VantoLicensingPendingManualUpdateRecovery record(std::int64_t from, std::int64_t to, const char* attempt,
                                                  const char* fromVersion = "1.0", const char* toVersion = "2.0") {
  return {QUrl(u"https://example.invalid/dl"_qs), QString::fromUtf8(fromVersion), from, QString::fromUtf8(toVersion), to,
          attempt ? std::optional<QString>(QString::fromUtf8(attempt)) : std::nullopt};
}

TEST(UpdateCoordinatorFailureReport, AnUpdateThatTookEffectIsRecordedQuietly) {
  Harness h;
  h.build = u"101"_qs;
  h.version = u"2.0"_qs;
  h.storeRecord(VantoLicensingUpdateCoordinator::pendingRecoveryKey, record(100, 101, "A"));
  auto c = h.make();
  c->processInstallerFailureReport();
  EXPECT_FALSE(h.pending(*c));
  EXPECT_EQ(h.completed(*c), record(100, 101, "A"));
  EXPECT_TRUE(h.events.isEmpty());

  // A late report of that attempt while 2.0 (101) runs is dropped.
  h.report = VantoAppBundleUpdateFailureReport{u"late"_qs, basis::Date(0), u"A"_qs};
  c->processInstallerFailureReport();
  EXPECT_FALSE(h.completed(*c));
  EXPECT_TRUE(h.events.isEmpty());
  EXPECT_TRUE(h.log.last().startsWith(u"W UpdateCoordinator: ignoring late stale seamless update helper failure"_qs));
}

TEST(UpdateCoordinatorFailureReport, WaitsThreeTimesThenOffersTheManualDownload) {
  Harness h;
  h.storeRecord(VantoLicensingUpdateCoordinator::pendingRecoveryKey, record(100, 101, "A"));
  auto c = h.make();
  c->processInstallerFailureReport();
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(h.retries.size(), 1u) << i;
    auto retry = std::move(h.retries.back());
    h.retries.clear();
    retry();
  }
  EXPECT_TRUE(h.retries.empty());
  EXPECT_EQ(h.events.filter(u"Alert"_qs), QStringList{u"manualAlert:https://example.invalid/dl,-,installation"_qs});
  EXPECT_TRUE(h.log.contains(u"E UpdateCoordinator: seamless update helper did not write a failure report before retry timeout"_qs));
  EXPECT_EQ(h.completed(*c), record(100, 101, "A"));
  EXPECT_EQ(c->installerFailureReportRetryAttemptsRemaining(), 3);

  // A report arriving before the second re-check of a new wait: this attempt failed.
  Harness r;
  r.storeRecord(VantoLicensingUpdateCoordinator::pendingRecoveryKey, record(100, 101, "B"));
  auto c2 = r.make();
  c2->processInstallerFailureReport();
  r.report = VantoAppBundleUpdateFailureReport{u"disk full"_qs, basis::Date(0), u"B"_qs};
  r.retries.back()();
  EXPECT_EQ(r.events.filter(u"Alert"_qs), QStringList{u"manualAlert:https://example.invalid/dl,-,installation"_qs});
  EXPECT_FALSE(r.pending(*c2));
  EXPECT_TRUE(r.log.contains(u"E UpdateCoordinator: seamless update helper failed: disk full"_qs));
}

TEST(UpdateCoordinatorFailureReport, SameBuildAndStaleReports) {
  Harness h;
  h.build = u"101"_qs;
  h.version = u"2.0"_qs;
  h.storeRecord(VantoLicensingUpdateCoordinator::pendingRecoveryKey, record(101, 101, "S", "2.0", "2.0"));
  auto c = h.make();
  c->processInstallerFailureReport();
  for (int i = 0; i < 3; ++i) {
    auto retry = std::move(h.retries.back());
    h.retries.clear();
    retry();
  }
  EXPECT_TRUE(h.events.filter(u"Alert"_qs).isEmpty()) << "a reinstall that left no report is taken as done";
  EXPECT_TRUE(h.completed(*c));
  h.report = VantoAppBundleUpdateFailureReport{u"boom"_qs, basis::Date(0), u"S"_qs};
  c->processInstallerFailureReport();
  EXPECT_TRUE(h.log.contains(u"E UpdateCoordinator: same-build seamless update helper failed after retry expiry: boom"_qs));
  EXPECT_EQ(h.events.filter(u"Alert"_qs).size(), 1);

  Harness other;
  other.storeRecord(VantoLicensingUpdateCoordinator::pendingRecoveryKey, record(100, 101, "NEW"));
  auto c2 = other.make();
  other.report = VantoAppBundleUpdateFailureReport{u"old"_qs, basis::Date(0), u"OLD"_qs};
  c2->processInstallerFailureReport();
  EXPECT_TRUE(other.log.contains(u"W UpdateCoordinator: ignoring stale seamless update helper failure for a previous handoff: old"_qs));
  EXPECT_TRUE(other.pending(*c2)) << "still waiting for the pending attempt";
  EXPECT_EQ(other.events, QStringList{u"retryScheduled"_qs});
}

} // namespace

namespace {

TEST(UpdateCoordinatorDefaults, ReChecksComeASecondLaterEvenWhenCancelled) {
  basis::TestLoop loop;
  auto facade = std::make_shared<VantoLicensingUpdatesUIFacade>(
      std::make_shared<VantoUpdateProgressWindowPresenter>(),
      std::make_shared<VantoUpdateAlertPresenter>([](const QUrl&) { return true; }), nullptr,
      std::make_shared<VantoUpdatePromptPresenter>());
  auto none = [](const QString&) {};
  const auto d = VantoLicensingUpdateCoordinator::defaultDependencies(facade, none, none, none, none, [] {});
  int calls = 0;
  d.scheduleInstallerFailureReportRetry([&] { ++calls; });
  d.scheduleInstallerFailureReportRetry([&] { ++calls; });
  loop.advance(0.9);
  EXPECT_EQ(calls, 0);
  loop.advance(0.2);
  EXPECT_EQ(calls, 2) << "two independent one-second waits";
}

} // namespace
