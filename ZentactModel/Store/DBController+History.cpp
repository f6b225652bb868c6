// DBController: merging what other processes commit into the main-queue context, through
// the store's persistent history, and pruning old history.
//
// All state here lives on the main thread. A pass fetches history on a global queue and
// comes back to the main queue to merge; the store generation and token key, compared
// before every step that touches shared state, make a reset invisible to passes already
// running.

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/DBController.h"
#include "basis/bundle/Bundle.h"
#include "basis/defaults/UserDefaults.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/notify/NotificationCenter.h"
#include "basis/tasks/TaskHandle.h"
#include "store/StoreError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

namespace zentact {

namespace {

constexpr long long kPrunePolicyVersion = 2;
constexpr double kMinimumPruneSpacing = 21600;
constexpr double kPruneCutoff = 259200;

QString processIdentity() {
  const auto identifier = basis::Bundle::main().bundleIdentifier();
  if (identifier && !identifier->isEmpty()) return *identifier;
  return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

struct FetchResult {
  // The transactions to merge (not this process's own), in history order.
  QList<store::HistoryTransaction> userInfos;
  std::optional<store::HistoryToken> lastToken;
  int fetched = 0;
  int changedObjectIDs = 0;
  std::optional<basis::Error> error;
};

FetchResult fetchHistory(const store::PersistentStorePtr& store,
                         const std::optional<store::HistoryToken>& after,
                         const QString& selfAuthor) {
  FetchResult result;
  QList<store::HistoryTransaction> transactions;
  try {
    transactions = store->history(after ? *after : store::HistoryToken(store->identifier(), 0));
  } catch (const basis::ErrorException& e) {
    result.error = e.error();
    return result;
  }
  result.fetched = int(transactions.size());
  for (const auto& transaction : transactions) {
    result.lastToken = store::HistoryToken(store->identifier(), transaction.number);
    if (!transaction.author.isEmpty() && transaction.author == selfAuthor) continue;
    result.changedObjectIDs += int(transaction.changes.size());
    result.userInfos.append(transaction);
  }
  return result;
}

// The fetch off the main thread, resumed on the main queue.
basis::Task<FetchResult> fetchInBackground(store::PersistentStorePtr store,
                                           std::optional<store::HistoryToken> after,
                                           QString selfAuthor) {
  co_await basis::resumeOn(basis::DispatchQueue::global());
  FetchResult result = fetchHistory(store, after, selfAuthor);
  co_await basis::resumeOn(basis::DispatchQueue::main());
  co_return result;
}

basis::Task<bool> pruneInBackground(store::PersistentStorePtr store, basis::Date before) {
  co_await basis::resumeOn(basis::DispatchQueue::global());
  std::optional<QString> failure;
  try {
    store->deleteHistory(before);
  } catch (const basis::Exception& e) {
    failure = e.message();
  }
  co_await basis::resumeOn(basis::DispatchQueue::main());
  if (failure) {
    logWarn([&] {
      return QStringLiteral("DBController: persistent history prune failed (before=") +
             QString::number(before.secondsSinceReferenceDate(), 'f', 3) + QStringLiteral("): ") +
             *failure;
    });
    co_return false;
  }
  co_return true;
}

QString withReason(const char* prefix, const QString& reason, const QString& tail = {}) {
  return QString::fromUtf8(prefix) + reason + QStringLiteral(")") + tail;
}

} // namespace

QString DBController::persistentHistoryTokenDefaultsKey() const {
  return QStringLiteral("VantoModel.DBController.PersistentHistoryToken.") + processIdentity() +
         QLatin1Char('.') + QString::number(int(dbStorageMode_)) + QLatin1Char('.') +
         dbAppName_.value_or(QStringLiteral("UnknownApp"));
}

QString DBController::persistentHistoryLastPruneDefaultsKey() const {
  return QStringLiteral("VantoModel.DBController.PersistentHistoryLastPrune.") + processIdentity() +
         QLatin1Char('.') + QString::number(int(dbStorageMode_)) + QLatin1Char('.') +
         dbAppName_.value_or(QStringLiteral("UnknownApp"));
}

QString DBController::persistentHistoryPrunePolicyVersionDefaultsKey() const {
  return QStringLiteral("VantoModel.DBController.PersistentHistoryPrunePolicyVersion.") +
         processIdentity() + QLatin1Char('.') + QString::number(int(dbStorageMode_)) +
         QLatin1Char('.') + dbAppName_.value_or(QStringLiteral("UnknownApp"));
}

void DBController::startPersistentHistoryTracking() {
  if (!isOpen_ || !container_) return;
  const QString key = persistentHistoryTokenDefaultsKey();
  if (persistentHistoryTokenStoreKey && *persistentHistoryTokenStoreKey != key)
    resetPersistentHistoryState();
  persistentHistoryTokenStoreKey = key;
  container_->viewContext->setTransactionAuthor(persistentHistoryAuthorName());
  // The held token stays when the key is the same.
  if (!persistentHistoryToken) {
    const auto data = basis::UserDefaults::standard()->dataForKey(key);
    if (data) {
      try {
        persistentHistoryToken = store::HistoryToken::fromData(*data);
      } catch (const basis::Exception& e) {
        logWarn([&] {
          return QStringLiteral(
                     "DBController: failed to unarchive persistent history token; ignoring: ") +
                 e.message();
        });
        basis::UserDefaults::standard()->removeObject(key);
      }
    }
  }
  remoteChangeObserver_ = basis::NotificationCenter::defaultCenter().addObserver(
      QString::fromLatin1(store::kRemoteChangeNotification), container_->store.get(),
      [weak = weak_from_this()](const basis::Notification&) {
        basis::DispatchQueue::main().async([weak] {
          if (auto self = weak.lock())
            self->schedulePersistentHistoryMerge(QStringLiteral("NSPersistentStoreRemoteChange"),
                                                 {});
        });
      });
  schedulePersistentHistoryMerge(QStringLiteral("storeOpen"), {});
}

void DBController::resetPersistentHistoryState() {
  ++persistentHistoryStoreGeneration;
  persistentHistoryToken.reset();
  persistentHistoryTokenStoreKey.reset();
  mergeQueued_ = false;
  if (mergeTask_) mergeTask_->cancel();
  mergeTask_.reset();
  const QList<OnCompletion> waiting = std::exchange(mergeCompletions_, {});
  for (const auto& completion : waiting)
    if (completion) completion();
  remoteChangeObserver_ = basis::ObservationToken();
}

void DBController::mergeExternalChangesFromPersistentStore(OnCompletion completion) {
  schedulePersistentHistoryMerge(QStringLiteral("explicitCall"), std::move(completion));
}

namespace {

bool sameState(const DBController& c, std::uint64_t generation, const std::optional<QString>& key) {
  return c.persistentHistoryStoreGeneration == generation &&
         c.persistentHistoryTokenStoreKey == key;
}

} // namespace

class DBControllerHistory {
public:
  static basis::Task<void> mergeLoop(std::weak_ptr<DBController> weak, QString reason,
                                     std::uint64_t generation, std::optional<QString> key) {
    auto self = weak.lock();
    if (!self) co_return;
    while (true) {
      if (!sameState(*self, generation, key)) co_return;
      auto pass = performMerge(self, reason);
      co_await std::move(pass);
      if (!sameState(*self, generation, key)) co_return;
      if (self->mergeQueued_) {
        self->mergeQueued_ = false;
        continue;
      }
      const QList<DBController::OnCompletion> waiting = std::exchange(self->mergeCompletions_, {});
      self->mergeTask_.reset();
      for (const auto& completion : waiting)
        if (completion) completion();
      co_return;
    }
  }

