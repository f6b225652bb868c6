#pragma once
// PersistentHistoryRemoteChangeBackstop: for an owner that hears of remote changes of the
// store and must decide whether to refresh what it shows. Notes within the coalescing
// delay (or during an inspection) cost one further inspection at most; an inspection
// fetches the history after the held token through the owner's fetch and reports one
// outcome. An unusable token costs one retry from the start of the history.
//
// PersistentHistoryTransactionAuthorFilter holds the same decisions as pure functions.
//
// Threads: the main thread; the fetch and the outcome callback run there.

#include "basis/core/Error.h"
#include "basis/tasks/Task.h"
#include "basis/tasks/TaskHandle.h"
#include "store/PersistentStore.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zentact {

namespace PersistentHistoryTransactionAuthorFilter {

struct BackstopFetchOutcome {
  QList<std::optional<QString>> transactionAuthors;
  bool hasFetchedToken = false;
  bool fetchErrorOccurred = false;
};

struct BackstopRefreshPlan {
  bool shouldScheduleRefresh = false;
  bool shouldResetTokenBeforeRetry = false;
  bool shouldStoreFetchedToken = false;
  bool operator==(const BackstopRefreshPlan&) const = default;
};

enum class BackstopRefreshDecision { ignore, scheduleRefresh, resetTokenAndRetry };

bool isSelfAuthored(const std::optional<QString>& author, const QString& selfAuthor);
// Some author is absent or another's; false for no transaction.
bool includesExternalTransactions(const QList<std::optional<QString>>& transactionAuthors,
                                  const QString& selfAuthor);
BackstopRefreshDecision backstopRefreshDecision(
    const QList<std::optional<QString>>& transactionAuthors, bool fetchErrorOccurred,
    bool currentTokenWasSet, const QString& selfAuthor);
BackstopRefreshPlan backstopRefreshPlan(const BackstopFetchOutcome& firstOutcome,
                                        bool currentTokenWasSet,
                                        const std::optional<BackstopFetchOutcome>& retryOutcome,
                                        const QString& selfAuthor);

} // namespace PersistentHistoryTransactionAuthorFilter

class PersistentHistoryRemoteChangeBackstop
    : public std::enable_shared_from_this<PersistentHistoryRemoteChangeBackstop> {
public:
  struct FetchResult {
    QList<std::optional<QString>> transactionAuthors;
    std::optional<store::HistoryToken> lastToken;
    std::optional<basis::Error> error;
  };
  struct Outcome {
    enum class Kind { scheduledRefresh, ignoredSelfAuthoredChange, ignored, fetchFailed };
    Kind kind = Kind::ignored;
    std::optional<basis::Error> staleTokenRetryError;
    std::optional<basis::Error> fetchError;
  };
  using FetchHistory =
      std::function<basis::Task<FetchResult>(std::optional<store::HistoryToken> after)>;
  using OnOutcome = std::function<void(const Outcome&)>;

  // The delay is clamped to 0...60 seconds (not finite: 0).
  PersistentHistoryRemoteChangeBackstop(QString selfAuthor,
                                        std::optional<store::HistoryToken> initialHistoryToken,
                                        double coalescingDelay);
  ~PersistentHistoryRemoteChangeBackstop();

  double coalescingDelay() const { return coalescingDelay_; }
  const std::optional<store::HistoryToken>& historyToken() const { return historyToken_; }
  void replaceHistoryToken(std::optional<store::HistoryToken> token) {
    historyToken_ = std::move(token);
  }
  void noteRemoteChange(FetchHistory fetchHistory, OnOutcome onOutcome);

private:
  static basis::Task<void> inspectLoop(std::weak_ptr<PersistentHistoryRemoteChangeBackstop> weak,
                                       FetchHistory fetchHistory, OnOutcome onOutcome);
  basis::Task<Outcome> inspect(FetchHistory fetchHistory);

  QString selfAuthor_;
  double coalescingDelay_;
  std::optional<store::HistoryToken> historyToken_;
  std::optional<basis::TaskHandle<void>> inspectionTask_;
  bool inspectionQueued_ = false;
};

} // namespace zentact
