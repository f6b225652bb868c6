#pragma once
// MigrationProgress: the progress of the data migrations that an open runs, as a model
// without a window. A presenter (the application's window; a recorder in tests) shows
// what the model says: the step title, the overall percentage with its text, an
// estimate of the time left, and the close.
//
// The steps of a migration share the bar equally: overall = step progress / steps +
// (current step − 1) / steps, in percent, limited to 0...100. The estimate assumes the
// rate since the first item report goes on.
//
// Threads: the main thread only; refreshes run as separate main-thread tasks, so a burst
// of reports queues one refresh per report.

#include "basis/tasks/Task.h"
#include "basis/time/Date.h"

#include <QString>

#include <memory>
#include <optional>

namespace zentact {

class MigrationProgressPresenter {
public:
  virtual ~MigrationProgressPresenter() = default;
  virtual void showStatus(const QString& status) = 0;
  // The bar (0...100), the detail text ("37.5%"), and the time-left text when there is a
  // new estimate (none keeps what is shown; an empty text clears it).
  virtual void showProgress(double percent, const QString& detail,
                            const std::optional<QString>& timeRemaining) = 0;
  virtual void close() = 0;
};

class MigrationProgress : public std::enable_shared_from_this<MigrationProgress> {
public:
  explicit MigrationProgress(std::shared_ptr<MigrationProgressPresenter> presenter);

  int totalMigrationSteps = 0;
  int currentMigrationStep = 0;
  double currentStepProgress = 0;
  long long totalItems = 0;
  long long processedItems = 0;
  std::optional<basis::Date> startTime;

  // The overall percentage the bar shows now.
  double overallProgress() const;

  void showStatus(const QString& status);
  // Shows the title and moves to the next step; the refresh follows as its own task.
  void startStep(const QString& title);
  // Records the item counts; the refresh follows as its own task.
  void updateItemProgress(long long processed, long long total);
  void refreshProgressDisplay();
  // Shows the completed state for one second, then closes (also when cancelled).
  basis::Task<void> showCompletionAndClose();
  void close();

private:
  void scheduleRefresh();
  std::shared_ptr<MigrationProgressPresenter> presenter_;
};

// Reports item counts as a separate main-queue task (not awaited); nothing without a
// window.
void reportItemProgress(const std::shared_ptr<MigrationProgress>& progress, long long processed,
                        long long total);
// Lets queued main-queue work (progress reports) run before the caller goes on.
basis::Task<void> yieldMainQueue();

} // namespace zentact
