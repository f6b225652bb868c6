#include "updater/app/UpdateCoordinator.h"

#include "updater/app/UpdaterStrings.h"
#include "updater/core/Decimal.h"
#include "updater/installer/CodeSignatureValidator.h"

#include "basis/tasks/TaskHandle.h"
#include "basis/url/Url.h"
#include "basis/values/PropertyList.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUuid>

#include <charconv>
#include <cmath>

namespace zentact {

namespace {

// Messages are made outside the coroutines (GCC 12 mishandles string literal macros
// inside coroutine bodies).
QString text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

QString flag(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

const QString& updateType() {
  return VantoUpdateFeedKeys::updateType;
}

std::optional<std::int64_t> decimal(const QString& value) {
  return parseDecimal<std::int64_t>(value);
}

// A web address: http or https with a host.
bool isWebURL(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

std::optional<QUrl> webURL(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  if (!isWebURL(url)) return std::nullopt;
  return url;
}

// "<empty>" for an empty value, "<missing>" for none, line breaks escaped.
QString logValue(const std::optional<QString>& value) {
  if (!value) return QStringLiteral("<missing>");
  return cleanedDiagnosticValue(*value);
}

QString feedValue(const FeedEntry& feed, const QString& key) {
  return cleanedDiagnosticValue(feedString(feed, key));
}

std::optional<VantoUpdateInstallerError> installerErrorOf(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const VantoUpdateInstallerException& e) {
    return e.error();
  } catch (...) {
  }
  return std::nullopt;
}

QString describe(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const VantoUpdateInstallerException& e) {
    return e.error().caseName();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return QStringLiteral("unknown error");
}

VantoUpdateManualUpdateFailurePhase phaseOf(std::exception_ptr error) {
  const auto installer = installerErrorOf(error);
  if (installer && (installer->errorCase == VantoUpdateInstallerError::Case::missingArchiveURL ||
                    installer->errorCase == VantoUpdateInstallerError::Case::downloadFailed))
    return VantoUpdateManualUpdateFailurePhase::download;
  return VantoUpdateManualUpdateFailurePhase::installation;
}

basis::Task<void> runInstall(std::weak_ptr<VantoLicensingUpdateCoordinator> weak, FeedEntry feed,
                             VantoLicensingUpdateCoordinator::PromptSource source) {
  if (auto self = weak.lock()) co_await self->installSelectedUpdate(std::move(feed), source);
}

basis::Task<void> retryLater(std::function<void()> action) {
  try {
    co_await basis::sleepFor(1.0);
  } catch (const basis::CancellationError&) {
  }
  action();
}

} // namespace

QString caseName(VantoLicensingUpdateCheckMode mode) {
  switch (mode) {
    case VantoLicensingUpdateCheckMode::automatic:
      return QStringLiteral("automatic");
    case VantoLicensingUpdateCheckMode::manual:
      return QStringLiteral("manual");
    case VantoLicensingUpdateCheckMode::automaticTesting:
      break;
  }
  return QStringLiteral("automaticTesting");
}

QString makeNetworkDateString(basis::Date date) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, date.secondsSinceReferenceDate(),
                                    std::chars_format::fixed, 6);
  return QString::fromLatin1(buffer, result.ptr - buffer);
}

basis::Value::Dictionary VantoLicensingPendingManualUpdateRecovery::dictionaryRepresentation() const {
  basis::Value::Dictionary d{{QStringLiteral("url"), url.toString(QUrl::FullyEncoded)},
                             {QStringLiteral("sourceVersion"), sourceVersion},
                             {QStringLiteral("sourceBuild"), sourceBuild},
                             {QStringLiteral("targetVersion"), targetVersion},
                             {QStringLiteral("targetBuild"), targetBuild}};
  if (attemptIdentifier) d.insert(QStringLiteral("attemptIdentifier"), *attemptIdentifier);
  return d;
}

// ---- creation -----------------------------------------------------------------------

VantoLicensingUpdateCoordinator::VantoLicensingUpdateCoordinator(VantoLicensingUpdateHostConfiguration configuration,
                                                                 VantoLicensingUpdateHostPreferences preferences,
                                                                 VantoLicensingUpdateCoordinatorDependencies dependencies)
    : configuration_(std::move(configuration)),
      preferences_(std::move(preferences)),
      dependencies_(std::move(dependencies)),
      resolvedSleepInterval_(configuration_.defaultSleepInterval) {}

std::shared_ptr<VantoLicensingUpdateCoordinator> VantoLicensingUpdateCoordinator::create(
    VantoLicensingUpdateHostConfiguration configuration, VantoLicensingUpdateHostPreferences preferences,
    VantoLicensingUpdateCoordinatorDependencies dependencies) {
  return std::shared_ptr<VantoLicensingUpdateCoordinator>(
      new VantoLicensingUpdateCoordinator(std::move(configuration), std::move(preferences), std::move(dependencies)));
}

std::shared_ptr<VantoLicensingUpdateCoordinator> VantoLicensingUpdateCoordinator::create(
    VantoLicensingUpdateHostConfiguration configuration, VantoLicensingUpdateHostPreferences preferences,
    std::shared_ptr<VantoLicensingUpdatesUIFacade> uiFacade, VantoLicensingUpdatesLog updateLog,
    std::function<void(const QString&)> logDetailed, std::function<void(const QString&)> logWarning,
    std::function<void(const QString&)> logError, std::function<void()> terminateApplication) {
  return create(std::move(configuration), std::move(preferences),
                defaultDependencies(std::move(uiFacade), std::move(updateLog), std::move(logDetailed),
                                    std::move(logWarning), std::move(logError), std::move(terminateApplication)));
}

std::shared_ptr<VantoLicensingUpdateCoordinator> VantoLicensingUpdateCoordinator::create(
    VantoLicensingUpdateHostConfiguration configuration, VantoLicensingUpdateHostPreferences preferences,
    std::function<void(const QString&)> logDetailed, std::function<void(const QString&)> logWarning,
    std::function<void(const QString&)> logError, std::function<void()> terminateApplication) {
  return create(std::move(configuration), std::move(preferences), std::make_shared<VantoLicensingUpdatesUIFacade>(),
                defaultUpdateLog, std::move(logDetailed), std::move(logWarning), std::move(logError),
                std::move(terminateApplication));
}

