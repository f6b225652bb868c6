#pragma once
// The application's update coordinator: turns update checks into what the user sees
// (the prompt now, or a pending automatic update with a six-hour snooze; the manual
// check's completion alert with its beta opt-in; the one-hour retry after a failure),
// hands a chosen update to the install machinery (seamless through the launcher
// service, or the installer package), and at the next start judges the installer's
// failure report against the recovery records it left in the user defaults.
//
// Everything application-specific arrives in three values: the host configuration, the
// host preferences and the dependencies (every operation with an outside effect), so
// the logic runs with substitutes and without windows.
//
// Threads: main thread only; checks and installs are tasks on the main queue, and the
// host runs one check at a time. Every closure handed to the feed run, the prompt and
// the retry timer holds the coordinator weakly and does nothing once it is gone, so the
// coordinator is made through create() and owned by a shared_ptr.

#include "updater/app/UIFacade.h"
#include "updater/feedrun/FeedRun.h"
#include "updater/installer/FailureReport.h"

#include "basis/defaults/UserDefaults.h"
#include "basis/notify/Signal.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace zentact {

enum class VantoLicensingUpdateCheckMode { automatic, manual, automaticTesting };
QString caseName(VantoLicensingUpdateCheckMode mode);

enum class VantoLicensingUpdatePresentationPolicy { immediate, deferredAutomaticToolbar };

struct VantoLicensingAutomaticUpdatePresentationState {
  bool hasPendingAutomaticUpdatePrompt = false;
  bool operator==(const VantoLicensingAutomaticUpdatePresentationState&) const = default;
};

struct VantoLicensingUpdateSchedule {
  double sleepInterval = 0;
  basis::Date nextWakeup;
  bool operator==(const VantoLicensingUpdateSchedule&) const = default;
};

struct VantoLicensingUpdateCheckResult {
  bool didProcessSelectedUpdate = false;
  double resolvedSleepInterval = 0;
  basis::Date nextWakeup;
  bool shouldRunManualRecheckAfterBetaOptIn = false;
  bool operator==(const VantoLicensingUpdateCheckResult&) const = default;
};

// Updater dates in the user defaults: the seconds since 1 January 2001 written with six
// decimals, locale-free ("%f").
QString makeNetworkDateString(basis::Date date);

struct VantoLicensingUpdateHostConfiguration {
  std::function<QString()> applicationName;
  std::function<QString()> applicationVersion;
  // Read as a decimal integer where a number is needed (0 when it is none).
  std::function<QString()> applicationBuild;
  QString applicationLogoImageName;
  std::function<std::optional<QString>()> bundleIdentifier;
  // The installed application's location (a path).
  std::function<QString()> installedApplicationURL;
  basis::Bundle bundle = basis::Bundle::main();
  basis::Bundle localizationBundle = basis::Bundle::main();
  std::function<QString()> feedURL;
  // A fixed manual-download page; none: the entry's own "url".
  std::function<std::optional<QUrl>()> manualUpdateURL;
  VantoLicensingUpdatesFeedServerTrustPolicy feedServerTrustPolicy;
  VantoLicensingUpdatesDistributionChannel distributionChannel = VantoLicensingUpdatesDistributionChannel::direct;
  std::optional<QString> expectedTeamIdentifier;
  VantoLicensingUpdatePresentationPolicy presentationPolicy = VantoLicensingUpdatePresentationPolicy::immediate;
  bool shouldApplyUserStaggering = true;
  bool isDebugBuild = false;
  bool isBetaBuild = false;
  double defaultSleepInterval = 72000;
  std::optional<double> betaSleepInterval;
  std::function<basis::Date()> now = [] { return basis::Date::now(); };
};

struct VantoLicensingUpdateHostPreferenceKeys {
  QString newsDictionaryKey = QStringLiteral("newsDict");
  QString lastUpdateDisplayedTimeKey = QStringLiteral("newsDisplayedTime");
  QString lastCheckTimeKey = QStringLiteral("newsTime");
  QString lastCheckIntervalKey = QStringLiteral("newsInterval");
  QString pendingAutomaticUpdateFeedKey = QStringLiteral("pendingAutomaticUpdateFeed");

  VantoLicensingUpdatesFeedRunPreferenceKeys feedRunPreferenceKeys() const {
    return {newsDictionaryKey, lastUpdateDisplayedTimeKey};
  }
};

struct VantoLicensingUpdateHostPreferences {
  std::shared_ptr<basis::UserDefaults> defaults;
  VantoLicensingUpdateHostPreferenceKeys keys;
  std::function<std::int64_t()> checkUpdatesAfterHours;
  std::function<bool()> userPrefersBetaReleases;
  std::function<void(bool)> setUserPrefersBetaReleases;
  std::function<bool()> shouldOfferBetaToggle;
  std::function<std::int64_t()> userStaggerGroup;
  std::function<void()> didChangeBetaPreference;
  std::function<void(bool)> trackBetaPreferenceChange;
  VantoLicensingUpdatesDisplayedDateParser parseStoredDate = displayedDate;
  std::function<QString(basis::Date)> makeStoredDateString = makeNetworkDateString;
};

