#pragma once
// UbiquitousController: mirrors chosen preference keys of one store (a suite) to the
// iCloud key-value store and back. A key is mirrored once something asks the
// controller to observe it; from then on every local write of the key is pushed to the
// cloud with fresh change-date stamps, and every change that arrives from the cloud is
// written into the local store (and into the extra mirror suites registered for the
// key) when its stamps say it is newer, after which
// "UbiquitousControllerKeysDidChangeOnCloudNotification" is posted on the main queue.
//
// Stamps, kept in both stores beside the values: the global "udcDate" (the last local
// write or import) and "udcDate.<key>" per observed key (its last local write, or the
// imported stamp). Which side wins:
//   - a change announced by the cloud with no global stamp is ignored; one whose
//     global stamp equals the local one is ignored as a whole; one whose global stamp
//     is older than the local one imports only the keys whose per-key stamps are both
//     present and the remote one newer (so a key written on another machine after the
//     last local write of that key is not lost to a later local write of another
//     key); otherwise each key is imported when its remote per-key stamp is newer
//     than the local one, or when it has no local per-key stamp;
//   - a keyed synchronisation imports a key the cloud holds when its stamp is newer
//     and pushes the rest; a full one goes with the side whose global stamp is newer.
//
// There is one controller for the standard store (shared()) and one per other suite
// (controller()), made on first use and kept for the process. Every controller that
// the system makes starts in the deferred mode: its remote store is a
// DeferredUbiquitousDefaultsProviding that the process's UbiquitousDefaultsResolver
// fills with the real store once mirroring is enabled; requests made before the store
// is attached and activated are held and applied at activation, where every observed
// key is reconciled once. A controller made with a provider (tests) runs in the direct
// mode against it. Under tests (ZENTACT_TESTING=1), in an extension-shaped process, or
// once the process opted out, canUseICloudKeyValueStore() is false: wrappers register
// nothing and no real store is resolved, so such a process mirrors nothing.
//
// Threads: every public member may be called from any thread and is re-entrant from
// the controller's own code. State lives on the serial queue "com.ostrel.ubiquitoussync"
// (public operations hop onto it synchronously, or run inline when already on it);
// every call into the attached real store runs on "com.ostrel.ubiquitoussync.remote-io";
// imports are written on the main thread, where the change notification is posted too.
// The main thread may wait on the state queue, whose work never waits on main or on the
// remote-io queue; the remote-io queue waits on the state queue.
// Ownership: the controller owns its stores, queues, debouncers and observations; work
// handed to queues and debouncers holds it weakly. Made only through shared(),
// controller() or make() (always in a std::shared_ptr).

#include "Fundex/DispatchQueue/Debouncer.h"
#include "Fundex/UserDefaults/UbiquitousDefaultsProviding.h"
#include "Logwell/Logwell.h"
#include "basis/defaults/UserDefaults.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/notify/NotificationCenter.h"
#include "basis/notify/ObservationToken.h"
#include "basis/time/Date.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zentact {

// The side whose data wins a forced synchronisation; the destination in log lines.
enum class UbiquitousControllerDataStore { local, remote };

class UbiquitousController : public std::enable_shared_from_this<UbiquitousController> {
public:
  using DataStore = UbiquitousControllerDataStore;

  // A synchronisation held until the remote store is active: all keys, or some.
  struct PendingSyncRequest {
    bool allKeys = true;
    QStringList keys;
    std::optional<DataStore> overrideDataSource;
    static PendingSyncRequest all(std::optional<DataStore> overrideDataSource) {
      return {true, {}, overrideDataSource};
    }
    static PendingSyncRequest forKeys(QStringList keys,
                                      std::optional<DataStore> overrideDataSource) {
      return {false, std::move(keys), overrideDataSource};
    }
  };
  // One write of a batch to the remote store; a null value removes the key.
  struct RemoteWriteOperation {
    QString key;
    basis::Value value;
    bool operator==(const RemoteWriteOperation&) const = default;
  };