VantoLicensingUpdateCoordinatorDependencies VantoLicensingUpdateCoordinator::defaultDependencies(
    std::shared_ptr<VantoLicensingUpdatesUIFacade> ui, VantoLicensingUpdatesLog updateLog,
    std::function<void(const QString&)> logDetailed, std::function<void(const QString&)> logWarning,
    std::function<void(const QString&)> logError, std::function<void()> terminateApplication) {
  VantoLicensingUpdateCoordinatorDependencies d;
  d.runFeedCheck = [updateLog](QString feedURL, QString applicationName, VantoLicensingUpdatesRunEnvironment environment,
                               basis::Date, VantoLicensingUpdatesRunPreferences preferences, bool shouldConfirm,
                               VantoLicensingUpdatesRunVolatileStateMutations mutations,
                               VantoUpdateFeedDisplayCallback display, VantoLicensingUpdatesFeedExecutionHooks hooks) {
    return runFeedCheckForHost(std::move(feedURL), std::move(applicationName), basis::Bundle::main(),
                               std::move(environment), std::move(preferences), shouldConfirm, std::move(mutations),
                               std::move(display), std::move(hooks), updateLog);
  };
  d.presentUpdatePrompt = [ui](const VantoUpdatePromptInput& input, VantoUpdatePromptPresenter::ActionHandler onAction) {
    return ui->presentUpdatePrompt(input, std::move(onAction));
  };
  d.dismissUpdatePrompt = [ui] { ui->dismissUpdatePrompt(); };
  d.showProgressWindow = [ui](const QString& title) { return ui->showProgressWindow(title); };
  d.hideProgressWindow = [ui](QWidget* window) { return ui->hideProgressWindow(window); };
  d.presentUnableToCheckForUpdatesAlert = [ui](bool offline, const basis::Bundle& bundle) {
    ui->presentUnableToCheckForUpdatesAlert(offline, bundle);
  };
  d.presentDownloadFailedAlert = [ui](const basis::Bundle& bundle, const std::optional<QString>& text) {
    ui->presentDownloadFailedAlert(bundle, text);
  };
  d.presentInstallationFailedAlert = [ui](const basis::Bundle& bundle, const std::optional<QString>& text) {
    ui->presentInstallationFailedAlert(bundle, text);
  };
  d.presentManualUpdateAlert = [ui](const basis::Bundle& bundle, const std::optional<QString>& text, const QUrl& url,
                                    VantoUpdateManualUpdateFailurePhase phase) {
    ui->presentManualUpdateAlert(bundle, text, url, phase);
  };
  d.presentUpdateCancelledAlert = [ui](const basis::Bundle& bundle) { ui->presentUpdateCancelledAlert(bundle); };
  d.presentManualCheckCompletionAlert = [ui](const VantoUpdateManualCheckCompletionInput& input) {
    return ui->presentManualCheckCompletionAlert(input);
  };
  d.installAppBundleUpdateFromFeed = [ui, logDetailed](FeedEntry feed, QString applicationName, basis::Bundle bundle,
                                                       QString installedApplicationURL,
                                                       VantoAppBundleUpdateHostIdentity host,
                                                       std::optional<QString> helper, QString subdirectory,
                                                       std::optional<QString> attempt) {
    // Events come from any thread; each line is written on the main thread.
    LaunchProgressHandler progress = [logDetailed](const VantoAppBundleInstallerLaunchProgress& event) {
      basis::DispatchQueue::main().async([logDetailed, event] {
        if (logDetailed) logDetailed(launchProgressLine(event));
      });
    };
    return ui->installAppBundleUpdateFromFeed(std::move(feed), std::move(applicationName), std::move(bundle),
                                              std::move(installedApplicationURL), std::move(host), std::move(helper),
                                              std::move(subdirectory), std::move(attempt), std::move(progress));
  };
  d.installUpdateFromFeed = [ui](FeedEntry feed, QString applicationName, basis::Bundle bundle, QString format,
                                 QString subdirectory) {
    return ui->installUpdateFromFeed(std::move(feed), std::move(applicationName), std::move(bundle),
                                     std::move(format), std::move(subdirectory));
  };
  d.consumeFailureReport = [](const QString& bundleIdentifier, const std::optional<QString>& preferred) {
    return VantoAppBundleUpdateFailureReportStore().consumeFailureReport(bundleIdentifier, preferred,
                                                                        basis::Date::now());
  };
  d.scheduleInstallerFailureReportRetry = [](std::function<void()> action) {
    basis::detach(retryLater(std::move(action)), basis::DispatchQueue::main());
  };
  d.helperExecutableURL = []() -> std::optional<QString> {
    const QString path =
        QCoreApplication::applicationDirPath() + u'/' + VantoAppBundleUpdateHelperIdentity::executableName;
    const QFileInfo info(path);
    if (info.isFile() && info.isExecutable()) return path;
    return std::nullopt;
  };
  d.terminateApplication = std::move(terminateApplication);
  d.logDetailed = std::move(logDetailed);
  d.logWarning = std::move(logWarning);
  d.logError = std::move(logError);
  return d;
}

// ---- small helpers ------------------------------------------------------------------

void VantoLicensingUpdateCoordinator::removeKey(const QString& key) {
  preferences_.defaults->removeObject(key);
  preferences_.defaults->synchronize();
}

std::optional<std::int64_t> VantoLicensingUpdateCoordinator::runningBuild() const {
  return decimal(configuration_.applicationBuild ? configuration_.applicationBuild() : QString());
}

void VantoLicensingUpdateCoordinator::setPresentationFlag(bool value) {
  if (presentationState_.hasPendingAutomaticUpdatePrompt == value) return;
  presentationState_.hasPendingAutomaticUpdatePrompt = value;
  presentationSubject_.send(presentationState_);
}

basis::ObservationToken VantoLicensingUpdateCoordinator::subscribeAutomaticUpdatePresentation(
    std::function<void(const VantoLicensingAutomaticUpdatePresentationState&)> handler) {
  handler(presentationState_);
  return presentationSubject_.subscribe(std::move(handler));
}

std::optional<QString> VantoLicensingUpdateCoordinator::feedIdentifier(const FeedEntry& feed) {
  const QString id = feedString(feed, VantoUpdateFeedKeys::uid);
  if (!id.isEmpty()) return id;
  const QString version = feedString(feed, VantoUpdateFeedKeys::feedVersionID);
  if (!version.isEmpty()) return version;
  return std::nullopt;
}

// ---- checks -------------------------------------------------------------------------

void VantoLicensingUpdateCoordinator::prepareForCheck(VantoLicensingUpdateCheckMode mode) {
  updateCheckPerformedOK_ = false;
  didPresentFetchFailureAlert_ = false;
  switch (mode) {
    case VantoLicensingUpdateCheckMode::automatic:
      isShowingNoUpdatesFoundDialog_ = false;
      break;
    case VantoLicensingUpdateCheckMode::manual: {
      forgetDisplayedFeedEntry(updateType());
      isShowingNoUpdatesFoundDialog_ = true;
      const QString title = updaterString(configuration_.localizationBundle, QStringLiteral("Checking for Updates…"));
      checkingUpdateProgressWindow_ = dependencies_.hideProgressWindow(checkingUpdateProgressWindow_);
      checkingUpdateProgressWindow_ = dependencies_.showProgressWindow(title);
      break;
    }
    case VantoLicensingUpdateCheckMode::automaticTesting:
      automaticUpdateReminderNotBefore_.reset();
      checkingUpdateProgressWindow_ = dependencies_.hideProgressWindow(checkingUpdateProgressWindow_);
      forgetDisplayedFeedEntry(updateType());
      removeKey(preferences_.keys.lastUpdateDisplayedTimeKey);
      isShowingNoUpdatesFoundDialog_ = false;
      break;
  }
}

