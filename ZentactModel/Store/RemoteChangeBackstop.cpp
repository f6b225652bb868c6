#include "ZentactModel/Store/RemoteChangeBackstop.h"

#include "basis/dispatch/DispatchQueue.h"

#include <cmath>

namespace zentact {

namespace PersistentHistoryTransactionAuthorFilter {

bool isSelfAuthored(const std::optional<QString>& author, const QString& selfAuthor) {
  return author && *author == selfAuthor;
}

bool includesExternalTransactions(const QList<std::optional<QString>>& transactionAuthors,
                                  const QString& selfAuthor) {
  for (const auto& author : transactionAuthors)
    if (!isSelfAuthored(author, selfAuthor)) return true;
  return false;
}

BackstopRefreshDecision backstopRefreshDecision(
    const QList<std::optional<QString>>& transactionAuthors, bool fetchErrorOccurred,
    bool currentTokenWasSet, const QString& selfAuthor) {
  if (fetchErrorOccurred)
    return currentTokenWasSet ? BackstopRefreshDecision::resetTokenAndRetry
                              : BackstopRefreshDecision::ignore;
  return includesExternalTransactions(transactionAuthors, selfAuthor)
             ? BackstopRefreshDecision::scheduleRefresh
             : BackstopRefreshDecision::ignore;
}

BackstopRefreshPlan backstopRefreshPlan(const BackstopFetchOutcome& first, bool currentTokenWasSet,
                                        const std::optional<BackstopFetchOutcome>& retry,
                                        const QString& selfAuthor) {
  if (!first.fetchErrorOccurred)
    return {includesExternalTransactions(first.transactionAuthors, selfAuthor), false,
            first.hasFetchedToken};
  if (!currentTokenWasSet) return {};
  if (!retry || retry->fetchErrorOccurred) return {false, true, false};
  return {true, true, retry->hasFetchedToken};
}

} // namespace PersistentHistoryTransactionAuthorFilter

PersistentHistoryRemoteChangeBackstop::PersistentHistoryRemoteChangeBackstop(
    QString selfAuthor, std::optional<store::HistoryToken> initialHistoryToken,
    double coalescingDelay)
    : selfAuthor_(std::move(selfAuthor)),
      coalescingDelay_(!std::isfinite(coalescingDelay) || coalescingDelay < 0
                           ? 0
                           : std::min(coalescingDelay, 60.0)),
      historyToken_(std::move(initialHistoryToken)) {}

PersistentHistoryRemoteChangeBackstop::~PersistentHistoryRemoteChangeBackstop() {
  if (inspectionTask_) inspectionTask_->cancel();
}

void PersistentHistoryRemoteChangeBackstop::noteRemoteChange(FetchHistory fetchHistory,
                                                             OnOutcome onOutcome) {
  inspectionQueued_ = true;
  if (inspectionTask_) return;
  inspectionTask_ =
      basis::detach(inspectLoop(weak_from_this(), std::move(fetchHistory), std::move(onOutcome)),
                    basis::DispatchQueue::main());
}

basis::Task<void> PersistentHistoryRemoteChangeBackstop::inspectLoop(
    std::weak_ptr<PersistentHistoryRemoteChangeBackstop> weak, FetchHistory fetchHistory,
    OnOutcome onOutcome) {
  auto self = weak.lock();
  if (!self) co_return;
  while (true) {
    if (self->coalescingDelay_ > 0) {
      try {
        auto wait = basis::sleepFor(self->coalescingDelay_);
        co_await std::move(wait);
      } catch (const basis::CancellationError&) {
        self->inspectionTask_.reset();
        co_return;
      }
    }
    if ((co_await basis::isCancelled()) || !self->inspectionQueued_) {
      self->inspectionTask_.reset();
      co_return;
    }
    self->inspectionQueued_ = false;
    auto inspection = self->inspect(fetchHistory);
    const Outcome outcome = co_await std::move(inspection);
    if (onOutcome) onOutcome(outcome);
    if (!self->inspectionQueued_) {
      self->inspectionTask_.reset();
      co_return;
    }
  }
}

basis::Task<PersistentHistoryRemoteChangeBackstop::Outcome>
PersistentHistoryRemoteChangeBackstop::inspect(FetchHistory fetchHistory) {
  using Kind = Outcome::Kind;
  const std::optional<store::HistoryToken> held = historyToken_;
  auto fetch = fetchHistory(held);
  const FetchResult first = co_await std::move(fetch);
  Outcome outcome;
  if (!first.error) {
    if (first.lastToken) historyToken_ = first.lastToken;
    if (PersistentHistoryTransactionAuthorFilter::includesExternalTransactions(
            first.transactionAuthors, selfAuthor_))
      outcome.kind = Kind::scheduledRefresh;
    else
      outcome.kind =
          first.transactionAuthors.isEmpty() ? Kind::ignored : Kind::ignoredSelfAuthoredChange;
    co_return outcome;
  }
  if (!held) {
    outcome.kind = Kind::fetchFailed;
    outcome.fetchError = first.error;
    co_return outcome;
  }
  historyToken_.reset();
  auto again = fetchHistory(std::nullopt);
  const FetchResult retry = co_await std::move(again);
  outcome.staleTokenRetryError = first.error;
  if (retry.error) {
    outcome.kind = Kind::fetchFailed;
    outcome.fetchError = retry.error;
    co_return outcome;
  }
  if (retry.lastToken) historyToken_ = retry.lastToken;
  outcome.kind = Kind::scheduledRefresh;
  co_return outcome;
}

} // namespace zentact