// Every operation of the coordinator with an outside effect; all called on the main thread.
struct VantoLicensingUpdateCoordinatorDependencies {
  std::function<basis::Task<bool>(QString feedURL, QString applicationName, VantoLicensingUpdatesRunEnvironment,
                                  basis::Date now, VantoLicensingUpdatesRunPreferences,
                                  bool shouldConfirmNoUpdatesDialog, VantoLicensingUpdatesRunVolatileStateMutations,
                                  VantoUpdateFeedDisplayCallback, VantoLicensingUpdatesFeedExecutionHooks)>
      runFeedCheck;
  std::function<bool(const VantoUpdatePromptInput&, VantoUpdatePromptPresenter::ActionHandler)> presentUpdatePrompt;
  std::function<void()> dismissUpdatePrompt;
  std::function<QWidget*(const QString& title)> showProgressWindow;
  std::function<QWidget*(QWidget*)> hideProgressWindow;
  std::function<void(bool offline, const basis::Bundle&)> presentUnableToCheckForUpdatesAlert;
  std::function<void(const basis::Bundle&, const std::optional<QString>&)> presentDownloadFailedAlert;
  std::function<void(const basis::Bundle&, const std::optional<QString>&)> presentInstallationFailedAlert;
  std::function<void(const basis::Bundle&, const std::optional<QString>&, const QUrl&,
                     VantoUpdateManualUpdateFailurePhase)>
      presentManualUpdateAlert;
  std::function<void(const basis::Bundle&)> presentUpdateCancelledAlert;
  std::function<VantoUpdateManualCheckCompletionResult(const VantoUpdateManualCheckCompletionInput&)>
      presentManualCheckCompletionAlert;
  std::function<basis::Task<VantoAppBundleReplacementRequest>(
      FeedEntry, QString applicationName, basis::Bundle, QString installedApplicationURL,
      VantoAppBundleUpdateHostIdentity, std::optional<QString> helperExecutableURL, QString installerSubdirectoryName,
      std::optional<QString> attemptIdentifier)>
      installAppBundleUpdateFromFeed;
  std::function<basis::Task<QString>(FeedEntry, QString applicationName, basis::Bundle,
                                     QString defaultInstallerNameFormat, QString installerSubdirectoryName)>
      installUpdateFromFeed;
  std::function<std::optional<VantoAppBundleUpdateFailureReport>(const QString& bundleIdentifier,
                                                                 const std::optional<QString>& preferredAttempt)>
      consumeFailureReport;
  std::function<void(std::function<void()>)> scheduleInstallerFailureReportRetry;
  std::function<std::optional<QString>()> helperExecutableURL;
  std::function<void()> terminateApplication;
  std::function<void(const QString&)> logDetailed;
  std::function<void(const QString&)> logWarning;
  std::function<void(const QString&)> logError;
};

// The record a seamless hand-off leaves for the next start.
struct VantoLicensingPendingManualUpdateRecovery {
  QUrl url;
  QString sourceVersion;
  std::int64_t sourceBuild = 0;
  QString targetVersion;
  std::int64_t targetBuild = 0;
  std::optional<QString> attemptIdentifier;

  basis::Value::Dictionary dictionaryRepresentation() const;
  bool operator==(const VantoLicensingPendingManualUpdateRecovery&) const = default;
};

class VantoLicensingUpdateCoordinator : public std::enable_shared_from_this<VantoLicensingUpdateCoordinator> {
public:
  enum class PromptSource { directPrompt, automaticToolbar };

  static inline const QString pendingRecoveryKey = QStringLiteral("VantoLicensing.pendingManualUpdateRecovery");
  static inline const QString completedRecoveryKey = QStringLiteral("VantoLicensing.completedManualUpdateRecovery");

  // The application's: the default dependencies over the facade's windows and install
  // machinery; the update log is handed to the feed run.
  static std::shared_ptr<VantoLicensingUpdateCoordinator> create(
      VantoLicensingUpdateHostConfiguration configuration, VantoLicensingUpdateHostPreferences preferences,
      std::shared_ptr<VantoLicensingUpdatesUIFacade> uiFacade, VantoLicensingUpdatesLog updateLog,
      std::function<void(const QString&)> logDetailed, std::function<void(const QString&)> logWarning,
      std::function<void(const QString&)> logError, std::function<void()> terminateApplication);
  // The same with a new facade, the update log writing to the system log.
  static std::shared_ptr<VantoLicensingUpdateCoordinator> create(
      VantoLicensingUpdateHostConfiguration configuration, VantoLicensingUpdateHostPreferences preferences,
      std::function<void(const QString&)> logDetailed, std::function<void(const QString&)> logWarning,
      std::function<void(const QString&)> logError, std::function<void()> terminateApplication);
  // With the dependencies given (tests, or a host with its own).
  static std::shared_ptr<VantoLicensingUpdateCoordinator> create(VantoLicensingUpdateHostConfiguration configuration,
                                                                 VantoLicensingUpdateHostPreferences preferences,
                                                                 VantoLicensingUpdateCoordinatorDependencies dependencies);

