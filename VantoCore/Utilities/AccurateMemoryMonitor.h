#pragma once
// The process's own memory, measured from /proc/self/status, as a one-line text for the
// database information view, plus a diagnostic layer: a periodic check that logs large
// changes, named checkpoints, a comparison with the last checkpoint and a leak report.
//
// MemoryInfo is an immutable value. The shared monitor may be used from any thread: its
// checkpoint list is touched only on its serial checkpoint queue, with the caller waiting.
// The periodic check runs on the main queue. All log lines are at debug level and start
// with "Memory usage: ".

#include "basis/dispatch/DispatchQueue.h"
#include "basis/time/Date.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace zentact {

class MemoryInfo {
public:
  MemoryInfo(std::int64_t physicalFootprint, std::int64_t physicalFootprintPeak,
             std::int64_t virtualSize, std::int64_t residentSize);
  // Resident memory (Linux has no separate footprint figure).
  std::int64_t physicalFootprint() const { return physicalFootprint_; }
  std::int64_t physicalFootprintPeak() const { return physicalFootprintPeak_; }
  std::int64_t virtualSize() const { return virtualSize_; }
  std::int64_t residentSize() const { return residentSize_; }
  // When the measurement was made.
  basis::Date timestamp() const { return timestamp_; }
  QString formattedFootprint() const;
  QString formattedPeak() const;
  // "Memory: <footprint> (peak: <peak>)".
  QString description() const;

private:
  std::int64_t physicalFootprint_, physicalFootprintPeak_, virtualSize_, residentSize_;
  basis::Date timestamp_;
};

// A byte count in binary units ("512 bytes", "12 KB", "3.4 MB", "1.25 GB").
QString formattedByteCount(std::int64_t bytes);

class AccurateMemoryMonitor {
public:
  static AccurateMemoryMonitor& sharedMonitor();
  AccurateMemoryMonitor();
  ~AccurateMemoryMonitor();

  // None when /proc/self/status cannot be read.
  static std::optional<MemoryInfo> getCurrentMemoryInfo();
  // "Memory usage: [footprint: N MB, peak: N MB, virtual: N MB]" or "Memory: Failed to fetch".
  static QString getMemoryUsage();

  // Checks every `interval` seconds on the main queue until stopMonitoring.
  void startMonitoringWithInterval(double interval);
  void stopMonitoring();
  void checkMemory();
  void checkMemory(const MemoryInfo& info);
  void checkpoint(const QString& name);
  void checkpoint(const QString& name, const MemoryInfo& info);
  std::optional<QString> compareWithLastCheckpoint();
  std::optional<QString> compareWithLastCheckpoint(const MemoryInfo& info);
  QString generateLeakReport();
  void reset();

private:
  struct Checkpoint {
    QString name;
    std::int64_t memory;
    basis::Date date;
  };
  void scheduleCheck(double interval, std::uint64_t generation);

  std::atomic<std::int64_t> lastFootprint_{0};
  std::atomic<std::uint64_t> timerGeneration_{0};
  std::vector<Checkpoint> checkpoints_; // only on checkpointQueue_
  basis::DispatchQueue checkpointQueue_;
};

QString getAccurateMemoryUsage();
void logAccurateMemoryUsage();

} // namespace zentact