basis::Task<VantoLicensingUpdateCheckResult> VantoLicensingUpdateCoordinator::performUpdateCheck(
    VantoLicensingUpdateCheckMode mode) {
  prepareForCheck(mode);
  dependencies_.logDetailed(text("UpdateCoordinator: checking update feed mode=") + caseName(mode));
  const basis::Date now = configuration_.now();

  VantoLicensingUpdatesRunEnvironment environment;
  environment.distributionChannel = configuration_.distributionChannel;
  environment.isManualCheck = mode == VantoLicensingUpdateCheckMode::manual;
  environment.userPrefersBetaReleases = preferences_.userPrefersBetaReleases();
  environment.shouldApplyUserStaggering = configuration_.shouldApplyUserStaggering;
  environment.userStaggerGroup = configuration_.isDebugBuild ? 0 : preferences_.userStaggerGroup();
  environment.now = now;
  environment.debugBypassApplicabilityChecks = false;
  environment.isDebugBuild = configuration_.isDebugBuild;
  environment.isBetaBuild = configuration_.isBetaBuild;
  environment.serverTrustPolicy = configuration_.feedServerTrustPolicy;

  VantoLicensingUpdatesRunPreferences runPreferences{preferences_.defaults, preferences_.keys.feedRunPreferenceKeys(),
                                                     preferences_.checkUpdatesAfterHours(),
                                                     preferences_.parseStoredDate};

  const std::weak_ptr<VantoLicensingUpdateCoordinator> weak = weak_from_this();
  VantoLicensingUpdatesRunVolatileStateMutations mutations{
      [weak] {
        if (auto self = weak.lock()) self->updateCheckPerformedOK_ = true;
      },
      [weak] {
        if (auto self = weak.lock()) self->isShowingNoUpdatesFoundDialog_ = false;
      },
      [weak](double seconds) {
        if (auto self = weak.lock()) self->resolvedSleepInterval_ = seconds;
      }};
  VantoLicensingUpdatesFeedExecutionHooks hooks{
      [weak](const VantoLicensingUpdatesFeedExecutionProcessingResult& result) {
        auto self = weak.lock();
        if (!self) return;
        self->checkingUpdateProgressWindow_ = self->dependencies_.hideProgressWindow(self->checkingUpdateProgressWindow_);
        self->dependencies_.logDetailed(text("UpdateCoordinator: processed update feed entries total=") +
                                        QString::number(result.feedCount));
      },
      [weak](bool isOffline, bool presentAlert) {
        auto self = weak.lock();
        if (!self || !presentAlert || !self->checkingUpdateProgressWindow_) return;
        self->checkingUpdateProgressWindow_ = self->dependencies_.hideProgressWindow(self->checkingUpdateProgressWindow_);
        self->didPresentFetchFailureAlert_ = true;
        self->dependencies_.presentUnableToCheckForUpdatesAlert(isOffline, self->configuration_.localizationBundle);
      },
      [](const VantoLicensingUpdatesFeedExecutionError& error) { return std::make_exception_ptr(error); }};
  VantoUpdateFeedDisplayCallback display = [weak, mode](const FeedEntry& feed) {
    auto self = weak.lock();
    return self ? self->presentSelectedUpdate(feed, mode) : false;
  };

  const bool didProcess = co_await dependencies_.runFeedCheck(
      configuration_.feedURL(), configuration_.applicationName(), environment, now, runPreferences,
      isShowingNoUpdatesFoundDialog_, mutations, display, hooks);

  if (!didProcess) {
    resolvedSleepInterval_ = configuration_.defaultSleepInterval;
    if (mode != VantoLicensingUpdateCheckMode::manual && !hasDeferredOrSnoozedAutomaticUpdate())
      clearPendingAutomaticUpdate();
  }
  const bool recheck = completeManualCheck(mode);
  const VantoLicensingUpdateSchedule schedule = recordCheckSchedule();
  co_return VantoLicensingUpdateCheckResult{didProcess, schedule.sleepInterval, schedule.nextWakeup, recheck};
}

bool VantoLicensingUpdateCoordinator::presentSelectedUpdate(const FeedEntry& feed, VantoLicensingUpdateCheckMode mode) {
  if (mode == VantoLicensingUpdateCheckMode::manual ||
      configuration_.presentationPolicy == VantoLicensingUpdatePresentationPolicy::immediate) {
    const std::weak_ptr<VantoLicensingUpdateCoordinator> weak = weak_from_this();
    const bool shown = dependencies_.presentUpdatePrompt(makePromptInput(feed), [weak](const VantoUpdatePromptAction& a) {
      if (auto self = weak.lock()) self->handlePromptAction(a, PromptSource::directPrompt);
    });
    if (!shown) {
      dependencies_.logDetailed(QStringLiteral("UpdateCoordinator: update prompt not presented"));
      return false;
    }
  } else if (isAutomaticUpdateSnoozed()) {
    dependencies_.logDetailed(QStringLiteral("UpdateCoordinator: automatic update is snoozed until a later background check"));
    return true;
  } else {
    deferAutomaticUpdate(feed);
  }
  recordUpdateDisplayed();
  return true;
}

VantoUpdatePromptInput VantoLicensingUpdateCoordinator::makePromptInput(const FeedEntry& feed) const {
  VantoUpdatePromptInput input;
  input.feed = feed;
  input.isManualCheck = isShowingNoUpdatesFoundDialog_;
  const bool artifact =
      installableArtifactURLString(feed, VantoUpdateFeedKeys::appBundleInstallerURL).has_value() ||
      (!declaresAppBundleInstaller(feed) && installableArtifactURLString(feed, VantoUpdateFeedKeys::installerURL));
  input.allowInstallAction = configuration_.distributionChannel == VantoLicensingUpdatesDistributionChannel::direct && artifact;
  input.applicationName = configuration_.applicationName();
  input.applicationVersion = configuration_.applicationVersion();
  input.applicationBuild = runningBuild().value_or(0);
  input.applicationLogoImageName = configuration_.applicationLogoImageName;
  input.localizationBundle = configuration_.localizationBundle;
  input.defaultWindowWidth = 560;
  input.defaultWindowHeight = 250;
  return input;
}

void VantoLicensingUpdateCoordinator::handlePromptAction(const VantoUpdatePromptAction& action, PromptSource source) {
  switch (action.kind) {
    case VantoUpdatePromptAction::Kind::install:
      basis::detach(runInstall(weak_from_this(), action.feed, source), basis::DispatchQueue::main());
      break;
    case VantoUpdatePromptAction::Kind::remindLater:
      if (source == PromptSource::directPrompt)
        forgetDisplayedFeedEntry(action.remindLaterType);
      else
        snoozeAutomaticUpdate();
      break;
    case VantoUpdatePromptAction::Kind::dismissed:
      if (source == PromptSource::directPrompt) forgetDisplayedFeedEntry(updateType());
      break;
  }
}

void VantoLicensingUpdateCoordinator::deferAutomaticUpdate(const FeedEntry& feed) {
  automaticUpdateReminderNotBefore_.reset();
  pendingAutomaticUpdateFeed_ = feed;
  storePendingAutomaticUpdateFeed(feed);
  setPresentationFlag(true);
}

void VantoLicensingUpdateCoordinator::clearPendingAutomaticUpdate() {
  pendingAutomaticUpdateFeed_.reset();
  removeKey(preferences_.keys.pendingAutomaticUpdateFeedKey);
  setPresentationFlag(false);
}

void VantoLicensingUpdateCoordinator::snoozeAutomaticUpdate() {
  const basis::Date reminder = configuration_.now().addingTimeInterval(21600);
  automaticUpdateReminderNotBefore_ = reminder;
  clearPendingAutomaticUpdate();
  forgetDisplayedFeedEntry(updateType());
  removeKey(preferences_.keys.lastUpdateDisplayedTimeKey);
  rescheduleNextCheck(reminder);
}

bool VantoLicensingUpdateCoordinator::isAutomaticUpdateSnoozed() {
  if (!automaticUpdateReminderNotBefore_) return false;
  if (*automaticUpdateReminderNotBefore_ > configuration_.now()) {
    rescheduleNextCheck(*automaticUpdateReminderNotBefore_);
    return true;
  }
  automaticUpdateReminderNotBefore_.reset();
  return false;
}

bool VantoLicensingUpdateCoordinator::hasDeferredOrSnoozedAutomaticUpdate() {
  if (presentationState_.hasPendingAutomaticUpdatePrompt) return true;
  return isAutomaticUpdateSnoozed();
}

void VantoLicensingUpdateCoordinator::rescheduleNextCheck(basis::Date date) {
  const basis::Date now = configuration_.now();
  const double interval = std::max(0.0, date.timeIntervalSince(now));
  resolvedSleepInterval_ = interval;
  preferences_.defaults->set(preferences_.keys.lastCheckTimeKey, preferences_.makeStoredDateString(now));
  preferences_.defaults->set(preferences_.keys.lastCheckIntervalKey, interval);
  preferences_.defaults->synchronize();
  scheduleChangeSubject_.send({interval, now.addingTimeInterval(interval)});
}