  static constexpr const char* kKeysDidChangeOnCloudNotification =
      "UbiquitousControllerKeysDidChangeOnCloudNotification";
  static constexpr const char* kChangeDateKey = "udcDate";

  // The controller of the standard store (through the suite-name isolation), made on
  // first use, enabled, in the deferred mode.
  static const std::shared_ptr<UbiquitousController>& shared();
  // The controller of a suite: shared() when the name resolves to none or to what none
  // resolves to; else the one registered for the resolved name, made on first use over
  // that suite's store (the standard store when it cannot be opened) with `isEnabled`.
  // An existing controller keeps its own enabled state.
  static std::shared_ptr<UbiquitousController> controller(const std::optional<QString>& suiteName,
                                                          bool isEnabled);
  // The designated creation. With a provider: the direct mode on it; without: the
  // deferred mode, resolving through `resolver` whenever `canResolveRemoteDefaults`
  // (default: canUseICloudKeyValueStore(), asked at each use) allows.
  static std::shared_ptr<UbiquitousController> make(
      std::shared_ptr<basis::UserDefaults> userDefaults, UbiquitousDefaultsProvider remoteDefaults,
      bool isEnabled, std::shared_ptr<UbiquitousDefaultsResolver> resolver = nullptr,
      std::function<bool()> canResolveRemoteDefaults = nullptr);
  ~UbiquitousController();
  UbiquitousController(const UbiquitousController&) = delete;
  UbiquitousController& operator=(const UbiquitousController&) = delete;

  // Sets isEnabled, installs the notification observers once and, when enabling, asks
  // for the remote store and a synchronisation of it.
  void start(bool enabled);
  // Begins mirroring the keys. A key containing "." is refused (logged at error
  // level): the per-key stamps use dots.
  void startObserving(const QStringList& keys);
  void stopObserving(const QStringList& keys);
  // Every cloud import of `key` is also written into `suiteName` (as the caller has it).
  void mirrorCloudImports(const QString& key, const QString& suiteName);
  // A synchronisation of all keys (the model's one-time full import), or of the keys
  // given; `overrideDataSource` forces the side that wins. Does nothing while disabled.
  void syncAll(std::optional<DataStore> overrideDataSource = std::nullopt);
  void sync(const QStringList& keys, std::optional<DataStore> overrideDataSource = std::nullopt);

  bool isEnabled() const;
  // Turning mirroring on asks for the remote store; turning it off cancels nothing
  // (pending steps check the flag when they run).
  void setIsEnabled(bool enabled);
  // Whether the status lines of observation and synchronisation are logged.
  bool debugEnabled() const;
  void setDebugEnabled(bool enabled);
  Logwell logwell() const;
  void setLogwell(Logwell logwell);

  const std::shared_ptr<basis::UserDefaults>& localDefaults() const { return localDefaults_; }
  const UbiquitousDefaultsProvider& remoteDefaults() const { return remoteDefaults_; }

  // False once the process opted out, under tests, or in an extension-shaped process.
  static bool canUseICloudKeyValueStore();
  static bool isICloudSyncDisabledForCurrentProcess();
  // The process opt-out; nothing clears it.
  static void disableICloudSyncForCurrentProcess();
  // True for a bundle with the path extension "appex" (any case), or an info
  // dictionary with "NSExtension" or the package type "XPC!".
  static bool isExtensionShapedProcess(
      const std::optional<QString>& bundlePathExtension,
      const std::optional<basis::Value::Dictionary>& infoDictionary);
  // ZENTACT_TESTING=1 (set by the test main), the original test runners' variables, or
  // a program named "xctest"; computed once.
  static bool isRunningUnderTests();
  // Writes to the remote store are followed by a synchronisation of it (default true).
  static bool syncUbiquitousKeyValueStoreOnChange();
  static void setSyncUbiquitousKeyValueStoreOnChange(bool sync);

