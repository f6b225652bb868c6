// UbiquitousController: creation and registry, process eligibility, enabling,
// notification set-up, key observation and local writes, mirror suites, imports on
// the main thread and the change notification.

#include "Fundex/UserDefaults/UbiquitousController.h"

#include "Fundex/UserDefaults/UserDefaultsStoreIsolation.h"
#include "basis/bundle/Bundle.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cstdlib>

namespace zentact {

namespace {

std::mutex& processOptOutLock() {
  static std::mutex lock;
  return lock;
}
bool g_lockedICloudSyncDisabledForCurrentProcess = false; // under processOptOutLock()
std::atomic<bool> g_syncUbiquitousKeyValueStoreOnChange{true};

// Keys whose cloud import is being written right now; main thread only.
QSet<QString>& keysBeingImportedFromCloud() {
  static QSet<QString> keys;
  return keys;
}

// The notifications after which the remote store is synchronised: the machine woke,
// the application became active or finished launching (posted by the application).
constexpr const char* kForegroundNotifications[] = {"NSWorkspaceDidWakeNotification",
                                                    "NSApplicationWillBecomeActiveNotification",
                                                    "NSApplicationDidFinishLaunchingNotification"};

bool computeIsExtensionShapedCurrentProcess() {
  const basis::Bundle& bundle = basis::Bundle::main();
  const QString extension = QFileInfo(bundle.bundlePath()).suffix();
  const basis::Value& info = bundle.infoDictionary();
  return UbiquitousController::isExtensionShapedProcess(
      extension.isEmpty() ? std::nullopt : std::optional<QString>(extension), info.toDictionary());
}

// The last path component of the program's first argument.
QString programName() {
  QFile cmdline(QStringLiteral("/proc/self/cmdline"));
  if (!cmdline.open(QIODevice::ReadOnly)) return {};
  const QByteArray first = cmdline.readAll().split('\0').value(0);
  return QFileInfo(QString::fromLocal8Bit(first)).fileName();
}

} // namespace

UbiquitousController::UbiquitousController(Private&& p)
    : localDefaults_(std::move(p.userDefaults)),
      remoteDefaults_(p.remoteDefaults ? p.remoteDefaults
                                       : std::make_shared<DeferredUbiquitousDefaultsProviding>()),
      deferredRemoteDefaults_(
          p.remoteDefaults
              ? nullptr
              : std::static_pointer_cast<DeferredUbiquitousDefaultsProviding>(remoteDefaults_)),
      remoteDefaultsResolver_(p.resolver ? std::move(p.resolver)
                                         : UbiquitousDefaultsResolver::shared()),
      canResolveRemoteDefaults_(p.canResolveRemoteDefaults
                                    ? std::move(p.canResolveRemoteDefaults)
                                    : [] { return canUseICloudKeyValueStore(); }),
      queue_(QStringLiteral("com.ostrel.ubiquitoussync")),
      remoteIOQueue_(QStringLiteral("com.ostrel.ubiquitoussync.remote-io")),
      logwell_(Logwell::printing()),
      lockedIsEnabled_(p.isEnabled) {
  queue_.setSpecific(queueSpecificKey_, kQueueSpecificValue);
}

UbiquitousController::~UbiquitousController() {
  // Observations end before any field goes away; their tokens wait out a callback
  // that is running elsewhere (none of which waits on this controller).
  remoteNotificationToken_.cancel();
  foregroundTokens_.clear();
  observationTokens_.clear();
}

std::shared_ptr<UbiquitousController> UbiquitousController::make(
    std::shared_ptr<basis::UserDefaults> userDefaults, UbiquitousDefaultsProvider remoteDefaults,
    bool isEnabled, std::shared_ptr<UbiquitousDefaultsResolver> resolver,
    std::function<bool()> canResolveRemoteDefaults) {
  return std::make_shared<UbiquitousController>(
      Private{std::move(userDefaults), std::move(remoteDefaults), isEnabled, std::move(resolver),
              std::move(canResolveRemoteDefaults)});
}

const std::shared_ptr<UbiquitousController>& UbiquitousController::shared() {
  // Never destroyed: it lives until the process ends, and tearing it down among the
  // static objects it observes (notification center, preference domains) would race
  // their own destruction.
  static const auto* controller = new std::shared_ptr<UbiquitousController>([] {
    auto defaults = UserDefaultsStoreIsolation::userDefaults(std::nullopt);
    return make(defaults ? defaults : basis::UserDefaults::standard(), nullptr, true);
  }());
  return *controller;
}

std::shared_ptr<UbiquitousController> UbiquitousController::controller(
    const std::optional<QString>& suiteName, bool isEnabled) {
  const std::optional<QString> resolved = UserDefaultsStoreIsolation::resolvedSuiteName(suiteName);
  const std::optional<QString> standardName =
      UserDefaultsStoreIsolation::resolvedSuiteName(std::nullopt);
  const std::shared_ptr<UbiquitousController>& standard = shared();
  if (!resolved || (standardName && *resolved == *standardName)) return standard;
  return standard->onQueue([&] {
    auto& slot = standard->controllers_[*resolved];
    if (!slot) {
      auto defaults = UserDefaultsStoreIsolation::userDefaults(suiteName);
      slot = make(defaults ? defaults : basis::UserDefaults::standard(), nullptr, isEnabled);
    }
    return slot;
  });
}

// --- process eligibility ---

bool UbiquitousController::isICloudSyncDisabledForCurrentProcess() {
  std::lock_guard lock(processOptOutLock());
  return g_lockedICloudSyncDisabledForCurrentProcess;
}

void UbiquitousController::disableICloudSyncForCurrentProcess() {
  std::lock_guard lock(processOptOutLock());
  g_lockedICloudSyncDisabledForCurrentProcess = true;
}

bool UbiquitousController::isRunningUnderTests() {
  static const bool underTests = [] {
    if (qgetenv("ZENTACT_TESTING") == "1") return true;
    for (const char* name :
         {"XCTestConfigurationFilePath", "XCTestBundlePath", "XCTestSessionIdentifier"})
      if (qEnvironmentVariableIsSet(name)) return true;
    return programName() == QStringLiteral("xctest");
  }();
  return underTests;
}

bool UbiquitousController::isExtensionShapedProcess(
    const std::optional<QString>& bundlePathExtension,
    const std::optional<basis::Value::Dictionary>& infoDictionary) {
  if (bundlePathExtension &&
      bundlePathExtension->compare(QStringLiteral("appex"), Qt::CaseInsensitive) == 0)
    return true;
  if (!infoDictionary || infoDictionary->isEmpty()) return false;
  if (infoDictionary->contains(QStringLiteral("NSExtension"))) return true;
  const basis::Value packageType = infoDictionary->value(QStringLiteral("CFBundlePackageType"));
  return packageType.stringIf() && *packageType.stringIf() == QStringLiteral("XPC!");
}

bool UbiquitousController::canUseICloudKeyValueStore() {
  static const bool extensionShaped = computeIsExtensionShapedCurrentProcess();
  return !isICloudSyncDisabledForCurrentProcess() && !isRunningUnderTests() && !extensionShaped;
}

bool UbiquitousController::optedOutFor(const UbiquitousDefaultsProvider& provider) {
  return isICloudSyncDisabledForCurrentProcess() && provider->isRealCloudStore();
}

bool UbiquitousController::isSilencedByProcessOptOut() const {
  return optedOutFor(remoteDefaults_);
}

bool UbiquitousController::syncUbiquitousKeyValueStoreOnChange() {
  return g_syncUbiquitousKeyValueStoreOnChange.load();
}
void UbiquitousController::setSyncUbiquitousKeyValueStoreOnChange(bool sync) {
  g_syncUbiquitousKeyValueStoreOnChange.store(sync);
}

// --- enabling and settings ---

bool UbiquitousController::isEnabled() const {
  return onQueue([this] { return lockedIsEnabled_; });
}

void UbiquitousController::setIsEnabled(bool enabled) {
  onQueue([&] {
    const bool wasEnabled = lockedIsEnabled_;
    lockedIsEnabled_ = enabled;
    if (!wasEnabled && enabled) requestRemoteDefaultsResolutionIfNeededOnQueue();
  });
}

bool UbiquitousController::debugEnabled() const {
  return onQueue([this] { return lockedDebugEnabled_; });
}

void UbiquitousController::setDebugEnabled(bool enabled) {
  onQueue([&] { lockedDebugEnabled_ = enabled; });
}

Logwell UbiquitousController::logwell() const {
  std::lock_guard lock(logwellLock_);
  return logwell_;
}

void UbiquitousController::setLogwell(Logwell logwell) {
  std::lock_guard lock(logwellLock_);
  logwell_ = std::move(logwell);
}

QStringList UbiquitousController::observedKeys() const {
  return onQueue([this] { return observedKeys_; });
}

QStringList UbiquitousController::registeredObservationKeys() const {
  return onQueue([this] { return registeredObservationKeys_; });
}

UbiquitousDefaultsProvider UbiquitousController::attachedProvider() const {
  return deferredRemoteDefaults_ ? deferredRemoteDefaults_->attachedProvider() : nullptr;
}

void UbiquitousController::start(bool enabled) {
  setIsEnabled(enabled);
  setupNotifications();
  if (enabled) {
    onQueue([this] { requestRemoteDefaultsResolutionIfNeededOnQueue(); });
    syncRemoteStore(0, false);
  }
}

// --- notifications ---

void UbiquitousController::setupNotifications() {
  onQueue([this] { setupNotificationsOnQueue(); });
}

void UbiquitousController::setupNotificationsOnQueue() {
  if (didSetupNotifiations_) return;
  didSetupNotifiations_ = true;
  if (deferredRemoteDefaults_) {
    if (const auto provider = deferredRemoteDefaults_->attachedProvider())
      bindRemoteNotifications(provider);
  } else {
    bindRemoteNotifications(remoteDefaults_);
  }
  for (const char* name : kForegroundNotifications) {
    foregroundTokens_.push_back(basis::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(name), nullptr, [weak = weak_from_this()](const basis::Notification&) {
          if (auto self = weak.lock()) self->syncRemoteStore(0.5, false);
        }));
  }
}

