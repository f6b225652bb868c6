// The one call that resolves address text: cache, the resolver cascade on a background
// task, post-processing, caching and delivery on the main queue.

#include "Parsella/Address/AddressResolutionService.h"

#include "Parsella/Address/AddressText.h"

#include "os/Geocoder.h"

#include "basis/tasks/TaskHandle.h"
#include "basis/text/CaseMapping.h"
#include "basis/time/Clock.h"

namespace zentact {

using namespace address;

namespace {

using LogType = Logwell::LogType;

struct PipelineLines {
  QString starting = QStringLiteral("Starting resolver pipeline for key=");
  QString attemptingModel = QStringLiteral("Attempting FoundationModel resolver");
  QString modelSucceeded = QStringLiteral("FoundationModel resolver succeeded with components: ");
  QString modelNothing = QStringLiteral("FoundationModel resolver unavailable or inconclusive");
  QString attemptingGoogle = QStringLiteral("Attempting Google resolver");
  QString googleSucceeded = QStringLiteral("Google resolver succeeded with components: ");
  QString googleNothing = QStringLiteral("Google resolver returned no components");
  QString attemptingGeocoder = QStringLiteral("Attempting MapKit resolver");
  QString geocoderSucceeded = QStringLiteral("MapKit resolver succeeded with components: ");
  QString geocoderNothing = QStringLiteral("MapKit resolver returned no components");
  QString attemptingDetector = QStringLiteral("Attempting DataDetector fallback");
  QString detectorProduced = QStringLiteral("DataDetector fallback produced components: ");
  QString succeeded = QStringLiteral("Resolution pipeline succeeded with components: ");
};

const PipelineLines& lines() {
  static const PipelineLines l;
  return l;
}

} // namespace

basis::Locale AddressResolutionService::locale(const std::optional<QString>& countryCodeHint) {
  if (countryCodeHint && !countryCodeHint->isEmpty())
    return basis::Locale(QStringLiteral("_") + *countryCodeHint);
  return basis::Locale::current();
}

std::shared_ptr<AddressResolutionRequest> AddressResolutionService::resolveAddress(
    const QString& text, const std::optional<QString>& keyHint,
    const std::optional<QString>& countryCodeHint, Completion completion) {
  const QString input = trimmed(text);
  logAsync(QStringLiteral("Resolve request received text='") + truncatedLogValue(input, 160) +
               QStringLiteral("' keyHint=") + keyHint.value_or(QStringLiteral("nil")) +
               QStringLiteral(" countryHint=") + countryCodeHint.value_or(QStringLiteral("nil")),
           LogType::debug);
  const auto answerAtOnce = [&](std::optional<AddressComponents> components) {
    basis::DispatchQueue::main().async(
        [completion = std::move(completion), components] { completion(components); });
    return AddressResolutionRequest::make(nullptr, nullptr);
  };
  if (input.isEmpty()) {
    logAsync(QStringLiteral("Resolve request ignored due to empty input"), LogType::lowLevel);
    return answerAtOnce(std::nullopt);
  }

  const QString key = basis::toLower(input) + QLatin1Char('|') +
                      basis::toUpper(countryCodeHint.value_or(QString()));
  std::optional<CacheBox> box;
  {
    std::lock_guard lock(cacheMutex_);
    if (const auto it = cache_.constFind(key); it != cache_.constEnd()) box = *it;
  }
  if (box && basis::Clock::current().now().timeIntervalSince(box->timestamp) < kCacheTTL) {
    logAsync(QStringLiteral("Returning cached components for key=") + key +
                 QStringLiteral(" components={") + summarizeComponents(box->components) +
                 QLatin1Char('}'),
             LogType::info);
    return answerAtOnce(box->components);
  }

  const auto geocoder = os::makeGeocoder();
  auto request = AddressResolutionRequest::make(geocoder, std::move(completion));
  // The task runs at the pool's ordinary priority: the dispatch layer has no utility class.
  basis::detach(runPipeline(weak_from_this(), request, key, input, geocoder, keyHint,
                            countryCodeHint, locale(countryCodeHint)));
  return request;
}

basis::Task<void> AddressResolutionService::runPipeline(
    std::weak_ptr<AddressResolutionService> weakService,
    std::weak_ptr<AddressResolutionRequest> weakRequest, QString key, QString text,
    std::shared_ptr<os::Geocoder> geocoder, std::optional<QString> keyHint,
    std::optional<QString> countryCodeHint, basis::Locale locale) {
  const auto service = weakService.lock();
  const auto request = weakRequest.lock();
  if (!service || !request) co_return;
  if (request->isCancelled()) co_return;
  const PipelineLines& l = lines();
  service->logAsync(l.starting + key, LogType::detailed);
  AddressComponents components = co_await service->resolveUsingPipeline(
      text, std::move(geocoder), keyHint, countryCodeHint, std::move(locale));
  components = finalizedPostalComponents(std::move(components), countryCodeHint);
  // A run whose request was cancelled meanwhile skipped (part of) the geocoder; caching
  // its answer would serve the weaker fallback for the same text for twelve hours.
  const bool cancelled = request->isCancelled();
  if (!cancelled) service->storeInCache(key, components);
  service->logAsync(l.succeeded + summarizeComponents(components), LogType::info);
  if (!cancelled) request->deliver(std::move(components));
}

void AddressResolutionService::storeInCache(const QString& key,
                                            const AddressComponents& components) {
  std::lock_guard lock(cacheMutex_);
  cache_.insert(key, CacheBox{components, basis::Clock::current().now()});
}

basis::Task<AddressComponents> AddressResolutionService::resolveUsingPipeline(
    QString text, std::shared_ptr<os::Geocoder> geocoder, std::optional<QString> keyHint,
    std::optional<QString> countryCodeHint, basis::Locale locale) {
  const PipelineLines& l = lines();

  logAsync(l.attemptingModel, LogType::detailed);
  if (auto model = co_await resolveUsingFoundationModel(text, keyHint, countryCodeHint, locale)) {
    logAsync(l.modelSucceeded + summarizeComponents(*model), LogType::info);
    co_return std::move(*model);
  }
  logAsync(l.modelNothing, LogType::lowLevel);

  logAsync(l.attemptingGoogle, LogType::detailed);
  if (auto google = co_await resolveUsingGoogleStep(text, keyHint, countryCodeHint, locale)) {
    logAsync(l.googleSucceeded + summarizeComponents(*google), LogType::info);
    co_return std::move(*google);
  }
  logAsync(l.googleNothing, LogType::lowLevel);

  logAsync(l.attemptingGeocoder, LogType::detailed);
  if (auto mapped = co_await resolveUsingMapKit(text, std::move(geocoder), keyHint, countryCodeHint,
                                                locale)) {
    logAsync(l.geocoderSucceeded + summarizeComponents(*mapped), LogType::info);
    co_return std::move(*mapped);
  }
  logAsync(l.geocoderNothing, LogType::lowLevel);

  logAsync(l.attemptingDetector, LogType::detailed);
  AddressComponents detected = resolveUsingDataDetectorStep(text, keyHint, countryCodeHint);
  logAsync(l.detectorProduced + summarizeComponents(detected), LogType::info);
  co_return detected;
}

basis::Task<std::optional<AddressComponents>> AddressResolutionService::resolveUsingGoogleStep(
    QString text, std::optional<QString> keyHint, std::optional<QString> countryCodeHint,
    basis::Locale locale) {
  const auto google = co_await resolveUsingGoogle(text, countryCodeHint, locale);
  if (!google) co_return std::nullopt;
  const auto authoritativeStreet = value(google->components, CONTACT_ADDRESS_STREET);
  const AddressComponents user = userAuthoredComponents(
      text, countryCodeHint, value(google->components, CONTACT_ADDRESS_COUNTRY));
  AddressComponents merged = google->components;
  fillBlanks(merged, user);
  applyUserStreetPreference(merged, user);
  fillBlanks(merged, fallbackAddressComponents(text, keyHint).value_or(AddressComponents()));
  applyUserPostalPreference(merged, user);
  if (isBlank(value(merged, CONTACT_ADDRESS_STREET))) merged.insert(CONTACT_ADDRESS_STREET, text);
  co_return normalizedComponents(text, merged, keyHint, countryCodeHint, authoritativeStreet, false,
                                 google->administrativeRegionNames);
}

AddressComponents AddressResolutionService::resolveUsingDataDetectorStep(
    const QString& text, const std::optional<QString>& keyHint,
    const std::optional<QString>& countryCodeHint) {
  AddressComponents detected =
      fallbackAddressComponents(text, keyHint).value_or(AddressComponents());
  const AddressComponents user =
      userAuthoredComponents(text, countryCodeHint, value(detected, CONTACT_ADDRESS_COUNTRY));
  fillBlanks(detected, user);
  applyUserStreetPreference(detected, user);
  applyUserPostalPreference(detected, user);
  return normalizedComponents(text, detected, keyHint, countryCodeHint, std::nullopt, false,
                              QStringList());
}

} // namespace zentact
