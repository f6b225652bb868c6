#include "map/BatchGeocoder.h"

#include "VantoCore/Logging/Logging.h"
#include "basis/defaults/UserDefaults.h"
#include "basis/tasks/AsyncStream.h"
#include "basis/tasks/CheckedContinuation.h"
#include "basis/time/Calendar.h"
#include "basis/time/Clock.h"

#include <QSet>

#include <cmath>

namespace zentact {

namespace {

struct GeocodeOutcome {
  QList<os::Placemark> placemarks;
  std::optional<basis::Error> error;
};

// What a request's outcome does to the entry: none when it was updated with the first
// placemark's location, else the failure. `kind` names the request in the failure text.
std::optional<basis::Error> applyOutcome(const GeocodeOutcome& outcome, GeocodableAddress& copy,
                                         const char* kind) {
  if (outcome.error) return outcome.error;
  if (!outcome.placemarks.isEmpty() && outcome.placemarks.first().location) {
    const os::GeoCoordinate location = *outcome.placemarks.first().location;
    copy.updateGeocodingResult(LocationCoordinate2D{location.latitude, location.longitude},
                               std::nullopt, true);
    logDetailed([&] {
      return QStringLiteral("Successfully geocoded address %1: ").arg(QLatin1String(kind)) +
             copy.title();
    });
    return std::nullopt;
  }
  return makeBatchGeocoderError(
      BatchGeocoderErrorCode::geocodingError,
      QStringLiteral("No results found for address %1").arg(QLatin1String(kind)));
}

// Records a failed request in the entry. A refusal by the service throws `rateLimited`
// instead: the batch then keeps the entry as it was queued.
GeocodableAddress recordFailure(GeocodableAddress copy, const basis::Error& error, int position) {
  logDetailed([&] {
    return QStringLiteral("Error geocoding address %1: ").arg(position) +
           error.localizedDescription();
  });
  copy.updateGeocodingResult(std::nullopt, error, true);
  if (error.domain() != os::kGeocoderErrorDomain) return copy;
  switch (static_cast<os::GeocoderError>(error.code())) {
    case os::GeocoderError::denied:
      logWarn("Access denied during geocoding, possible rate limiting");
      throw basis::ErrorException(makeBatchGeocoderError(BatchGeocoderErrorCode::rateLimited));
    case os::GeocoderError::network:
      logWarn([&] {
        return QStringLiteral("Network error during geocoding: ") + error.localizedDescription();
      });
      break;
    case os::GeocoderError::geocodeFoundNoResult:
      logWarn([&] { return QStringLiteral("No results found for address: ") + copy.title(); });
      break;
    case os::GeocoderError::geocodeFoundPartialResult:
      logWarn([&] { return QStringLiteral("Partial result found for address: ") + copy.title(); });
      break;
    default:
      logError([&] {
        return QStringLiteral("CLError during geocoding: ") + error.localizedDescription();
      });
      break;
  }
  return copy;
}

bool isRateLimited(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const basis::ErrorException& error) {
    return error.error().domain() == kBatchGeocoderErrorDomain &&
           error.error().code() == int(BatchGeocoderErrorCode::rateLimited);
  } catch (...) {
    return false;
  }
}

basis::Error describedError(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const basis::ErrorException& error) {
    return error.error();
  } catch (const basis::Exception& error) {
    return basis::Error::withDescription(kBatchGeocoderErrorDomain, -1, error.message());
  } catch (const std::exception& error) {
    return basis::Error::withDescription(kBatchGeocoderErrorDomain, -1,
                                         QString::fromUtf8(error.what()));
  }
}

void logProcessingError(const basis::Error& error) {
  logError([&] { return QStringLiteral("Geocoding error: ") + error.localizedDescription(); });
}

void logAlreadyGeocoded(const GeocodableAddress& address) {
  logDetailed(
      [&] { return QStringLiteral("Address already has coordinates: ") + address.title(); });
}

bool isNonEmpty(const std::optional<basis::Value::Dictionary>& dictionary) {
  return dictionary && !dictionary->isEmpty();
}
bool isNonEmpty(const std::optional<QString>& text) {
  return text && !text->isEmpty();
}

} // namespace