bool VantoLicensingUpdateCoordinator::presentPendingAutomaticUpdatePrompt() {
  if (!pendingAutomaticUpdateFeed_) return false;
  const std::weak_ptr<VantoLicensingUpdateCoordinator> weak = weak_from_this();
  const bool shown = dependencies_.presentUpdatePrompt(
      makePromptInput(*pendingAutomaticUpdateFeed_), [weak](const VantoUpdatePromptAction& a) {
        if (auto self = weak.lock()) self->handlePromptAction(a, PromptSource::automaticToolbar);
      });
  if (!shown) dependencies_.logDetailed(QStringLiteral("UpdateCoordinator: update prompt not presented"));
  return shown;
}

bool VantoLicensingUpdateCoordinator::completeManualCheck(VantoLicensingUpdateCheckMode mode) {
  if (mode != VantoLicensingUpdateCheckMode::manual || !isShowingNoUpdatesFoundDialog_) return false;
  const bool wasBeta = preferences_.userPrefersBetaReleases();
  VantoUpdateManualCheckCompletionInput input;
  input.shouldShowNoUpdatesFoundDialog = isShowingNoUpdatesFoundDialog_;
  input.updateCheckPerformedOK = updateCheckPerformedOK_;
  input.applicationName = configuration_.applicationName();
  input.shouldOfferBetaToggle = preferences_.shouldOfferBetaToggle();
  input.betaToggleEnabled = wasBeta;
  input.localizationBundle = configuration_.localizationBundle;
  const VantoUpdateManualCheckCompletionResult result = dependencies_.presentManualCheckCompletionAlert(input);
  if (result.selectedBetaToggleState && *result.selectedBetaToggleState != wasBeta) {
    const bool now = *result.selectedBetaToggleState;
    preferences_.trackBetaPreferenceChange(now);
    preferences_.setUserPrefersBetaReleases(now);
    preferences_.didChangeBetaPreference();
  }
  if (result.shouldClearNoUpdatesFoundDialog) isShowingNoUpdatesFoundDialog_ = false;
  return result.selectedBetaToggleState == true && !wasBeta;
}

VantoLicensingUpdateSchedule VantoLicensingUpdateCoordinator::recordCheckSchedule() {
  const basis::Date now = configuration_.now();
  preferences_.defaults->set(preferences_.keys.lastCheckTimeKey, preferences_.makeStoredDateString(now));
  preferences_.defaults->set(preferences_.keys.lastCheckIntervalKey, resolvedSleepInterval_);
  preferences_.defaults->synchronize();
  return {resolvedSleepInterval_, now.addingTimeInterval(resolvedSleepInterval_)};
}

VantoLicensingUpdateSchedule VantoLicensingUpdateCoordinator::initialSchedule() {
  const basis::Value stored = preferences_.defaults->objectForKey(preferences_.keys.lastCheckIntervalKey);
  double interval = 0;
  if (const auto whole = stored.toInt64())
    interval = static_cast<double>(*whole);
  else if (const auto real = stored.toDouble(); real && std::isfinite(*real))
    interval = std::trunc(*real);
  if (interval == 0) interval = configuration_.defaultSleepInterval;
  if (configuration_.betaSleepInterval) interval = *configuration_.betaSleepInterval;
  resolvedSleepInterval_ = interval;
  if (configuration_.isDebugBuild) return {interval, basis::Date::distantPast()};
  const basis::Value lastText = preferences_.defaults->objectForKey(preferences_.keys.lastCheckTimeKey);
  const QString* lastString = lastText.stringIf();
  const auto last = preferences_.parseStoredDate(lastString ? std::optional<QString>(*lastString) : std::nullopt);
  if (last) return {interval, last->addingTimeInterval(interval)};
  return {interval, basis::Date::distantPast()};
}

VantoLicensingUpdateSchedule VantoLicensingUpdateCoordinator::scheduleAfterFailedCheck(std::exception_ptr error,
                                                                                       VantoLicensingUpdateCheckMode mode) {
  resolvedSleepInterval_ = 3600;
  std::optional<VantoLicensingUpdatesFeedExecutionError> execution;
  try {
    if (error) std::rethrow_exception(error);
  } catch (const VantoLicensingUpdatesFeedExecutionError& e) {
    execution = e;
  } catch (...) {
  }
  if (mode == VantoLicensingUpdateCheckMode::manual && execution) {
    using Case = VantoLicensingUpdatesFeedExecutionError::Case;
    switch (execution->errorCase()) {
      case Case::feedFailedToFetch:
        break;
      case Case::invalidResolvedURL:
        dependencies_.logError(QStringLiteral("UpdateCoordinator: invalid resolved feed URL: ") + execution->url());
        break;
      case Case::feedNotFound:
        dependencies_.logWarning(QStringLiteral("UpdateCoordinator: update feed was empty"));
        break;
      case Case::feedFailedToParse:
        dependencies_.logWarning(QStringLiteral("UpdateCoordinator: unable to parse update feed: ") +
                                 execution->description());
        break;
    }
    isShowingNoUpdatesFoundDialog_ = false;
    checkingUpdateProgressWindow_ = dependencies_.hideProgressWindow(checkingUpdateProgressWindow_);
    // A failed download already told the user (with the offline flag); once is enough.
    if (!didPresentFetchFailureAlert_)
      dependencies_.presentUnableToCheckForUpdatesAlert(false, configuration_.localizationBundle);
  }
  dependencies_.logError(QStringLiteral("UpdateCoordinator: update feed check failed: ") + describe(error));
  return {3600, configuration_.now().addingTimeInterval(3600)};
}

void VantoLicensingUpdateCoordinator::hideCheckingProgressWindow() {
  checkingUpdateProgressWindow_ = dependencies_.hideProgressWindow(checkingUpdateProgressWindow_);
}

void VantoLicensingUpdateCoordinator::dismissUpdateInterface() {
  dependencies_.dismissUpdatePrompt();
  hideCheckingProgressWindow();
}

void VantoLicensingUpdateCoordinator::recordUpdateDisplayed() {
  preferences_.defaults->set(preferences_.keys.lastUpdateDisplayedTimeKey,
                             preferences_.makeStoredDateString(configuration_.now()));
  preferences_.defaults->synchronize();
}

void VantoLicensingUpdateCoordinator::forgetDisplayedFeedEntry(const QString& type) {
  auto news = preferences_.defaults->dictionaryForKey(preferences_.keys.newsDictionaryKey).value_or(NewsDictionary());
  news.remove(type);
  preferences_.defaults->set(preferences_.keys.newsDictionaryKey, news);
  preferences_.defaults->synchronize();
}

void VantoLicensingUpdateCoordinator::storePendingAutomaticUpdateFeed(const FeedEntry& feed) {
  // Feed entries have text keys already; what remains is whether the binary form can hold them.
  bool storable = !feed.isEmpty();
  if (storable) {
    try {
      basis::writePropertyList(basis::Value(feed), basis::PropertyListFormat::Binary);
    } catch (const std::exception&) {
      storable = false;
    }
  }
  if (storable)
    preferences_.defaults->set(preferences_.keys.pendingAutomaticUpdateFeedKey, feed);
  else
    preferences_.defaults->removeObject(preferences_.keys.pendingAutomaticUpdateFeedKey);
  preferences_.defaults->synchronize();
}

std::optional<FeedEntry> VantoLicensingUpdateCoordinator::loadStoredPendingAutomaticUpdateFeed() const {
  return preferences_.defaults->dictionaryForKey(preferences_.keys.pendingAutomaticUpdateFeedKey);
}

void VantoLicensingUpdateCoordinator::restorePendingAutomaticUpdate() {
  const auto stored = loadStoredPendingAutomaticUpdateFeed();
  if (!stored) return;
  if (!isStoredAutomaticUpdateApplicable(*stored)) {
    clearPendingAutomaticUpdate();
    return;
  }
  pendingAutomaticUpdateFeed_ = *stored;
  setPresentationFlag(true);
}

