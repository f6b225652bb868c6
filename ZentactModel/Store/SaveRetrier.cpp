#include "ZentactModel/Store/SaveRetrier.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/values/Value.h"
#include "store/StoreError.h"

#include <charconv>
#include <cmath>

namespace zentact {

namespace {

// The shortest text that reads back as the same number, with a digit after the point.
QString pauseText(double seconds) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, seconds).ptr;
  QString text = QString::fromLatin1(buffer, end - buffer);
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
    text += QStringLiteral(".0");
  return text;
}

bool nestedPassing(const basis::Value& errorValue);

bool passingBesidesBusy(const QString& domain, long long code, const basis::Value& userInfo,
                        const QString& description) {
  if (domain == QLatin1String("NSSQLiteErrorDomain") && (code == 5 || code == 6)) return true;
  if (nestedPassing(userInfo[basis::kUnderlyingErrorKey])) return true;
  for (const basis::Value& detailed :
       userInfo[basis::kDetailedErrorsKey].toArray().value_or(basis::Value::Array()))
    if (nestedPassing(detailed)) return true;
  const QString lower = description.toLower();
  return lower.contains(QLatin1String("database is locked")) ||
         lower.contains(QLatin1String("sqlite busy"));
}

// Nested errors travel as { "domain", "code", "userInfo" } values.
bool nestedPassing(const basis::Value& errorValue) {
  if (!errorValue.isDictionary()) return false;
  const basis::Value& info = errorValue["userInfo"];
  return passingBesidesBusy(errorValue["domain"].toString().value_or(QString()),
                            errorValue["code"].toInt64().value_or(0), info,
                            info[basis::kLocalizedDescriptionKey].toString().value_or(QString()));
}

basis::Task<void> sleepOnClock(double seconds) {
  co_await basis::sleepFor(seconds);
}

} // namespace

DBSaveRetryPolicy::DBSaveRetryPolicy(int maxAttempts, double baseDelay, double maxDelay)
    : maxAttempts_(std::max(1, maxAttempts)),
      baseDelay_(std::isnan(baseDelay) || baseDelay < 0 ? 0 : baseDelay),
      maxDelay_(std::isnan(maxDelay) || maxDelay < 0 ? 0 : maxDelay) {}

std::optional<DBSaveRetrierSaveResult> saveResultFromRawValue(int rawValue) {
  if (rawValue < 0 || rawValue > 2) return std::nullopt;
  return static_cast<DBSaveRetrierSaveResult>(rawValue);
}

bool isPassingSaveError(const basis::Error& error) {
  if (error.domain() == QLatin1String(store::kCocoaErrorDomain) && error.code() == 132001)
    return true;
  return passingBesidesBusy(error.domain(), error.code(), error.userInfo(),
                            error.localizedDescription());
}

DBSaveRetrier::DBSaveRetrier(DBSaveRetryPolicy policy) : policy_(policy) {
  saveImpl = [](const store::ManagedObjectContextPtr& context, basis::Error* error) {
    return context->save(error);
  };
  sleepImpl = sleepOnClock;
}

DBSaveRetrier::~DBSaveRetrier() {
  cancelPendingRetry();
}

DBSaveRetrierSaveResult DBSaveRetrier::saveOrScheduleRetry(
    const store::ManagedObjectContextPtr& context, const QString& operation, bool rollbackOnFailure,
    Completion completion) {
  if (completion) pendingCompletions_.append(std::move(completion));
  cancelPendingRetry();
  return attempt(context, operation, rollbackOnFailure);
}

void DBSaveRetrier::cancelPendingRetry() {
  if (pendingRetryTask_) pendingRetryTask_->cancel();
  pendingRetryTask_.reset();
}

void DBSaveRetrier::complete(DBSaveRetrierSaveResult result,
                             const std::optional<basis::Error>& error) {
  const QList<Completion> waiting = std::exchange(pendingCompletions_, {});
  for (const auto& completion : waiting) completion(result, error);
}

DBSaveRetrierSaveResult DBSaveRetrier::attempt(const store::ManagedObjectContextPtr& context,
                                               const QString& operation, bool rollbackOnFailure) {
  bool hasChanges = false;
  context->performAndWait([&] { hasChanges = context->hasChanges(); });
  bool saved = !hasChanges;
  basis::Error error;
  if (hasChanges) context->performAndWait([&] { saved = saveImpl(context, &error); });
  if (saved) {
    retryAttempt_ = 0;
    lastSaveError_.reset();
    complete(DBSaveRetrierSaveResult::saved, std::nullopt);
    return DBSaveRetrierSaveResult::saved;
  }
  lastSaveError_ = error;
  const auto fail = [&](const QString& line) {
    logError([&] { return line; });
    if (rollbackOnFailure) context->performAndWait([&] { context->rollback(); });
    retryAttempt_ = 0;
    complete(DBSaveRetrierSaveResult::failed, error);
    return DBSaveRetrierSaveResult::failed;
  };
  if (!isPassingSaveError(error)) {
    return fail(QStringLiteral("DBSaveRetrier: save failed (op=") + operation +
                QStringLiteral("): ") + error.localizedDescription());
  }
  ++retryAttempt_;
  if (retryAttempt_ >= policy_.maxAttempts()) {
    return fail(QStringLiteral("DBSaveRetrier: save failed after ") +
                QString::number(retryAttempt_) + QStringLiteral(" attempts (op=") + operation +
                QStringLiteral("): ") + error.localizedDescription());
  }
  const double pause = std::min(
      policy_.maxDelay(), policy_.baseDelay() * std::pow(2.0, std::max(0, retryAttempt_ - 1)));
  logWarn([&] {
    return QStringLiteral("DBSaveRetrier: transient save failure; scheduling retry in ") +
           pauseText(pause) + QStringLiteral("s (attempt=") + QString::number(retryAttempt_) +
           QStringLiteral(", op=") + operation + QStringLiteral("): ") +
           error.localizedDescription();
  });
  cancelPendingRetry();
  pendingRetryTask_ =
      basis::detach(retry(weak_from_this(), context, operation, rollbackOnFailure, pause),
                    basis::DispatchQueue::main());
  return DBSaveRetrierSaveResult::retryScheduled;
}

basis::Task<void> DBSaveRetrier::retry(std::weak_ptr<DBSaveRetrier> weak,
                                       store::ManagedObjectContextPtr context, QString operation,
                                       bool rollbackOnFailure, double pause) {
  auto self = weak.lock();
  if (!self) co_return;
  try {
    auto wait = self->sleepImpl(pause);
    co_await std::move(wait);
  } catch (const basis::CancellationError&) {
    co_return;
  }
  if (co_await basis::isCancelled()) co_return;
  self->pendingRetryTask_.reset();
  self->attempt(context, operation, rollbackOnFailure);
}

} // namespace zentact