  static basis::Task<void> performMerge(std::shared_ptr<DBController> self, QString reason) {
    if (!self->isOpen_ || !self->container_) co_return;
    const store::PersistentStorePtr store = self->container_->store;
    const std::optional<store::HistoryToken> token = self->persistentHistoryToken;
    const QString key = self->persistentHistoryTokenDefaultsKey();
    const std::uint64_t generation = self->persistentHistoryStoreGeneration;
    const std::optional<QString> heldKey = self->persistentHistoryTokenStoreKey;
    const QString author = DBController::persistentHistoryAuthorName();

    auto firstFetch = fetchInBackground(store, token, author);
    FetchResult result = co_await std::move(firstFetch);
    bool expired = false;
    if (result.error) {
      const basis::Error first = *result.error;
      if (!token) {
        logWarn([&] {
          return withReason("DBController: persistent history merge failed (reason=", reason,
                            QStringLiteral(": ") + first.localizedDescription());
        });
        co_return;
      }
      logWarn([&] {
        return withReason(
            "DBController: persistent history fetch failed; clearing token and retrying from nil "
            "(reason=",
            reason, QStringLiteral(": ") + first.localizedDescription());
      });
      if (sameState(*self, generation, heldKey)) {
        self->persistentHistoryToken.reset();
        basis::UserDefaults::standard()->removeObject(key);
      }
      auto retry = fetchInBackground(store, std::nullopt, author);
      result = co_await std::move(retry);
      if (result.error) {
        const basis::Error second = *result.error;
        logWarn([&] {
          return withReason("DBController: persistent history merge failed (reason=", reason,
                            QStringLiteral(": ") + second.localizedDescription());
        });
        co_return;
      }
      expired = true;
    }
    if (result.fetched > 0) {
      QElapsedTimer timer;
      timer.start();
      const bool cancelled = co_await basis::isCancelled();
      if (cancelled) {
        logDetailed([&] {
          return withReason(
              "DBController: skipping persistent history merge because task was cancelled (reason=",
              reason);
        });
      } else if (!sameState(*self, generation, heldKey)) {
        logDetailed([&] {
          return withReason(
              "DBController: skipping persistent history merge because store changed mid-merge "
              "(reason=",
              reason);
        });
      } else {
        if (!result.userInfos.isEmpty()) {
          logDetailed([&] {
            return QStringLiteral("DBController: merging ") +
                   QString::number(result.userInfos.size()) +
                   QStringLiteral(
                       " persistent history transaction(s) into main context (changedObjectIDs=") +
                   QString::number(result.changedObjectIDs) + withReason(", reason=", reason);
          });
          for (const store::HistoryTransaction& transaction : result.userInfos)
            self->container_->viewContext->mergeChangesFromHistory(transaction);
        }
        if (result.lastToken) {
          self->persistentHistoryToken = result.lastToken;
          basis::UserDefaults::standard()->set(key, basis::Value(result.lastToken->data()));
        }
        if (!result.userInfos.isEmpty()) {
          const double elapsed = timer.nsecsElapsed() / 1e9;
          logDetailed([&] {
            return QStringLiteral("DBController: completed persistent history merge of ") +
                   QString::number(result.userInfos.size()) +
                   QStringLiteral(" transaction(s) (changedObjectIDs=") +
                   QString::number(result.changedObjectIDs) + QStringLiteral(", elapsed=") +
                   QString::asprintf("%.3f", elapsed) + withReason("s, reason=", reason);
          });
        }
      }
    }
    if (expired && sameState(*self, generation, heldKey)) refreshAfterExpiredHistory(*self, reason);
    auto pruning = prune(self, generation, heldKey, reason);
    co_await std::move(pruning);
  }