  // Diagnostics.
  QString changeDateKey() const { return QString::fromLatin1(kChangeDateKey); }
  QString perKeyChangeDateKey(const QString& key) const { return changeDateKey() + u'.' + key; }
  basis::Value::Dictionary ubiquitousControllerLocalStoreDictionary() const {
    return localDefaults_->dictionaryRepresentation();
  }
  basis::Value::Dictionary ubiquitousControllerRemoteStoreDictionary() const {
    return remoteDefaults_->dictionaryRepresentation();
  }
  // The process opted out and the remote store is the real cloud store.
  bool isSilencedByProcessOptOut() const;
  QStringList observedKeys() const;
  QStringList registeredObservationKeys() const;
  // The held request of the deferred mode, if any.
  std::optional<PendingSyncRequest> pendingSyncRequest() const;
  // Whether the attached store's activation has finished (deferred mode).
  bool didFinishRemoteDefaultsActivation() const;

  // The decision rules and copy operations; each runs on the state queue (inline when
  // already there). A snapshot of none reads the remote store now.
  DataStore dataStoreWithLatestData(const std::optional<basis::Value::Dictionary>& remoteStore);
  bool remoteChangeIsNewerThanLocalWrite(
      const QString& key, const std::optional<basis::Value::Dictionary>& remoteStore);
  bool shouldImportRemoteValueDuringKeyedSync(
      const QString& key, const std::optional<basis::Value::Dictionary>& remoteStore);
  // The per-key stamp written, or none when the key is not observed.
  std::optional<basis::Date> stampLocalChangeDate(const QString& key);
  void stampChangeDate(const QString& key);
  // Local to remote: one key (a null value removes it there), or every observed key.
  void syncToCloud(const std::optional<QString>& key, const basis::Value& value);
  // Remote to local: one key with the remote value (null removes it here), or every
  // entry of the remote map.
  void syncFromCloud(const std::optional<QString>& key, const basis::Value& value,
                     const std::optional<basis::Value::Dictionary>& remoteStore);
  // The batch of writes that pushes `keys`: the global stamp, then per observed key its
  // fresh per-key stamp (also written locally) and its value. Empty for no keys.
  std::vector<RemoteWriteOperation> makeRemoteWriteOperations(const QStringList& keys);
  // A plain synchronisation of the remote store after `delay` seconds (or at once).
  void syncRemoteStore(double delay, bool immediately);

  // Made by make() only (public for std::make_shared).
  struct Private {
    std::shared_ptr<basis::UserDefaults> userDefaults;
    UbiquitousDefaultsProvider remoteDefaults;
    bool isEnabled = true;
    std::shared_ptr<UbiquitousDefaultsResolver> resolver;
    std::function<bool()> canResolveRemoteDefaults;
  };
  explicit UbiquitousController(Private&& p);

private:
  template <class F>
  auto onQueue(F&& work) const;

  bool isDirectMode() const { return !deferredRemoteDefaults_; }
  UbiquitousDefaultsProvider attachedProvider() const;
  // The process opted out and `provider` is the real store: the step stops.
  static bool optedOutFor(const UbiquitousDefaultsProvider& provider);

  // Set-up and observation (state queue unless said otherwise).
  void setupNotifications();
  void setupNotificationsOnQueue();
  void bindRemoteNotifications(const UbiquitousDefaultsProvider& provider);
  void registerObserver(const QString& key);
  void unregisterObserver(const QString& key);
  void printObservationStatus(const QString& key, bool subscribed);
  // A local write of an observed key, on the writing thread.
  void observeValue(const QString& key);
  std::vector<std::shared_ptr<basis::UserDefaults>> cloudImportMirrorDefaults(
      const QString& key) const;
  // Runs `write` on the main thread with the key marked as being imported.
  void applyCloudImportOnMain(const QString& key, std::function<void()> write);
  void postNotificationAfterSyncFromCloud();