VantoLicensingUpdatesFeedHostContext VantoLicensingUpdateCoordinator::makeFeedHostContext(bool isManualCheck,
                                                                                          basis::Date now) const {
  VantoLicensingUpdatesFeedHostContext h;
  h.appVersion = configuration_.applicationVersion();
  h.appBuild = runningBuild().value_or(0);
  const SystemVersion system = SystemVersion::fromOsRelease();
  h.currentOSVersion = VantoLicensingUpdatesFeedHostContext::operatingSystemVersionText(system.major, system.minor,
                                                                                        system.patch);
  const QStringList localizations = configuration_.bundle.preferredLocalizations();
  if (!localizations.isEmpty()) h.preferredLanguageCode = localizations.first();
  h.distributionChannel = configuration_.distributionChannel;
  h.isManualCheck = isManualCheck;
  h.userPrefersBetaReleases = preferences_.userPrefersBetaReleases();
  h.shouldApplyUserStaggering = configuration_.shouldApplyUserStaggering;
  h.userStaggerGroup = configuration_.isDebugBuild ? 0 : preferences_.userStaggerGroup();
  h.now = now;
  h.isDebugBuild = configuration_.isDebugBuild;
  h.isBetaBuild = configuration_.isBetaBuild;
  return h;
}

bool VantoLicensingUpdateCoordinator::isStoredAutomaticUpdateApplicable(const FeedEntry& feed) const {
  if (feedString(feed, VantoUpdateFeedKeys::type) != updateType()) return false;
  if (feedString(feed, VantoUpdateFeedKeys::url).isEmpty()) return false;
  if (feedString(feed, VantoUpdateFeedKeys::currentVersion).isEmpty()) return false;
  const auto context = makeFeedHostContext(false, configuration_.now()).makeApplicabilityInput();
  const auto result =
      VantoUpdateFeedEligibilityEvaluator().evaluateApplicability(feed, context, defaultVersionComparator());
  return result.shouldProcessFeed && result.resolvedFeedIdentifier;
}

void VantoLicensingUpdateCoordinator::concludeUpdateHandling(const FeedEntry& feed, bool clearPending,
                                                             bool keepPendingRecoveryRecord) {
  if (clearPending) {
    clearPendingAutomaticUpdate();
  } else if (pendingAutomaticUpdateFeed_) {
    const auto pendingId = feedIdentifier(*pendingAutomaticUpdateFeed_);
    const auto id = feedIdentifier(feed);
    if (pendingId && id && *pendingId == *id) clearPendingAutomaticUpdate();
  }
  if (!keepPendingRecoveryRecord) removeKey(pendingRecoveryKey);
  forgetDisplayedFeedEntry(updateType());
}

// ---- recovery records ---------------------------------------------------------------

std::optional<VantoLicensingPendingManualUpdateRecovery> VantoLicensingUpdateCoordinator::pendingManualUpdateRecovery(
    const QString& key) const {
  const auto stored = preferences_.defaults->dictionaryForKey(key);
  if (!stored) return std::nullopt;
  const auto& d = *stored;
  const QString* urlText = d.value(QStringLiteral("url")).stringIf();
  if (!urlText) return std::nullopt;
  const QUrl url(*urlText, QUrl::StrictMode);
  if (!url.isValid() || !isWebURL(url)) return std::nullopt;
  const basis::Value sourceVersion = d.value(QStringLiteral("sourceVersion"));
  const basis::Value sourceBuild = d.value(QStringLiteral("sourceBuild"));
  const basis::Value targetVersion = d.value(QStringLiteral("targetVersion"));
  const basis::Value targetBuild = d.value(QStringLiteral("targetBuild"));
  if (!sourceVersion.isString() || !sourceBuild.isInteger() || !targetVersion.isString() || !targetBuild.isInteger())
    return std::nullopt;
  VantoLicensingPendingManualUpdateRecovery record{url, *sourceVersion.stringIf(), *sourceBuild.toInt64(),
                                                   *targetVersion.stringIf(), *targetBuild.toInt64(), std::nullopt};
  if (const QString* attempt = d.value(QStringLiteral("attemptIdentifier")).stringIf())
    record.attemptIdentifier = *attempt;
  return record;
}

std::optional<QUrl> VantoLicensingUpdateCoordinator::manualUpdateURL(const FeedEntry& feed) const {
  if (configuration_.manualUpdateURL)
    if (auto configured = configuration_.manualUpdateURL()) return configured;
  return webURL(feedString(feed, VantoUpdateFeedKeys::url));
}

void VantoLicensingUpdateCoordinator::recordPendingManualUpdateRecovery(const FeedEntry& feed,
                                                                        const std::optional<QString>& attemptIdentifier) {
  removeKey(completedRecoveryKey);
  const auto url = manualUpdateURL(feed);
  const auto sourceBuild = runningBuild();
  const QString targetVersion = feedString(feed, VantoUpdateFeedKeys::currentVersion);
  const auto targetBuild = decimal(feedString(feed, VantoUpdateFeedKeys::currentBuild));
  if (!url || !sourceBuild || targetVersion.isEmpty() || !targetBuild) {
    removeKey(pendingRecoveryKey);
    return;
  }
  const VantoLicensingPendingManualUpdateRecovery record{*url,          configuration_.applicationVersion(),
                                                         *sourceBuild,  targetVersion,
                                                         *targetBuild,  attemptIdentifier};
  preferences_.defaults->set(pendingRecoveryKey, record.dictionaryRepresentation());
  preferences_.defaults->synchronize();
}

void VantoLicensingUpdateCoordinator::markPendingRecoveryCompleted() {
  const auto record = pendingManualUpdateRecovery(pendingRecoveryKey);
  if (record) preferences_.defaults->set(completedRecoveryKey, record->dictionaryRepresentation());
  preferences_.defaults->removeObject(pendingRecoveryKey);
  preferences_.defaults->synchronize();
}

std::optional<QUrl> VantoLicensingUpdateCoordinator::takePendingRecoveryURL() {
  const auto record = pendingManualUpdateRecovery(pendingRecoveryKey);
  removeKey(pendingRecoveryKey);
  if (!record) return std::nullopt;
  return record->url;
}

std::optional<QUrl> VantoLicensingUpdateCoordinator::takeCompletedRecoveryURL() {
  const auto record = pendingManualUpdateRecovery(completedRecoveryKey);
  removeKey(completedRecoveryKey);
  if (!record) return std::nullopt;
  return record->url;
}

std::optional<QString> VantoLicensingUpdateCoordinator::preferredFailureReportAttemptIdentifier() const {
  if (const auto pending = pendingManualUpdateRecovery(pendingRecoveryKey); pending && pending->attemptIdentifier)
    return pending->attemptIdentifier;
  if (const auto completed = pendingManualUpdateRecovery(completedRecoveryKey)) return completed->attemptIdentifier;
  return std::nullopt;
}

namespace {
bool isSameBuild(const VantoLicensingPendingManualUpdateRecovery& r) {
  return r.sourceBuild == r.targetBuild &&
         VantoVersionComparator::compareVersion(r.sourceVersion, r.targetVersion) == ComparisonResult::Same;
}
bool attemptsMatch(const std::optional<QString>& a, const std::optional<QString>& b) {
  return a == b;
}
} // namespace

bool VantoLicensingUpdateCoordinator::isPendingRecoverySameBuild() const {
  const auto record = pendingManualUpdateRecovery(pendingRecoveryKey);
  return record && isSameBuild(*record);
}

bool VantoLicensingUpdateCoordinator::pendingRecoveryStillApplies() {
  if (!pendingManualUpdateRecovery(pendingRecoveryKey)) {
    removeKey(pendingRecoveryKey);
    return false;
  }
  return !isPendingRecoveryTargetRunning();
}

// ---- install hand-off ---------------------------------------------------------------