void UbiquitousController::bindRemoteNotifications(const UbiquitousDefaultsProvider& provider) {
  remoteNotificationToken_.cancel();
  remoteNotificationSource_ = provider->notificationSender();
  remoteNotificationToken_ = basis::NotificationCenter::defaultCenter().addObserver(
      QString::fromLatin1(basis::UbiquitousKeyValueStore::kDidChangeExternallyNotification),
      remoteNotificationSource_,
      [weak = weak_from_this()](const basis::Notification& notification) {
        if (auto self = weak.lock()) self->remoteDefaultsDidChange(notification);
      });
}

// --- observation ---

void UbiquitousController::startObserving(const QStringList& keys) {
  setupNotifications();
  onQueue([&] {
    if (lockedIsEnabled_) requestRemoteDefaultsResolutionIfNeededOnQueue();
    QStringList newKeys;
    for (const QString& key : keys) {
      if (key.contains(u'.')) {
        logwell().errorLog([&] {
          return QStringLiteral("iCloud Pref: Refusing to observe dot-containing key '") + key +
                 QStringLiteral("'; UserDefaults KVO cannot observe key paths.");
        });
        continue;
      }
      if (observedKeys_.contains(key)) continue;
      observedKeys_.append(key);
      newKeys.append(key);
      registerObserver(key);
    }
    if (deferredRemoteDefaults_ && attachedProvider() && didFinishRemoteDefaultsActivation_) {
      for (const QString& key : newKeys) pendingAttachedReconciliationKeys_.insert(key);
      scheduleDeferredRemoteWorkOnQueue(0.1);
    }
  });
  if (isDirectMode()) syncRemoteStore(0, false);
}