basis::Error makeBatchGeocoderError(BatchGeocoderErrorCode code, const QString& detail) {
  QString description;
  switch (code) {
    case BatchGeocoderErrorCode::geocodingError:
      description = QStringLiteral("Geocoding error: ") + detail;
      break;
    case BatchGeocoderErrorCode::cancelled:
      description = QStringLiteral("Geocoding was cancelled");
      break;
    case BatchGeocoderErrorCode::rateLimited:
      description = QStringLiteral("Geocoding was rate limited by the service");
      break;
    case BatchGeocoderErrorCode::noAddressData:
      description = QStringLiteral("No valid address data to geocode");
      break;
  }
  return basis::Error::withDescription(kBatchGeocoderErrorDomain, int(code), description);
}

std::shared_ptr<BatchGeocoder> BatchGeocoder::create(
    BatchGeocoderConfiguration configuration, std::weak_ptr<BatchGeocoderDelegate> delegate,
    std::shared_ptr<GeocodingCacheManager> cacheManager, std::shared_ptr<os::Geocoder> geocoder) {
  if (!cacheManager)
    cacheManager = std::make_shared<DefaultGeocodingCacheManager>(basis::UserDefaults::standard());
  if (!geocoder) geocoder = os::makeGeocoder();
  return std::shared_ptr<BatchGeocoder>(new BatchGeocoder(
      configuration, std::move(delegate), std::move(cacheManager), std::move(geocoder)));
}

BatchGeocoder::BatchGeocoder(BatchGeocoderConfiguration configuration,
                             std::weak_ptr<BatchGeocoderDelegate> delegate,
                             std::shared_ptr<GeocodingCacheManager> cacheManager,
                             std::shared_ptr<os::Geocoder> geocoder)
    : configuration_(configuration),
      delegate_(std::move(delegate)),
      geocoder_(std::move(geocoder)),
      cacheManager_(std::move(cacheManager)),
      queue_(QStringLiteral("BatchGeocoder")) {}

basis::Task<BatchGeocoder::Status> BatchGeocoder::currentStatus() {
  co_await basis::resumeOn(queue_);
  co_return Status{isActive_, isPaused_, completedCount_, totalCount_};
}

basis::Task<void> BatchGeocoder::cancel() {
  const auto self = shared_from_this();
  co_await basis::resumeOn(queue_);
  cancelNow();
}

void BatchGeocoder::cancelNow() {
  if (geocodingTask_) geocodingTask_->cancel();
  geocodingTask_.reset();
  geocoder_->cancelGeocode();
  isActive_ = false;
}

GeocodableAddress BatchGeocoder::mergedWithCache(
    const GeocodableAddress& address, const std::map<QString, GeocodableAddress>& cached) const {
  const auto found = cached.find(address.identifier());
  if (found == cached.end()) return address;
  const GeocodableAddress* entry = &found->second;
  GeocodableAddress merged = address;
  if (entry->hasValidCoordinates()) {
    merged.updateGeocodingResult(entry->coordinates(), std::nullopt, true);
    return merged;
  }
  if (!configuration_.retryFailedAddresses && entry->geocodingAttempted() &&
      entry->lastAttemptedAt()) {
    const auto days = basis::Calendar::current()
                          .components(basis::CalendarUnit::day, *entry->lastAttemptedAt(),
                                      basis::Clock::current().now())
                          .day.value_or(0);
    if (days < configuration_.retryFailedAfterDays) {
      merged.updateGeocodingResult(std::nullopt,
                                   makeBatchGeocoderError(BatchGeocoderErrorCode::geocodingError,
                                                          QStringLiteral("Previously failed")),
                                   true);
      return merged;
    }
  }
  return address;
}

QList<GeocodableAddress> BatchGeocoder::runResult() const {
  // Each entry once: those the cache completed, then the queue with its results.
  QSet<basis::Uuid> queued;
  for (const auto& address : addressQueue_) queued.insert(address.id());
  QList<GeocodableAddress> result;
  for (const auto& address : processedAddresses_)
    if (!queued.contains(address.id())) result.append(address);
  result.append(addressQueue_);
  return result;
}