std::optional<QString> VantoLicensingUpdateCoordinator::installableArtifactURLString(const FeedEntry& feed,
                                                                                     const QString& key) {
  const QString value = feedString(feed, key);
  if (value.isEmpty()) return std::nullopt;
  const QUrl url(value, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
  if (url.path().isEmpty() || url.path() == QLatin1String("/")) return std::nullopt;
  const QString scheme = url.scheme().toLower();
  if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && url.host().isEmpty())
    return std::nullopt;
  return value;
}

bool VantoLicensingUpdateCoordinator::declaresAppBundleInstaller(const FeedEntry& feed) {
  return feed.contains(VantoUpdateFeedKeys::appBundleInstallerURL);
}

std::optional<VantoAppBundleUpdateHostIdentity> VantoLicensingUpdateCoordinator::makeHostIdentity() const {
  const auto bundleIdentifier = configuration_.bundleIdentifier();
  if (!bundleIdentifier || bundleIdentifier->isEmpty()) return std::nullopt;
  const auto build = runningBuild();
  if (!build) return std::nullopt;
  return VantoAppBundleUpdateHostIdentity{*bundleIdentifier, configuration_.applicationVersion(), *build,
                                          configuration_.expectedTeamIdentifier, true};
}

std::optional<QString> VantoLicensingUpdateCoordinator::installerErrorMessage(std::exception_ptr error) const {
  const auto installer = installerErrorOf(error);
  if (!installer) return std::nullopt;
  using Case = VantoUpdateInstallerError::Case;
  const basis::Bundle& bundle = configuration_.localizationBundle;
  switch (installer->errorCase) {
    case Case::invalidArchive:
    case Case::noAppBundleFound:
    case Case::multipleAppBundlesFound:
    case Case::missingExecutable:
      return updaterString(bundle, QStringLiteral("The downloaded update archive is not valid."));
    case Case::bundleIdentifierMismatch:
      return updaterString(bundle, QStringLiteral("The downloaded update does not match this copy of %@."),
                           {configuration_.applicationName()});
    case Case::teamIdentifierMismatch:
    case Case::signatureValidationFailed:
      return updaterString(bundle, QStringLiteral("The downloaded update could not be verified."));
    case Case::nonNewerBundleVersion:
      return updaterString(bundle, QStringLiteral("The downloaded update is not newer than the installed app."));
    case Case::minimumOSVersionUnsupported:
      return updaterString(bundle, QStringLiteral("The downloaded update requires a newer version of macOS."));
    default:
      return std::nullopt;
  }
}

QString VantoLicensingUpdateCoordinator::launchProgressLine(const VantoAppBundleInstallerLaunchProgress& event) {
  using Kind = VantoAppBundleInstallerLaunchProgress::Kind;
  QString line;
  switch (event.kind) {
    case Kind::handoffStarted:
      line = QStringLiteral("UpdateCoordinator: installer handoff started");
      break;
    case Kind::authorizationRequired:
      line = QStringLiteral("UpdateCoordinator: installer authorization required destinationParentWritable=") +
             flag(event.destinationParentIsWritable) + QStringLiteral(" ownerPreservationAvailable=") +
             flag(event.canPreserveInstalledOwnership);
      break;
    case Kind::authorizationBegan:
      line = QStringLiteral("UpdateCoordinator: installer authorization began");
      break;
    case Kind::authorizationEnded:
      line = QStringLiteral("UpdateCoordinator: installer authorization ended elapsedMilliseconds=") +
             QString::number(std::round(static_cast<double>(event.elapsedNanoseconds) / 1000000.0), 'f', 0);
      break;
    case Kind::jobSubmitted:
      line = QStringLiteral("UpdateCoordinator: installer launchd job submitted");
      break;
  }
  return line;
}

void VantoLicensingUpdateCoordinator::logInstallerFlowFailure(std::exception_ptr error, const FeedEntry& feed) const {
  const auto bundleIdentifier = configuration_.bundleIdentifier();
  const auto helper = dependencies_.helperExecutableURL();
  dependencies_.logError(
      QStringLiteral("UpdateCoordinator: installer flow failed error=") + describe(error) +
      QStringLiteral(" feedVersion=") + feedValue(feed, VantoUpdateFeedKeys::currentVersion) +
      QStringLiteral(" feedBuild=") + feedValue(feed, VantoUpdateFeedKeys::currentBuild) +
      QStringLiteral(" appInstaller=") + feedValue(feed, VantoUpdateFeedKeys::appBundleInstallerURL) +
      QStringLiteral(" legacyInstaller=") + feedValue(feed, VantoUpdateFeedKeys::installerURL) +
      QStringLiteral(" runningBundleID=") + logValue(bundleIdentifier) + QStringLiteral(" runningVersion=") +
      cleanedDiagnosticValue(configuration_.applicationVersion()) + QStringLiteral(" runningBuild=") +
      cleanedDiagnosticValue(configuration_.applicationBuild()) + QStringLiteral(" appPath=") +
      cleanedDiagnosticValue(configuration_.installedApplicationURL()) + QStringLiteral(" helperPath=") +
      logValue(helper));
  const auto installer = installerErrorOf(error);
  if (installer && installer->errorCase == VantoUpdateInstallerError::Case::bundleIdentifierMismatch)
    dependencies_.logError(QStringLiteral("UpdateCoordinator: app-bundle update rejected because the staged app "
                                          "bundle identifier did not match runningBundleID=") +
                           logValue(bundleIdentifier));
}

void VantoLicensingUpdateCoordinator::logLegacyInstallerFailure(std::exception_ptr error, const FeedEntry& feed) const {
  dependencies_.logError(QStringLiteral("UpdateCoordinator: legacy package installer fallback failed error=") +
                         describe(error) + QStringLiteral(" appInstaller=") +
                         feedValue(feed, VantoUpdateFeedKeys::appBundleInstallerURL) +
                         QStringLiteral(" legacyInstaller=") + feedValue(feed, VantoUpdateFeedKeys::installerURL));
}

void VantoLicensingUpdateCoordinator::reportFailure(const FeedEntry& feed, PromptSource source,
                                                    VantoUpdateManualUpdateFailurePhase phase,
                                                    const std::optional<QString>& message, bool keep) {
  const bool clearPending = source == PromptSource::automaticToolbar;
  const auto url = manualUpdateURL(feed);
  if (!url) {
    if (phase == VantoUpdateManualUpdateFailurePhase::download)
      dependencies_.presentDownloadFailedAlert(configuration_.localizationBundle, message);
    else
      dependencies_.presentInstallationFailedAlert(configuration_.localizationBundle, message);
    concludeUpdateHandling(feed, clearPending, false);
    return;
  }
  dependencies_.presentManualUpdateAlert(configuration_.localizationBundle, message, *url, phase);
  concludeUpdateHandling(feed, clearPending, keep);
}

void VantoLicensingUpdateCoordinator::reportFailure(const FeedEntry& feed, PromptSource source, std::exception_ptr error,
                                                    bool keep) {
  reportFailure(feed, source, phaseOf(error), installerErrorMessage(error), keep);
}

bool VantoLicensingUpdateCoordinator::shouldFallBackToLegacyInstaller(std::exception_ptr error,
                                                                      const FeedEntry& feed) const {
  const auto installer = installerErrorOf(error);
  if (!installer) return false;
  using Case = VantoUpdateInstallerError::Case;
  if (installer->errorCase != Case::replacementHelperLaunchFailed &&
      installer->errorCase != Case::replacementHelperUnavailable)
    return false;
  return installableArtifactURLString(feed, VantoUpdateFeedKeys::installerURL).has_value();
}

