#pragma once
// DBSaveRetrier: saves a context and, when the failure is a passing one (the store held
// by another connection), tries again later with a growing pause, up to a limit; any
// other failure ends at once. Callers learn the outcome from the result of their call and
// from completions called once the outcome is final.
//
// Passing failures: a busy store (Cocoa 132001, the error itself only); SQLite 5 or 6;
// a description containing "database is locked" or "sqlite busy"; or an underlying or
// detailed error that is passing by the same rules (busy excepted).
//
// Threads: use one retrier from the main thread. Attempts wait for the context's queue;
// retries run on the main queue; completions run on the thread of the attempt that ends
// the run.

#include "basis/core/Error.h"
#include "basis/tasks/Task.h"
#include "basis/tasks/TaskHandle.h"
#include "store/ManagedObjectContext.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zentact {

class DBSaveRetryPolicy {
public:
  DBSaveRetryPolicy() = default;
  // maxAttempts below 1 becomes 1; delays below 0 or not numbers become 0.
  DBSaveRetryPolicy(int maxAttempts, double baseDelay, double maxDelay);
  int maxAttempts() const { return maxAttempts_; }
  double baseDelay() const { return baseDelay_; }
  double maxDelay() const { return maxDelay_; }

private:
  int maxAttempts_ = 20;
  double baseDelay_ = 0.05;
  double maxDelay_ = 2.0;
};

enum class DBSaveRetrierSaveResult : int { saved = 0, retryScheduled = 1, failed = 2 };
std::optional<DBSaveRetrierSaveResult> saveResultFromRawValue(int rawValue);

bool isPassingSaveError(const basis::Error& error);

class DBSaveRetrier : public std::enable_shared_from_this<DBSaveRetrier> {
public:
  using Completion = std::function<void(DBSaveRetrierSaveResult, std::optional<basis::Error>)>;

  explicit DBSaveRetrier(DBSaveRetryPolicy policy = DBSaveRetryPolicy());
  ~DBSaveRetrier();

  const DBSaveRetryPolicy& policy() const { return policy_; }
  int retryAttempt() const { return retryAttempt_; }
  const std::optional<basis::Error>& lastSaveError() const { return lastSaveError_; }

  // The save step (default: the context's own save) and the wait step (default: a sleep
  // on the basis clock); tests replace them.
  std::function<bool(const store::ManagedObjectContextPtr&, basis::Error*)> saveImpl;
  std::function<basis::Task<void>(double seconds)> sleepImpl;

  // The result of the first attempt made by this call.
  DBSaveRetrierSaveResult saveOrScheduleRetry(const store::ManagedObjectContextPtr& context,
                                              const QString& operation, bool rollbackOnFailure,
                                              Completion completion = {});

private:
  DBSaveRetrierSaveResult attempt(const store::ManagedObjectContextPtr& context,
                                  const QString& operation, bool rollbackOnFailure);
  void complete(DBSaveRetrierSaveResult result, const std::optional<basis::Error>& error);
  void cancelPendingRetry();
  static basis::Task<void> retry(std::weak_ptr<DBSaveRetrier> weak,
                                 store::ManagedObjectContextPtr context, QString operation,
                                 bool rollbackOnFailure, double pause);

  DBSaveRetryPolicy policy_;
  std::optional<basis::TaskHandle<void>> pendingRetryTask_;
  int retryAttempt_ = 0;
  std::optional<basis::Error> lastSaveError_;
  QList<Completion> pendingCompletions_;
};

} // namespace zentact