  // The default dependencies over a facade.
  static VantoLicensingUpdateCoordinatorDependencies defaultDependencies(
      std::shared_ptr<VantoLicensingUpdatesUIFacade> uiFacade, VantoLicensingUpdatesLog updateLog,
      std::function<void(const QString&)> logDetailed, std::function<void(const QString&)> logWarning,
      std::function<void(const QString&)> logError, std::function<void()> terminateApplication);

  const VantoLicensingUpdateHostConfiguration& configuration() const { return configuration_; }
  const VantoLicensingUpdateHostPreferences& preferences() const { return preferences_; }
  const VantoLicensingUpdateCoordinatorDependencies& dependencies() const { return dependencies_; }

  // ---- checks, prompts and snoozing ----
  // Errors of the feed run pass unchanged.
  basis::Task<VantoLicensingUpdateCheckResult> performUpdateCheck(VantoLicensingUpdateCheckMode mode);
  VantoLicensingUpdateSchedule scheduleAfterFailedCheck(std::exception_ptr error, VantoLicensingUpdateCheckMode mode);
  VantoLicensingUpdateSchedule initialSchedule();
  // Each schedule a snooze sets (never those returned by the operations above).
  basis::Signal<VantoLicensingUpdateSchedule>& schedulePublisher() { return scheduleChangeSubject_; }
  // The current state at once, then each change.
  [[nodiscard]] basis::ObservationToken subscribeAutomaticUpdatePresentation(
      std::function<void(const VantoLicensingAutomaticUpdatePresentationState&)> handler);
  bool presentPendingAutomaticUpdatePrompt();
  void restorePendingAutomaticUpdate();
  void hideCheckingProgressWindow();
  void dismissUpdateInterface();
  void concludeUpdateHandling(const FeedEntry& feed, bool clearPendingAutomaticUpdate, bool keepPendingRecoveryRecord);

  const VantoLicensingAutomaticUpdatePresentationState& automaticUpdatePresentationState() const {
    return presentationState_;
  }
  const std::optional<FeedEntry>& pendingAutomaticUpdateFeed() const { return pendingAutomaticUpdateFeed_; }
  bool isShowingNoUpdatesFoundDialog() const { return isShowingNoUpdatesFoundDialog_; }
  bool updateCheckPerformedOK() const { return updateCheckPerformedOK_; }
  double resolvedSleepInterval() const { return resolvedSleepInterval_; }
  QWidget* checkingUpdateProgressWindow() const { return checkingUpdateProgressWindow_; }

  // ---- recovery records ----
  std::optional<VantoLicensingPendingManualUpdateRecovery> pendingManualUpdateRecovery(const QString& key) const;
  std::optional<QUrl> manualUpdateURL(const FeedEntry& feed) const;
  void recordPendingManualUpdateRecovery(const FeedEntry& feed, const std::optional<QString>& attemptIdentifier);
  void markPendingRecoveryCompleted();
  std::optional<QUrl> takePendingRecoveryURL();
  std::optional<QUrl> takeCompletedRecoveryURL();
  std::optional<QString> preferredFailureReportAttemptIdentifier() const;
  bool isPendingRecoverySameBuild() const;
  bool pendingRecoveryStillApplies();

  // ---- install hand-off ----
  basis::Task<void> installSelectedUpdate(FeedEntry feed, PromptSource source = PromptSource::directPrompt);
  bool isInstallingSelectedUpdate() const { return isInstallingSelectedUpdate_; }
  static std::optional<QString> installableArtifactURLString(const FeedEntry& feed, const QString& key);
  static bool declaresAppBundleInstaller(const FeedEntry& feed);
  std::optional<VantoAppBundleUpdateHostIdentity> makeHostIdentity() const;
  std::optional<QString> installerErrorMessage(std::exception_ptr error) const;
  // The detailed log line of a launch-progress event.
  static QString launchProgressLine(const VantoAppBundleInstallerLaunchProgress& progress);

  // ---- failure-report recovery ----
  void processInstallerFailureReport();
  bool isInstallerFailureReportRetryScheduled() const { return isInstallerFailureReportRetryScheduled_; }
  std::int64_t installerFailureReportRetryAttemptsRemaining() const { return retryAttemptsRemaining_; }
  bool isPendingRecoveryTargetRunning() const;

private:
  VantoLicensingUpdateCoordinator(VantoLicensingUpdateHostConfiguration configuration,
                                  VantoLicensingUpdateHostPreferences preferences,
                                  VantoLicensingUpdateCoordinatorDependencies dependencies);