basis::Task<void> VantoLicensingUpdateCoordinator::launchLegacyPackageInstaller(FeedEntry feed, PromptSource,
                                                                                QString reason) {
  const auto legacy = installableArtifactURLString(feed, VantoUpdateFeedKeys::installerURL);
  dependencies_.logWarning(text("UpdateCoordinator: launching legacy package installer reason=") + reason +
                           text(" legacyInstaller=") + (legacy ? *legacy : text("<empty>")));
  const QString path = co_await dependencies_.installUpdateFromFeed(feed, configuration_.applicationName(),
                                                                    configuration_.localizationBundle,
                                                                    text("%@ Installer.pkg"), text("Installer"));
  dependencies_.logDetailed(text("UpdateCoordinator: legacy package installer launched path=") + path);
  removeKey(pendingRecoveryKey);
  clearPendingAutomaticUpdate();
}

basis::Task<bool> VantoLicensingUpdateCoordinator::fallBackToLegacyInstallerIfPossible(std::exception_ptr error,
                                                                                       FeedEntry feed,
                                                                                       PromptSource source) {
  if (!shouldFallBackToLegacyInstaller(error, feed)) co_return false;
  dependencies_.logWarning(text("UpdateCoordinator: seamless update helper failed before app termination; falling "
                                "back to legacy package installer error=") +
                           describe(error));
  std::exception_ptr legacyError;
  try {
    co_await launchLegacyPackageInstaller(feed, source, text("seamless helper pre-handoff failure"));
  } catch (...) {
    legacyError = std::current_exception();
  }
  if (legacyError) {
    logLegacyInstallerFailure(legacyError, feed);
    reportFailure(feed, source, legacyError, false);
  }
  co_return true;
}

basis::Task<void> VantoLicensingUpdateCoordinator::installSelectedUpdate(FeedEntry feed, PromptSource source) {
  if (isInstallingSelectedUpdate_) {
    dependencies_.logWarning(
        text("UpdateCoordinator: ignoring install request because an update install is already in progress"));
    co_return;
  }
  isInstallingSelectedUpdate_ = true;
  // Keeps the coordinator alive while the install awaits the machinery.
  const auto self = shared_from_this();
  using Case = VantoUpdateInstallerError::Case;

  if (installableArtifactURLString(feed, VantoUpdateFeedKeys::appBundleInstallerURL)) {
    const auto helper = dependencies_.helperExecutableURL();
    if (!helper) {
      dependencies_.logError(text("UpdateCoordinator: seamless update helper is missing from app bundle"));
      const auto unavailable =
          std::make_exception_ptr(VantoUpdateInstallerException(VantoUpdateInstallerError(Case::replacementHelperUnavailable)));
      const bool handled = co_await fallBackToLegacyInstallerIfPossible(unavailable, feed, source);
      if (!handled) reportFailure(feed, source, VantoUpdateManualUpdateFailurePhase::installation, std::nullopt, false);
      isInstallingSelectedUpdate_ = false;
      co_return;
    }
    const auto host = makeHostIdentity();
    if (!host) {
      dependencies_.logError(text("UpdateCoordinator: seamless update host identity could not be resolved"));
      reportFailure(feed, source, VantoUpdateManualUpdateFailurePhase::installation, std::nullopt, false);
      isInstallingSelectedUpdate_ = false;
      co_return;
    }
    const QString attempt = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    recordPendingManualUpdateRecovery(feed, attempt);
    std::exception_ptr failure;
    std::optional<VantoAppBundleReplacementRequest> handedOver;
    try {
      handedOver = co_await dependencies_.installAppBundleUpdateFromFeed(
          feed, configuration_.applicationName(), configuration_.localizationBundle,
          configuration_.installedApplicationURL(), *host, helper, text("SeamlessInstaller"), attempt);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) {
      dependencies_.logDetailed(text("UpdateCoordinator: seamless update helper launched for ") +
                                handedOver->installedApplicationURL);
      clearPendingAutomaticUpdate();
      dependencies_.terminateApplication();
      co_return;
    }
    const auto installer = installerErrorOf(failure);
    if (installer && installer->errorCase == Case::authorizationCancelled) {
      dependencies_.logDetailed(text("UpdateCoordinator: installer authorization canceled status=") +
                                QString::number(installer->status.value_or(0)));
      removeKey(pendingRecoveryKey);
      dependencies_.presentUpdateCancelledAlert(configuration_.localizationBundle);
      isInstallingSelectedUpdate_ = false;
      co_return;
    }
    logInstallerFlowFailure(failure, feed);
    if (co_await fallBackToLegacyInstallerIfPossible(failure, feed, source)) {
      isInstallingSelectedUpdate_ = false;
      co_return;
    }
    const bool keep = installer && (installer->errorCase == Case::replacementHelperProtocolFailure ||
                                    installer->errorCase == Case::replacementHelperLaunchTimedOut);
    reportFailure(feed, source, failure, keep);
  } else if (declaresAppBundleInstaller(feed)) {
    dependencies_.logError(text("UpdateCoordinator: selected update has an unusable app-ZIP URL"));
    reportFailure(feed, source, VantoUpdateManualUpdateFailurePhase::download, std::nullopt, false);
  } else if (installableArtifactURLString(feed, VantoUpdateFeedKeys::installerURL)) {
    std::exception_ptr failure;
    try {
      co_await launchLegacyPackageInstaller(feed, source, text("package-only update"));
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      logLegacyInstallerFailure(failure, feed);
      reportFailure(feed, source, failure, false);
    }
  } else {
    dependencies_.logError(text("UpdateCoordinator: selected update has no installable artifact URL"));
    reportFailure(feed, source, VantoUpdateManualUpdateFailurePhase::download, std::nullopt, false);
  }
  isInstallingSelectedUpdate_ = false;
}

// ---- failure-report recovery --------------------------------------------------------

bool VantoLicensingUpdateCoordinator::isPendingRecoveryTargetRunning() const {
  const auto r = pendingManualUpdateRecovery(pendingRecoveryKey);
  const auto running = runningBuild();
  if (!r || !running) return false;
  if (r->sourceBuild < r->targetBuild) return *running >= r->targetBuild;
  return VantoVersionComparator::compareVersion(r->targetVersion, r->sourceVersion) == ComparisonResult::Descending &&
         *running >= r->targetBuild &&
         VantoVersionComparator::compareVersion(configuration_.applicationVersion(), r->targetVersion) !=
             ComparisonResult::Ascending;
}

bool VantoLicensingUpdateCoordinator::isRunningNewerThanCompletedRecoveryTarget() const {
  const auto r = pendingManualUpdateRecovery(completedRecoveryKey);
  const auto running = runningBuild();
  if (!r || !running) return false;
  return r->targetBuild < *running ||
         (r->targetBuild == *running &&
          VantoVersionComparator::compareVersion(configuration_.applicationVersion(), r->targetVersion) ==
              ComparisonResult::Descending);
}

bool VantoLicensingUpdateCoordinator::isCompletedRecoveryTargetRunning() const {
  const auto r = pendingManualUpdateRecovery(completedRecoveryKey);
  const auto running = runningBuild();
  if (!r || !running) return false;
  return r->targetBuild < *running ||
         (r->targetBuild == *running &&
          (r->sourceBuild < *running ||
           VantoVersionComparator::compareVersion(configuration_.applicationVersion(), r->targetVersion) !=
               ComparisonResult::Ascending));
}

bool VantoLicensingUpdateCoordinator::isSameBuildFailureOfCompletedRecovery(
    const VantoAppBundleUpdateFailureReport& report) const {
  const auto r = pendingManualUpdateRecovery(completedRecoveryKey);
  return r && isSameBuild(*r) && r->attemptIdentifier && report.attemptIdentifier &&
         *r->attemptIdentifier == *report.attemptIdentifier;
}