void UbiquitousController::stopObserving(const QStringList& keys) {
  onQueue([&] {
    for (const QString& key : keys) {
      if (!observedKeys_.contains(key)) continue;
      observedKeys_.removeAll(key);
      unregisterObserver(key);
    }
  });
}

void UbiquitousController::registerObserver(const QString& key) {
  if (key == changeDateKey()) return;
  if (!registeredObservationKeys_.contains(key)) {
    observationTokens_.insert_or_assign(
        key,
        localDefaults_->observe(key, [weak = weak_from_this(), key](const basis::KeyValueChange&) {
          if (auto self = weak.lock()) self->observeValue(key);
        }));
    registeredObservationKeys_.append(key);
  }
  printObservationStatus(key, true);
}

void UbiquitousController::unregisterObserver(const QString& key) {
  if (key == changeDateKey()) return;
  if (registeredObservationKeys_.contains(key)) {
    observationTokens_.erase(key);
    registeredObservationKeys_.removeAll(key);
  }
  printObservationStatus(key, false);
}

void UbiquitousController::printObservationStatus(const QString& key, bool subscribed) {
  const Logwell log = logwell();
  if (!lockedDebugEnabled_ || !log.isLogTypeEnabled(Logwell::LogType::debug)) return;
  log.debugLog([&] {
    return subscribed ? QStringLiteral("iCloud Pref: Subscribed '") + key +
                            QStringLiteral("' for observation.")
                      : QStringLiteral("iCloud Pref: Unsubscribed '") + key +
                            QStringLiteral("' from observation.");
  });
}

