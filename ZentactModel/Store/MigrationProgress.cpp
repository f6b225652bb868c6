#include "ZentactModel/Store/MigrationProgress.h"

#include "basis/dispatch/DispatchQueue.h"
#include "basis/tasks/CheckedContinuation.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace zentact {

namespace {

// "1h 5m", "3m 20s", "45s": at most two units.
QString abbreviatedDuration(double seconds) {
  long long total = std::llround(seconds);
  const long long h = total / 3600, m = (total % 3600) / 60, s = total % 60;
  QStringList parts;
  if (h) parts << QString::number(h) + QLatin1Char('h');
  if (m && parts.size() < 2) parts << QString::number(m) + QLatin1Char('m');
  if ((s || parts.isEmpty()) && parts.size() < 2) parts << QString::number(s) + QLatin1Char('s');
  return parts.join(QLatin1Char(' '));
}

} // namespace

MigrationProgress::MigrationProgress(std::shared_ptr<MigrationProgressPresenter> presenter)
    : presenter_(std::move(presenter)) {}

double MigrationProgress::overallProgress() const {
  if (totalMigrationSteps <= 0) return 0;
  const double share = 100.0 / totalMigrationSteps;
  const double overall = currentStepProgress / 100.0 * share + (currentMigrationStep - 1) * share;
  return std::clamp(overall, 0.0, 100.0);
}

void MigrationProgress::showStatus(const QString& status) {
  if (presenter_) presenter_->showStatus(status);
}

void MigrationProgress::startStep(const QString& title) {
  showStatus(title);
  ++currentMigrationStep;
  currentStepProgress = 0;
  scheduleRefresh();
}

void MigrationProgress::updateItemProgress(long long processed, long long total) {
  if (!startTime) startTime = basis::Date::now();
  totalItems = total;
  processedItems = processed;
  currentStepProgress = total > 0 ? std::max(0.0, double(processed) / double(total) * 100.0) : 0;
  scheduleRefresh();
}

void MigrationProgress::refreshProgressDisplay() {
  if (totalMigrationSteps <= 0 || !presenter_) return;
  const double overall = overallProgress();
  std::optional<QString> remainingText;
  if (startTime && overall > 0) {
    const double elapsed = basis::Date::now().timeIntervalSince(*startTime);
    const double rate = overall / elapsed;
    const double remaining = (100 - overall) / rate;
    if (std::isfinite(remaining) && remaining > 0)
      remainingText = QStringLiteral("About %1 remaining").arg(abbreviatedDuration(remaining));
  }
  presenter_->showProgress(overall, QString::asprintf("%.1f%%", overall), remainingText);
}

namespace {
basis::Task<void> completeThenClose(std::shared_ptr<MigrationProgress> progress,
                                    std::shared_ptr<MigrationProgressPresenter> presenter) {
  if (presenter) {
    presenter->showStatus(QString::fromUtf8("Migration completed!"));
    presenter->showProgress(100, QString::fromUtf8("Database has been successfully migrated."),
                            QString());
  }
  try {
    co_await basis::sleepFor(1.0);
  } catch (const basis::CancellationError&) {}
  progress->close();
}
} // namespace

basis::Task<void> MigrationProgress::showCompletionAndClose() {
  return completeThenClose(shared_from_this(), presenter_);
}

void MigrationProgress::close() {
  if (presenter_) presenter_->close();
}

void MigrationProgress::scheduleRefresh() {
  basis::DispatchQueue::main().async([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->refreshProgressDisplay();
  });
}

void reportItemProgress(const std::shared_ptr<MigrationProgress>& progress, long long processed,
                        long long total) {
  if (!progress) return;
  basis::DispatchQueue::main().async(
      [progress, processed, total] { progress->updateItemProgress(processed, total); });
}

basis::Task<void> yieldMainQueue() {
  auto start = [](basis::CheckedContinuation<void> c) {
    basis::DispatchQueue::main().async([c] { c.resume(); });
  };
  co_await basis::withCheckedContinuation<void>(std::move(start));
}

} // namespace zentact