  void prepareForCheck(VantoLicensingUpdateCheckMode mode);
  bool presentSelectedUpdate(const FeedEntry& feed, VantoLicensingUpdateCheckMode mode);
  VantoUpdatePromptInput makePromptInput(const FeedEntry& feed) const;
  void handlePromptAction(const VantoUpdatePromptAction& action, PromptSource source);
  bool isAutomaticUpdateSnoozed();
  bool hasDeferredOrSnoozedAutomaticUpdate();
  void deferAutomaticUpdate(const FeedEntry& feed);
  void clearPendingAutomaticUpdate();
  void snoozeAutomaticUpdate();
  void rescheduleNextCheck(basis::Date date);
  void recordUpdateDisplayed();
  VantoLicensingUpdateSchedule recordCheckSchedule();
  bool completeManualCheck(VantoLicensingUpdateCheckMode mode);
  void forgetDisplayedFeedEntry(const QString& type);
  static std::optional<QString> feedIdentifier(const FeedEntry& feed);
  void storePendingAutomaticUpdateFeed(const FeedEntry& feed);
  std::optional<FeedEntry> loadStoredPendingAutomaticUpdateFeed() const;
  bool isStoredAutomaticUpdateApplicable(const FeedEntry& feed) const;
  VantoLicensingUpdatesFeedHostContext makeFeedHostContext(bool isManualCheck, basis::Date now) const;
  void setPresentationFlag(bool flag);
  void removeKey(const QString& key);
  std::optional<std::int64_t> runningBuild() const;

  basis::Task<void> launchLegacyPackageInstaller(FeedEntry feed, PromptSource source, QString reason);
  basis::Task<bool> fallBackToLegacyInstallerIfPossible(std::exception_ptr error, FeedEntry feed, PromptSource source);
  bool shouldFallBackToLegacyInstaller(std::exception_ptr error, const FeedEntry& feed) const;
  void reportFailure(const FeedEntry& feed, PromptSource source, VantoUpdateManualUpdateFailurePhase phase,
                     const std::optional<QString>& text, bool keepPendingRecoveryRecord);
  void reportFailure(const FeedEntry& feed, PromptSource source, std::exception_ptr error, bool keep);
  void logInstallerFlowFailure(std::exception_ptr error, const FeedEntry& feed) const;
  void logLegacyInstallerFailure(std::exception_ptr error, const FeedEntry& feed) const;

  void retryInstallerFailureReport(std::optional<QString> expectedAttemptIdentifier);
  void scheduleInstallerFailureReportRetryIfNeeded();
  void handleInstallerFailureReportRetryTimeout();
  void resetRetryState();
  void alertForFailure(const std::optional<QUrl>& url);
  bool isRunningNewerThanCompletedRecoveryTarget() const;
  bool isCompletedRecoveryTargetRunning() const;
  bool isSameBuildFailureOfCompletedRecovery(const VantoAppBundleUpdateFailureReport& report) const;
  bool isStaleSameBuildFailure(const VantoAppBundleUpdateFailureReport& report) const;
  bool isFailureOfCompletedRecoveryAttempt(const VantoAppBundleUpdateFailureReport& report) const;
  bool isFailureOfPreviousCompletedHandoff(const VantoAppBundleUpdateFailureReport& report) const;
  std::optional<bool> pendingRecoveryMatchesFailure(const VantoAppBundleUpdateFailureReport& report) const;

  VantoLicensingUpdateHostConfiguration configuration_;
  VantoLicensingUpdateHostPreferences preferences_;
  VantoLicensingUpdateCoordinatorDependencies dependencies_;

  basis::Signal<VantoLicensingAutomaticUpdatePresentationState> presentationSubject_;
  basis::Signal<VantoLicensingUpdateSchedule> scheduleChangeSubject_;
  QPointer<QWidget> checkingUpdateProgressWindow_;
  VantoLicensingAutomaticUpdatePresentationState presentationState_;
  std::optional<basis::Date> automaticUpdateReminderNotBefore_;
  std::optional<FeedEntry> pendingAutomaticUpdateFeed_;
  bool isShowingNoUpdatesFoundDialog_ = false;
  // A failed download already told the user of this manual check.
  bool didPresentFetchFailureAlert_ = false;
  bool isInstallingSelectedUpdate_ = false;
  bool isInstallerFailureReportRetryScheduled_ = false;
  std::int64_t retryAttemptsRemaining_ = 3;
  bool updateCheckPerformedOK_ = false;
  double resolvedSleepInterval_ = 0;
};

} // namespace zentact