void UbiquitousController::observeValue(const QString& key) {
  // The controller's own import, written on the main thread: not a local change.
  if (basis::DispatchQueue::isMainThread() && keysBeingImportedFromCloud().contains(key)) return;
  queue_.async([weak = weak_from_this(), key] {
    auto self = weak.lock();
    if (!self) return;
    if (!self->observedKeys_.contains(key) || !self->registeredObservationKeys_.contains(key))
      return;
    self->writeGlobalStamp(*self->localDefaults_);
    if (self->deferredRemoteDefaults_) {
      const auto provider = self->attachedProvider();
      if (provider && self->didFinishRemoteDefaultsActivation_)
        self->enqueueRemoteWriteOperations(self->makeRemoteWriteOperations({key}), provider, true);
      else
        self->stampLocalChangeDate(key);
    } else {
      self->syncToCloud(key, self->localDefaults_->dictionaryRepresentation().value(key));
    }
  });
}

// --- mirror suites, imports and the change notification ---

void UbiquitousController::mirrorCloudImports(const QString& key, const QString& suiteName) {
  onQueue([&] { mirrorSuiteNamesByKey_[key].insert(suiteName); });
}

std::vector<std::shared_ptr<basis::UserDefaults>> UbiquitousController::cloudImportMirrorDefaults(
    const QString& key) const {
  std::vector<std::shared_ptr<basis::UserDefaults>> mirrors;
  for (const QString& name : mirrorSuiteNamesByKey_.value(key))
    if (auto defaults = UserDefaultsStoreIsolation::userDefaults(name))
      mirrors.push_back(std::move(defaults));
  return mirrors;
}

void UbiquitousController::applyCloudImportOnMain(const QString& key, std::function<void()> write) {
  basis::DispatchQueue::main().async([key, write = std::move(write)] {
    keysBeingImportedFromCloud().insert(key);
    write();
    keysBeingImportedFromCloud().remove(key);
  });
}

void UbiquitousController::postNotificationAfterSyncFromCloud() {
  notificationPostDebouncer_.debounce(
      basis::DispatchQueue::main(), std::nullopt, [weak = weak_from_this()] {
        if (auto self = weak.lock())
          basis::NotificationCenter::defaultCenter().post(
              QString::fromLatin1(kKeysDidChangeOnCloudNotification), self.get());
      });
}

} // namespace zentact