  static void refreshAfterExpiredHistory(DBController& self, const QString& reason) {
    const auto context = self.container_->viewContext;
    QList<store::ManagedObjectPtr> objects;
    for (const auto& object : context->registeredObjects())
      if (!object->isInserted() && !object->isDeleted()) objects.append(object);
    if (objects.isEmpty()) return;
    QElapsedTimer timer;
    timer.start();
    logDetailed([&] {
      return QStringLiteral("DBController: persistent history token expired; refreshing ") +
             QString::number(objects.size()) +
             withReason(" registered main-context object(s) (reason=", reason);
    });
    basis::Error error;
    if (!context->setQueryGenerationFromCurrent(&error)) {
      logWarn([&] {
        return withReason(
            "DBController: failed to advance main context after expired persistent history "
            "(reason=",
            reason, QStringLiteral(": ") + error.localizedDescription());
      });
    }
    for (const auto& object : objects) context->refresh(object, true);
    context->processPendingChanges();
    logDetailed([&] {
      return QStringLiteral("DBController: persistent history token expired; refreshed ") +
             QString::number(objects.size()) +
             QStringLiteral(" registered main-context object(s) (elapsed=") +
             QString::asprintf("%.3f", timer.nsecsElapsed() / 1e9) +
             withReason("s, reason=", reason);
    });
  }

  static basis::Task<void> prune(std::shared_ptr<DBController> self, std::uint64_t generation,
                                 std::optional<QString> key, QString reason) {
    if (!self->isOpen_ || !self->container_ || self->dbStorageMode_ == DBStorageMode::unitTest ||
        !key || !sameState(*self, generation, key))
      co_return;
    auto defaults = basis::UserDefaults::standard();
    const QString lastPruneKey = self->persistentHistoryLastPruneDefaultsKey();
    const QString policyKey = self->persistentHistoryPrunePolicyVersionDefaultsKey();
    const basis::Date now = basis::Date::now();
    const auto lastPrune = defaults->objectForKey(lastPruneKey).toDate();
    const basis::Value policy = defaults->objectForKey(policyKey);
    const auto policyVersion = policy.isInteger() ? policy.toInt64() : std::nullopt;
    if (policyVersion && *policyVersion >= kPrunePolicyVersion && lastPrune &&
        now.timeIntervalSince(*lastPrune) < kMinimumPruneSpacing)
      co_return;
    const basis::Date cutoff = now.addingTimeInterval(-kPruneCutoff);
    auto deletion = pruneInBackground(self->container_->store, cutoff);
    const bool pruned = co_await std::move(deletion);
    if (!pruned || !sameState(*self, generation, key)) co_return;
    logDetailed([&] {
      return QStringLiteral("DBController: pruned persistent history (before=") +
             QString::number(cutoff.secondsSinceReferenceDate(), 'f', 3) +
             QStringLiteral(", reason=") + reason + QStringLiteral(")");
    });
    defaults->set(lastPruneKey, basis::Value(basis::Date::now()));
    defaults->set(policyKey, basis::Value(kPrunePolicyVersion));
  }
};

void DBController::schedulePersistentHistoryMerge(const QString& reason, OnCompletion completion) {
  if (!isOpen_) {
    if (completion) completion();
    return;
  }
  if (completion) mergeCompletions_.append(std::move(completion));
  if (mergeTask_) {
    mergeQueued_ = true;
    return;
  }
  mergeQueued_ = false;
  mergeTask_ = basis::detach(
      DBControllerHistory::mergeLoop(weak_from_this(), reason, persistentHistoryStoreGeneration,
                                     persistentHistoryTokenStoreKey),
      basis::DispatchQueue::main());
}

} // namespace zentact
