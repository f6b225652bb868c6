#pragma once
// BatchGeocoder: geocodes a list of address entries in paced batches.
//
// A run first applies the outcomes remembered in the geocoding cache (unless it forces a
// refresh), then geocodes the entries without usable coordinates, `batchSize` requests
// at a time all in flight together, pausing `delayBetweenBatches` seconds between
// batches to stay within what the geocoding service tolerates. It saves every entry of
// the run to the cache and returns the updated list. One run is active at a time:
// starting a run cancels the one before, which then fails with the `cancelled` error at
// its next batch or pause (a run cancelled in its last batch ends normally).
//
// Threads: the geocoder is an actor: its state lives on its own serial queue and every
// operation is a task that moves there first; awaits (the cache, requests, the pause,
// delegate calls) give the queue up, so cancel() and currentStatus() run meanwhile.
// Delegate calls are made on the main queue, the run waiting for each. The delegate is
// held weakly. Pauses and every timer go through basis::Clock.
//
// Errors: only `cancelled` leaves a run as a thrown basis::ErrorException (domain
// kBatchGeocoderErrorDomain); a failed request ends as the entry's errorMessage, and a
// refusal by the service (rate limiting) leaves the entry as it was queued.

#include "map/GeocodingCacheManager.h"

#include "basis/dispatch/DispatchQueue.h"
#include "basis/tasks/Task.h"
#include "basis/tasks/TaskHandle.h"
#include "os/Geocoder.h"

#include <map>
#include <memory>
#include <optional>

namespace zentact {

inline const QString kBatchGeocoderErrorDomain = QStringLiteral("BatchGeocoderError");

enum class BatchGeocoderErrorCode : int {
  geocodingError = 0, // "Geocoding error: " + the detail
  cancelled = 1,      // "Geocoding was cancelled"
  rateLimited = 2,    // "Geocoding was rate limited by the service"
  noAddressData = 3,  // "No valid address data to geocode"
};
basis::Error makeBatchGeocoderError(BatchGeocoderErrorCode code, const QString& detail = QString());

struct BatchGeocoderConfiguration {
  // Carried for callers; all requests of a batch are issued at once.
  int maxConcurrentOperations = 5;
  int batchSize = 10;               // at least 1
  double delayBetweenBatches = 2.0; // seconds, finite and not negative
  bool enableCaching = true;
  int retryFailedAfterDays = 7;
  // True: remembered failures are geocoded again; false: a failure younger than
  // retryFailedAfterDays whole days comes back as "Previously failed".
  bool retryFailedAddresses = true;

  static BatchGeocoderConfiguration standard() { return {5, 10, 2.0, true, 7, true}; }
  static BatchGeocoderConfiguration fast() { return {10, 25, 1.0, true, 7, true}; }
  static BatchGeocoderConfiguration conservative() { return {2, 5, 5.0, true, 7, true}; }
};

class BatchGeocoder;

// Called on the main queue; the run waits for each call.
class BatchGeocoderDelegate {
public:
  virtual ~BatchGeocoderDelegate() = default;
  // Every entry of a batch as it came back, in order of completion.
  virtual void batchGeocoderDidCompleteBatch(BatchGeocoder& geocoder,
                                             const QList<GeocodableAddress>& batch) = 0;
  virtual void batchGeocoderDidProcess(BatchGeocoder& geocoder, int completed, int total,
                                       double progress) = 0;
  virtual void batchGeocoderDidFinish(BatchGeocoder& geocoder) = 0;
  virtual void batchGeocoderDidPauseForRateLimit(BatchGeocoder& geocoder, double delay) = 0;
  virtual void batchGeocoderDidFail(BatchGeocoder& geocoder, const basis::Error& error) = 0;
};

class BatchGeocoder : public std::enable_shared_from_this<BatchGeocoder> {
public:
  struct Status {
    bool isActive = false;
    bool isPaused = false;
    int completedCount = 0;
    int totalCount = 0;
  };

  // Without a cache manager: a DefaultGeocodingCacheManager over the standard user
  // defaults; without a geocoder: os::makeGeocoder().
  static std::shared_ptr<BatchGeocoder> create(
      BatchGeocoderConfiguration configuration, std::weak_ptr<BatchGeocoderDelegate> delegate,
      std::shared_ptr<GeocodingCacheManager> cacheManager = nullptr,
      std::shared_ptr<os::Geocoder> geocoder = nullptr);

  // The run's entries in their final state, each once (those the cache completed first,
  // then the geocoded ones in list order). Throws basis::ErrorException(cancelled) when
  // the run is cancelled.
  basis::Task<QList<GeocodableAddress>> geocodeAddresses(QList<GeocodableAddress> addresses,
                                                         bool forceRefresh);
  // Cancels the run's processing and the requests in flight; does not wait.
  basis::Task<void> cancel();
  basis::Task<Status> currentStatus();

  const BatchGeocoderConfiguration& configuration() const { return configuration_; }

private:
  BatchGeocoder(BatchGeocoderConfiguration configuration,
                std::weak_ptr<BatchGeocoderDelegate> delegate,
                std::shared_ptr<GeocodingCacheManager> cacheManager,
                std::shared_ptr<os::Geocoder> geocoder);

  basis::Task<void> processQueue();
  basis::Task<void> processQueueReportingFailure();
  basis::Task<void> processBatch(QList<GeocodableAddress> batch, int batchIndex);
  basis::Task<GeocodableAddress> geocodeAddress(GeocodableAddress address, int position);
  basis::Task<void> notifyDelegate(std::function<void(BatchGeocoderDelegate&)> call);

  // On the queue.
  void cancelNow();
  GeocodableAddress mergedWithCache(const GeocodableAddress& address,
                                    const std::map<QString, GeocodableAddress>& cached) const;
  void applyBatchResult(const GeocodableAddress& result);
  QList<GeocodableAddress> runResult() const;

  const BatchGeocoderConfiguration configuration_;
  const std::weak_ptr<BatchGeocoderDelegate> delegate_;
  const std::shared_ptr<os::Geocoder> geocoder_;
  const std::shared_ptr<GeocodingCacheManager> cacheManager_;
  const basis::DispatchQueue queue_;

  QList<GeocodableAddress> addressQueue_;
  QList<GeocodableAddress> processedAddresses_;
  int completedCount_ = 0;
  int totalCount_ = 0;
  bool isActive_ = false;
  bool isPaused_ = false;
  std::optional<basis::TaskHandle<void>> geocodingTask_;
  // Which run owns the flags: a cancelled run that winds down after a newer one began
  // leaves the newer run's state alone.
  quint64 run_ = 0;
};

} // namespace zentact