bool VantoLicensingUpdateCoordinator::isStaleSameBuildFailure(const VantoAppBundleUpdateFailureReport& report) const {
  const auto r = pendingManualUpdateRecovery(completedRecoveryKey);
  return r && isSameBuild(*r) && r->attemptIdentifier &&
         (!report.attemptIdentifier || *report.attemptIdentifier != *r->attemptIdentifier);
}

bool VantoLicensingUpdateCoordinator::isFailureOfCompletedRecoveryAttempt(
    const VantoAppBundleUpdateFailureReport& report) const {
  const auto r = pendingManualUpdateRecovery(completedRecoveryKey);
  return r && attemptsMatch(r->attemptIdentifier, report.attemptIdentifier);
}

bool VantoLicensingUpdateCoordinator::isFailureOfPreviousCompletedHandoff(
    const VantoAppBundleUpdateFailureReport& report) const {
  const auto r = pendingManualUpdateRecovery(completedRecoveryKey);
  return r && r->attemptIdentifier && report.attemptIdentifier && *r->attemptIdentifier != *report.attemptIdentifier;
}

std::optional<bool> VantoLicensingUpdateCoordinator::pendingRecoveryMatchesFailure(
    const VantoAppBundleUpdateFailureReport& report) const {
  const auto r = pendingManualUpdateRecovery(pendingRecoveryKey);
  if (!r) return std::nullopt;
  return attemptsMatch(r->attemptIdentifier, report.attemptIdentifier);
}

void VantoLicensingUpdateCoordinator::resetRetryState() {
  isInstallerFailureReportRetryScheduled_ = false;
  retryAttemptsRemaining_ = 3;
}

void VantoLicensingUpdateCoordinator::alertForFailure(const std::optional<QUrl>& url) {
  if (url)
    dependencies_.presentManualUpdateAlert(configuration_.localizationBundle, std::nullopt, *url,
                                           VantoUpdateManualUpdateFailurePhase::installation);
  else
    dependencies_.presentInstallationFailedAlert(configuration_.localizationBundle, std::nullopt);
}

void VantoLicensingUpdateCoordinator::processInstallerFailureReport() {
  const auto bundleIdentifier = configuration_.bundleIdentifier ? configuration_.bundleIdentifier() : std::nullopt;
  if (!bundleIdentifier || bundleIdentifier->isEmpty()) return;
  const auto report = dependencies_.consumeFailureReport(*bundleIdentifier, preferredFailureReportAttemptIdentifier());
  if (!report) {
    if (isPendingRecoveryTargetRunning()) {
      resetRetryState();
      markPendingRecoveryCompleted();
    } else {
      scheduleInstallerFailureReportRetryIfNeeded();
    }
    return;
  }
  resetRetryState();
  const QString& why = report->errorDescription;
  const auto forget = [this] { forgetDisplayedFeedEntry(updateType()); };
  if (isRunningNewerThanCompletedRecoveryTarget()) {
    dependencies_.logWarning(QStringLiteral("UpdateCoordinator: ignoring late seamless update helper failure because a "
                                            "newer target build is already running: ") + why);
    removeKey(completedRecoveryKey);
    forget();
  } else if (isSameBuildFailureOfCompletedRecovery(*report)) {
    const auto url = takeCompletedRecoveryURL();
    dependencies_.logError(QStringLiteral("UpdateCoordinator: same-build seamless update helper failed after retry "
                                          "expiry: ") + why);
    alertForFailure(url);
    forget();
  } else if (isStaleSameBuildFailure(*report)) {
    dependencies_.logWarning(QStringLiteral("UpdateCoordinator: ignoring stale same-build seamless update helper "
                                            "failure for a previous handoff: ") + why);
    forget();
  } else if (isPendingRecoveryTargetRunning()) {
    dependencies_.logWarning(QStringLiteral("UpdateCoordinator: ignoring stale seamless update helper failure because "
                                            "target build is already running: ") + why);
    markPendingRecoveryCompleted();
    forget();
  } else if (isCompletedRecoveryTargetRunning()) {
    dependencies_.logWarning(QStringLiteral("UpdateCoordinator: ignoring late stale seamless update helper failure "
                                            "because target build is already running: ") + why);
    removeKey(completedRecoveryKey);
    forget();
  } else if (isFailureOfCompletedRecoveryAttempt(*report)) {
    dependencies_.logWarning(QStringLiteral("UpdateCoordinator: ignoring late seamless update helper failure because "
                                            "the recovery has already been handled: ") + why);
    removeKey(completedRecoveryKey);
    forget();
  } else if (isFailureOfPreviousCompletedHandoff(*report)) {
    dependencies_.logWarning(QStringLiteral("UpdateCoordinator: ignoring stale seamless update helper failure for a "
                                            "previous completed handoff: ") + why);
    forget();
  } else if (const auto completedURL = takeCompletedRecoveryURL()) {
    dependencies_.logError(QStringLiteral("UpdateCoordinator: late seamless update helper failed after manual "
                                          "recovery: ") + why);
    alertForFailure(completedURL);
    forget();
  } else if (const auto matches = pendingRecoveryMatchesFailure(*report); !matches || *matches) {
    const auto url = takePendingRecoveryURL();
    dependencies_.logError(QStringLiteral("UpdateCoordinator: seamless update helper failed: ") + why);
    alertForFailure(url);
    forget();
  } else {
    dependencies_.logWarning(QStringLiteral("UpdateCoordinator: ignoring stale seamless update helper failure for a "
                                            "previous handoff: ") + why);
    if (isPendingRecoveryTargetRunning()) {
      resetRetryState();
      markPendingRecoveryCompleted();
    } else {
      scheduleInstallerFailureReportRetryIfNeeded();
    }
  }
}

void VantoLicensingUpdateCoordinator::scheduleInstallerFailureReportRetryIfNeeded() {
  if (!pendingRecoveryStillApplies()) return;
  if (isInstallerFailureReportRetryScheduled_) return;
  if (retryAttemptsRemaining_ <= 0) {
    if (isPendingRecoverySameBuild()) {
      markPendingRecoveryCompleted();
      resetRetryState();
    } else {
      handleInstallerFailureReportRetryTimeout();
    }
    return;
  }
  const auto record = pendingManualUpdateRecovery(pendingRecoveryKey);
  const std::optional<QString> attempt = record ? record->attemptIdentifier : std::nullopt;
  --retryAttemptsRemaining_;
  isInstallerFailureReportRetryScheduled_ = true;
  const std::weak_ptr<VantoLicensingUpdateCoordinator> weak = weak_from_this();
  dependencies_.scheduleInstallerFailureReportRetry([weak, attempt] {
    auto self = weak.lock();
    if (!self) return;
    self->isInstallerFailureReportRetryScheduled_ = false;
    self->retryInstallerFailureReport(attempt);
  });
}

void VantoLicensingUpdateCoordinator::retryInstallerFailureReport(std::optional<QString> expectedAttemptIdentifier) {
  const auto record = pendingManualUpdateRecovery(pendingRecoveryKey);
  if (!record || !attemptsMatch(record->attemptIdentifier, expectedAttemptIdentifier)) return;
  processInstallerFailureReport();
}

void VantoLicensingUpdateCoordinator::handleInstallerFailureReportRetryTimeout() {
  resetRetryState();
  dependencies_.logError(
      QStringLiteral("UpdateCoordinator: seamless update helper did not write a failure report before retry timeout"));
  if (const auto record = pendingManualUpdateRecovery(pendingRecoveryKey)) {
    const QUrl url = record->url;
    markPendingRecoveryCompleted();
    dependencies_.presentManualUpdateAlert(configuration_.localizationBundle, std::nullopt, url,
                                           VantoUpdateManualUpdateFailurePhase::installation);
  } else {
    removeKey(pendingRecoveryKey);
    dependencies_.presentInstallationFailedAlert(configuration_.localizationBundle, std::nullopt);
  }
  forgetDisplayedFeedEntry(updateType());
}

} // namespace zentact