basis::Task<QList<GeocodableAddress>> BatchGeocoder::geocodeAddresses(
    QList<GeocodableAddress> addresses, bool forceRefresh) {
  const auto self = shared_from_this();
  co_await basis::resumeOn(queue_);
  if (addresses.isEmpty()) co_return addresses;
  cancelNow();
  const quint64 run = ++run_;
  addressQueue_.clear();
  processedAddresses_.clear();
  completedCount_ = 0;
  totalCount_ = static_cast<int>(addresses.size());
  isActive_ = true;
  isPaused_ = false;

  QList<GeocodableAddress> fallback = addresses;
  if (!forceRefresh && configuration_.enableCaching) {
    QStringList identifiers;
    for (const auto& address : addresses) identifiers.append(address.identifier());
    const QList<GeocodableAddress> cached = co_await cacheManager_->cachedAddresses(identifiers);
    std::map<QString, GeocodableAddress> byIdentifier;
    for (const auto& entry : cached) byIdentifier.insert_or_assign(entry.identifier(), entry);
    fallback.clear();
    for (const auto& address : addresses) {
      const GeocodableAddress merged = mergedWithCache(address, byIdentifier);
      fallback.append(merged);
      (merged.hasValidCoordinates() ? processedAddresses_ : addressQueue_).append(merged);
    }
    completedCount_ = static_cast<int>(processedAddresses_.size());
  } else {
    addressQueue_ = addresses;
  }

  if (addressQueue_.isEmpty()) {
    isActive_ = false;
    const std::function<void(BatchGeocoderDelegate&)> call1 = [self](BatchGeocoderDelegate& d) {
      d.batchGeocoderDidFinish(*self);
    };
    co_await notifyDelegate(call1);
    co_return fallback;
  }

  const auto processing = basis::detach(processQueueReportingFailure(), queue_);
  geocodingTask_ = processing;
  std::exception_ptr failure;
  try {
    co_await processing.value();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (run == run_) isActive_ = false;
    try {
      std::rethrow_exception(failure);
    } catch (const basis::CancellationError&) {
      throw basis::ErrorException(makeBatchGeocoderError(BatchGeocoderErrorCode::cancelled));
    }
  }
  const QList<GeocodableAddress> result = runResult();
  if (configuration_.enableCaching) co_await cacheManager_->cacheAddresses(result);
  if (run == run_) isActive_ = false;
  const std::function<void(BatchGeocoderDelegate&)> call2 = [self](BatchGeocoderDelegate& d) {
    d.batchGeocoderDidFinish(*self);
  };
  co_await notifyDelegate(call2);
  co_return result;
}

