#include "VantoCore/Utilities/AccurateMemoryMonitor.h"

#include "VantoCore/Logging/Logging.h"
#include "basis/time/Clock.h"
#include "basis/time/ISO8601DateFormatter.h"

#include <QFile>

#include <charconv>
#include <cmath>

namespace zentact {

namespace {

constexpr double kMegabyte = 1048576.0;

QString fixed(double value, int decimals, bool sign = false) {
  char buffer[64];
  char* start = buffer;
  if (sign && value >= 0) *start++ = '+';
  const auto result =
      std::to_chars(start, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return QString::fromLatin1(buffer, result.ptr - buffer);
}

void log(const QString& text) {
  logDetailed([&] { return u"Memory usage: "_qs + text; });
}

basis::Date now() {
  return basis::Clock::current().now();
}

} // namespace

QString formattedByteCount(std::int64_t bytes) {
  const double b = static_cast<double>(bytes);
  if (std::llabs(bytes) < 1024) return QString::number(bytes) + u" bytes"_qs;
  if (std::abs(b) < kMegabyte) return fixed(b / 1024.0, 0) + u" KB"_qs;
  if (std::abs(b) < kMegabyte * 1024.0) return fixed(b / kMegabyte, 1) + u" MB"_qs;
  return fixed(b / (kMegabyte * 1024.0), 2) + u" GB"_qs;
}

MemoryInfo::MemoryInfo(std::int64_t physicalFootprint, std::int64_t physicalFootprintPeak,
                       std::int64_t virtualSize, std::int64_t residentSize)
    : physicalFootprint_(physicalFootprint),
      physicalFootprintPeak_(physicalFootprintPeak),
      virtualSize_(virtualSize),
      residentSize_(residentSize),
      timestamp_(now()) {}

QString MemoryInfo::formattedFootprint() const {
  return formattedByteCount(physicalFootprint_);
}
QString MemoryInfo::formattedPeak() const {
  return formattedByteCount(physicalFootprintPeak_);
}
QString MemoryInfo::description() const {
  return u"Memory: "_qs + formattedFootprint() + u" (peak: "_qs + formattedPeak() + u')';
}

AccurateMemoryMonitor& AccurateMemoryMonitor::sharedMonitor() {
  static AccurateMemoryMonitor monitor;
  return monitor;
}

AccurateMemoryMonitor::AccurateMemoryMonitor()
    : checkpointQueue_(u"com.ostrel.memory.checkpoint"_qs) {}
AccurateMemoryMonitor::~AccurateMemoryMonitor() {
  stopMonitoring();
}

std::optional<MemoryInfo> AccurateMemoryMonitor::getCurrentMemoryInfo() {
  QFile status(u"/proc/self/status"_qs);
  if (!status.open(QIODevice::ReadOnly)) {
    log(u"Failed to get basic task info: "_qs + QString::number(static_cast<int>(status.error())));
    return std::nullopt;
  }
  std::int64_t resident = -1, peak = -1, virtualSize = -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    const auto kilobytes = [&](const char* key) -> std::optional<std::int64_t> {
      if (!line.startsWith(key)) return std::nullopt;
      bool ok = false;
      const qint64 value = line.mid(static_cast<qsizetype>(qstrlen(key)))
                               .trimmed()
                               .split(' ')
                               .first()
                               .toLongLong(&ok);
      return ok ? std::optional(value * 1024) : std::nullopt;
    };
    if (auto v = kilobytes("VmRSS:"))
      resident = *v;
    else if (auto v = kilobytes("VmHWM:"))
      peak = *v;
    else if (auto v = kilobytes("VmSize:"))
      virtualSize = *v;
  }
  if (resident < 0 || virtualSize < 0) {
    log(u"Failed to get basic task info: -1"_qs);
    return std::nullopt;
  }
  return MemoryInfo(resident, peak < 0 ? resident : peak, virtualSize, resident);
}

QString AccurateMemoryMonitor::getMemoryUsage() {
  const auto info = getCurrentMemoryInfo();
  if (!info) return u"Memory: Failed to fetch"_qs;
  const auto mb = [](std::int64_t bytes) { return QString::number(bytes / 1048576); };
  return u"Memory usage: [footprint: "_qs + mb(info->physicalFootprint()) + u" MB, peak: "_qs +
         mb(info->physicalFootprintPeak()) + u" MB, virtual: "_qs + mb(info->virtualSize()) +
         u" MB]"_qs;
}

void AccurateMemoryMonitor::startMonitoringWithInterval(double interval) {
  const std::uint64_t generation = ++timerGeneration_;
  scheduleCheck(interval, generation);
}

void AccurateMemoryMonitor::scheduleCheck(double interval, std::uint64_t generation) {
  basis::DispatchQueue::main().asyncAfter(interval, [this, interval, generation] {
    if (timerGeneration_.load() != generation) return;
    checkMemory();
    scheduleCheck(interval, generation);
  });
}

void AccurateMemoryMonitor::stopMonitoring() {
  ++timerGeneration_;
}

void AccurateMemoryMonitor::checkMemory() {
  if (const auto info = getCurrentMemoryInfo()) checkMemory(*info);
}

void AccurateMemoryMonitor::checkMemory(const MemoryInfo& info) {
  const std::int64_t footprint = info.physicalFootprint();
  const std::int64_t change = footprint - lastFootprint_.load();
  if (std::llabs(change) > 10485760) {
    log(u"changed "_qs + info.formattedFootprint() + u" ("_qs +
        fixed(static_cast<double>(change) / kMegabyte, 1, true) + u"MB)"_qs);
    lastFootprint_ = footprint;
  }
  if (footprint > 500 * 1048576LL) log(u"High memory usage - "_qs + info.formattedFootprint());
}

void AccurateMemoryMonitor::checkpoint(const QString& name) {
  if (const auto info = getCurrentMemoryInfo()) checkpoint(name, *info);
}

void AccurateMemoryMonitor::checkpoint(const QString& name, const MemoryInfo& info) {
  const std::optional<Checkpoint> previous =
      checkpointQueue_.sync([&]() -> std::optional<Checkpoint> {
        std::optional<Checkpoint> last;
        if (!checkpoints_.empty()) last = checkpoints_.back();
        checkpoints_.push_back({name, info.physicalFootprint(), now()});
        return last;
      });
  log(u"checkpoint '"_qs + name + u"': "_qs + info.formattedFootprint());
  if (!previous || previous->memory <= 0 || previous->name.isEmpty()) return;
  const double change =
      static_cast<double>(info.physicalFootprint() - previous->memory) / kMegabyte;
  const double elapsed = now().timeIntervalSince(previous->date);
  if (std::abs(change) > 5) {
    const bool increase = change > 0;
    log((increase ? u"\u26A0\uFE0F"_qs : QString::fromUcs4(U"\U0001F4C9")) + u" Memory "_qs +
        (increase ? u"increased"_qs : u"decreased"_qs) + u" by "_qs + fixed(std::abs(change), 1) +
        u"MB since '"_qs + previous->name + u"' ("_qs + fixed(elapsed, 1) + u"s ago) - Now: "_qs +
        info.formattedFootprint());
  }
  if (change > 500) {
    const double rate = elapsed > 0 ? change / elapsed : 0;
    log(u"Potential memory leak detected! Memory increased by "_qs + fixed(change, 1) +
        u"MB in "_qs + fixed(elapsed, 1) + u"s ("_qs + fixed(rate, 2) + u"MB/s)"_qs);
  }
}

std::optional<QString> AccurateMemoryMonitor::compareWithLastCheckpoint() {
  const auto info = getCurrentMemoryInfo();
  if (!info) return std::nullopt;
  return compareWithLastCheckpoint(*info);
}

std::optional<QString> AccurateMemoryMonitor::compareWithLastCheckpoint(const MemoryInfo& info) {
  const auto last = checkpointQueue_.sync([&]() -> std::optional<Checkpoint> {
    return checkpoints_.empty() ? std::nullopt : std::optional(checkpoints_.back());
  });
  if (!last) return std::nullopt;
  const double change = static_cast<double>(info.physicalFootprint() - last->memory) / kMegabyte;
  const QString text = u"Since '"_qs + last->name + u"' ("_qs +
                       fixed(now().timeIntervalSince(last->date), 1) + u"s ago): "_qs +
                       fixed(change, 1, true) + u"MB (now: "_qs + info.formattedFootprint() + u')';
  if (std::abs(change) > 100)
    log((change > 0 ? u"increase detected: "_qs : u"decrease detected: "_qs) + text);
  return text;
}

QString AccurateMemoryMonitor::generateLeakReport() {
  const auto list = checkpointQueue_.sync([&] { return checkpoints_; });
  QString report = u"=== Memory Leak Detection Report ===\n"_qs;
  report += u"Generated: "_qs + basis::ISO8601DateFormatter().string(now()) + u'\n';
  report += u"Platform: Linux\n\n"_qs;
  if (list.empty()) return report + u"No checkpoints recorded\n"_qs;
  report += u"Checkpoints:\n"_qs;
  for (size_t i = 0; i < list.size(); ++i) {
    report += QString::number(i + 1) + u". "_qs + list[i].name + u" - "_qs +
              fixed(static_cast<double>(list[i].memory) / kMegabyte, 1) + u"MB\n"_qs;
    if (i == 0) continue;
    const double change = static_cast<double>(list[i].memory - list[i - 1].memory) / kMegabyte;
    const double elapsed = list[i].date.timeIntervalSince(list[i - 1].date);
    report +=
        u"   Change: "_qs + fixed(change, 1, true) + u"MB over "_qs + fixed(elapsed, 1) + u's';
    if (elapsed > 0) report += u" ("_qs + fixed(change / elapsed, 2) + u"MB/s)"_qs;
    report += u'\n';
  }
  if (list.size() >= 2) {
    const double total = static_cast<double>(list.back().memory - list.front().memory) / kMegabyte;
    const double elapsed = list.back().date.timeIntervalSince(list.front().date);
    report += u"\nOverall:\n"_qs;
    report += u"Total change: "_qs + fixed(total, 1, true) + u"MB over "_qs + fixed(elapsed, 1) +
              u"s\n"_qs;
    if (elapsed > 0) report += u"Average rate: "_qs + fixed(total / elapsed, 2) + u"MB/s\n"_qs;
    if (total > 10) report += u"\u26A0\uFE0F Potential memory leak detected!\n"_qs;
  }
  return report;
}

void AccurateMemoryMonitor::reset() {
  checkpointQueue_.sync([&] { checkpoints_.clear(); });
}

QString getAccurateMemoryUsage() {
  return AccurateMemoryMonitor::getMemoryUsage();
}

void logAccurateMemoryUsage() {
  log(getAccurateMemoryUsage());
}

} // namespace zentact