  // Stamps and status lines.
  // The current moment, built from its calendar components; none when it cannot be.
  static std::optional<basis::Date> currentMoment();
  void writeGlobalStamp(basis::UserDefaults& defaults);
  void printKeySyncStatus(const QString& key, const basis::Value& value, DataStore destination);
  void printGeneralSyncStatus(bool finished, DataStore destination);

  // The deferred mode.
  void requestRemoteDefaultsResolutionIfNeededOnQueue();
  void activateRemoteDefaultsIfNeededOnQueue();
  void finishRemoteDefaultsActivationOnQueue(const UbiquitousDefaultsProvider& provider,
                                             const basis::Value::Dictionary& remoteStore);
  bool submitDeferredSyncRequest(const PendingSyncRequest& request);
  void scheduleDeferredSyncRequestOnQueue(const PendingSyncRequest& request,
                                          const UbiquitousDefaultsProvider& provider);
  void applyDeferredSyncRequestOnQueue(const std::optional<PendingSyncRequest>& request,
                                       const QStringList& additionalReconciliationKeys,
                                       const basis::Value::Dictionary& remoteStore,
                                       const UbiquitousDefaultsProvider& provider,
                                       bool synchronizationAlreadyPerformed);
  void scheduleDeferredRemoteWorkOnQueue(double delay);
  void performDeferredRemoteWork();
  void enqueueRemoteWriteOperations(std::vector<RemoteWriteOperation> operations,
                                    const UbiquitousDefaultsProvider& provider,
                                    bool synchronizeAfterWrites);
  void remoteDefaultsDidChange(const basis::Notification& notification);
  void applyRemoteChangeOnQueue(const QStringList& cloudKeys,
                                const basis::Value::Dictionary& remoteStore);

  // Constant after creation.
  const std::shared_ptr<basis::UserDefaults> localDefaults_;
  const UbiquitousDefaultsProvider remoteDefaults_;
  const std::shared_ptr<DeferredUbiquitousDefaultsProviding> deferredRemoteDefaults_;
  const std::shared_ptr<UbiquitousDefaultsResolver> remoteDefaultsResolver_;
  const std::function<bool()> canResolveRemoteDefaults_;
  const basis::DispatchQueue queue_;
  const basis::DispatchQueue remoteIOQueue_;
  const basis::DispatchSpecificKey<std::uint8_t> queueSpecificKey_;
  static constexpr std::uint8_t kQueueSpecificValue = 1;
  Debouncer remoteSyncDebouncer_{0.1};
  Debouncer notificationPostDebouncer_{0.1};

  mutable std::mutex logwellLock_;
  Logwell logwell_;

  // Only on queue_.
  bool lockedIsEnabled_;
  bool lockedDebugEnabled_ = false;
  std::map<QString, std::shared_ptr<UbiquitousController>> controllers_; // in shared() only
  QStringList observedKeys_;
  QStringList registeredObservationKeys_;
  std::map<QString, basis::ObservationToken> observationTokens_;
  QHash<QString, QSet<QString>> mirrorSuiteNamesByKey_;
  bool didSetupNotifiations_ = false;
  const void* remoteNotificationSource_ = nullptr;
  basis::ObservationToken remoteNotificationToken_;
  std::vector<basis::ObservationToken> foregroundTokens_;
  std::optional<PendingSyncRequest> pendingSyncRequest_;
  bool didRequestRemoteDefaultsResolution_ = false;
  bool didActivateRemoteDefaults_ = false;
  bool didFinishRemoteDefaultsActivation_ = false;
  QSet<QString> pendingAttachedReconciliationKeys_;
  bool pendingStandaloneRemoteSynchronize_ = false;
};

// Runs `work` on the state queue: inline when the caller already runs there (so the
// operations are re-entrant), else synchronously.
template <class F>
auto UbiquitousController::onQueue(F&& work) const {
  if (basis::DispatchQueue::getSpecific(queueSpecificKey_) == kQueueSpecificValue) return work();
  return queue_.sync(std::forward<F>(work));
}

} // namespace zentact