basis::Task<void> BatchGeocoder::processQueueReportingFailure() {
  const auto self = shared_from_this();
  std::exception_ptr failure;
  try {
    co_await processQueue();
  } catch (const basis::CancellationError&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  const basis::Error error = describedError(failure);
  logProcessingError(error);
  const std::function<void(BatchGeocoderDelegate&)> call3 =
      [self, error](BatchGeocoderDelegate& d) { d.batchGeocoderDidFail(*self, error); };
  co_await notifyDelegate(call3);
  std::rethrow_exception(failure);
}

basis::Task<void> BatchGeocoder::processQueue() {
  const auto self = shared_from_this();
  const int count = static_cast<int>(addressQueue_.size());
  if (count == 0) co_return;
  const int batchSize = std::max(1, configuration_.batchSize);
  const int batches = static_cast<int>(std::ceil(double(count) / double(batchSize)));
  for (int index = 0; index < batches; ++index) {
    co_await basis::checkCancellation();
    const qsizetype start = qsizetype(index) * batchSize;
    const qsizetype end = std::min<qsizetype>(start + batchSize, addressQueue_.size());
    co_await processBatch(addressQueue_.mid(start, end - start), index);
    if (index == batches - 1) break;
    isPaused_ = true;
    const double delay = configuration_.delayBetweenBatches;
    const std::function<void(BatchGeocoderDelegate&)> call4 = [self,
                                                               delay](BatchGeocoderDelegate& d) {
      d.batchGeocoderDidPauseForRateLimit(*self, delay);
    };
    co_await notifyDelegate(call4);
    // Whole nanoseconds, as the pause is counted.
    co_await basis::sleepFor(std::trunc(delay * 1e9) / 1e9);
    isPaused_ = false;
  }
}

basis::Task<void> BatchGeocoder::processBatch(QList<GeocodableAddress> batch, int batchIndex) {
  const auto self = shared_from_this();
  const int start = batchIndex * std::max(1, configuration_.batchSize);
  auto [stream, producer] = basis::AsyncStream<GeocodableAddress>::make();
  const std::weak_ptr<BatchGeocoder> weak = self;
  for (int offset = 0; offset < batch.size(); ++offset) {
    // Every request of the batch in flight at once; each child holds the geocoder weakly.
    auto child = [](std::weak_ptr<BatchGeocoder> owner, GeocodableAddress address, int position,
                    basis::AsyncStream<GeocodableAddress>::Continuation out) -> basis::Task<void> {
      const auto geocoder = owner.lock();
      if (!geocoder) {
        out.yield(address);
        co_return;
      }
      std::exception_ptr failure;
      std::optional<GeocodableAddress> result;
      try {
        result = co_await geocoder->geocodeAddress(address, position);
      } catch (...) {
        failure = std::current_exception();
      }
      // A refusal by the service is not recorded: the entry goes on as it was queued.
      out.yield(result ? *result : address);
      if (failure && !isRateLimited(failure)) std::rethrow_exception(failure);
    };
    basis::detach(child(weak, batch[offset], start + offset, producer), queue_);
  }

  QList<GeocodableAddress> results;
  for (qsizetype received = 0; received < batch.size(); ++received) {
    const auto next = co_await stream.next();
    if (!next) break;
    results.append(*next);
    applyBatchResult(*next);
    const int completed = completedCount_;
    const int total = totalCount_;
    const double progress = total > 0 ? double(completed) / double(total) : 0.0;
    const std::function<void(BatchGeocoderDelegate&)> call5 = [self, completed, total,
                                                               progress](BatchGeocoderDelegate& d) {
      d.batchGeocoderDidProcess(*self, completed, total, progress);
    };
    co_await notifyDelegate(call5);
    if (next->hasValidCoordinates()) processedAddresses_.append(*next);
  }
  if (results.isEmpty()) co_return;
  const std::function<void(BatchGeocoderDelegate&)> call6 = [self,
                                                             results](BatchGeocoderDelegate& d) {
    d.batchGeocoderDidCompleteBatch(*self, results);
  };
  co_await notifyDelegate(call6);
}

void BatchGeocoder::applyBatchResult(const GeocodableAddress& result) {
  for (auto& queued : addressQueue_)
    if (queued.id() == result.id()) {
      queued = result;
      break;
    }
  ++completedCount_;
}

basis::Task<GeocodableAddress> BatchGeocoder::geocodeAddress(GeocodableAddress address,
                                                             int position) {
  const auto self = shared_from_this();
  co_await basis::resumeOn(queue_);
  GeocodableAddress copy = address;
  if (copy.hasValidCoordinates()) {
    logAlreadyGeocoded(copy);
    co_return copy;
  }
  const auto geocoder = geocoder_;
  std::optional<basis::Error> failure;
  if (isNonEmpty(copy.addressDictionary())) {
    const basis::Value::Dictionary dictionary = *copy.addressDictionary();
    auto start = [geocoder, dictionary](basis::CheckedContinuation<GeocodeOutcome> c) {
      geocoder->geocodeAddressDictionary(
          dictionary, [c](QList<os::Placemark> p, std::optional<basis::Error> e) {
            c.resume(GeocodeOutcome{std::move(p), std::move(e)});
          });
    };
    const GeocodeOutcome outcome =
        co_await basis::withCheckedContinuation<GeocodeOutcome>(std::move(start));
    failure = applyOutcome(outcome, copy, "dictionary");
  } else if (isNonEmpty(copy.addressString())) {
    const QString text = *copy.addressString();
    auto start = [geocoder, text](basis::CheckedContinuation<GeocodeOutcome> c) {
      geocoder->geocodeAddressString(text, std::nullopt,
                                     [c](QList<os::Placemark> p, std::optional<basis::Error> e) {
                                       c.resume(GeocodeOutcome{std::move(p), std::move(e)});
                                     });
    };
    const GeocodeOutcome outcome =
        co_await basis::withCheckedContinuation<GeocodeOutcome>(std::move(start));
    failure = applyOutcome(outcome, copy, "string");
  } else {
    failure = makeBatchGeocoderError(BatchGeocoderErrorCode::noAddressData);
  }
  if (!failure) co_return copy;
  co_return recordFailure(copy, *failure, position);
}

basis::Task<void> BatchGeocoder::notifyDelegate(std::function<void(BatchGeocoderDelegate&)> call) {
  const auto delegate = delegate_;
  co_await basis::resumeOn(basis::DispatchQueue::main());
  if (const auto target = delegate.lock()) call(*target);
}

} // namespace zentact
