#include "Parsella/Address/AddressResolutionService.h"

#include "Parsella/Address/AddressText.h"

#include "basis/text/Graphemes.h"
#include "basis/text/Normalization.h"

#include <algorithm>

namespace zentact {

AddressResolutionService::AddressResolutionService()
    : stateQueue_(basis::DispatchQueue::concurrent(
          QStringLiteral("com.quarnel.AddressResolutionService.state"))) {}

const std::shared_ptr<AddressResolutionService>& AddressResolutionService::shared() {
  static const std::shared_ptr<AddressResolutionService> service = make();
  return service;
}

std::shared_ptr<AddressResolutionService> AddressResolutionService::make() {
  return std::shared_ptr<AddressResolutionService>(new AddressResolutionService());
}

std::optional<QString> AddressResolutionService::googleAPIKey() const {
  return stateQueue_.sync([this] { return googleAPIKey_; });
}

void AddressResolutionService::setGoogleAPIKey(const std::optional<QString>& key) {
  std::optional<QString> stored;
  if (key) stored = address::trimmed(*key);
  auto self = shared_from_this();
  stateQueue_.asyncBarrier([self, stored] { self->googleAPIKey_ = stored; });
}

LanguageModelGuardrails AddressResolutionService::foundationModelGuardrails() const {
  if (const auto* stored = std::any_cast<LanguageModelGuardrails>(&guardrailsStorage_))
    return *stored;
  return LanguageModelGuardrails::permissiveContentTransformations;
}

void AddressResolutionService::setFoundationModelGuardrails(LanguageModelGuardrails guardrails) {
  guardrailsStorage_ = guardrails;
}

Logwell AddressResolutionService::logwell() {
  std::lock_guard lock(logwellMutex_);
  if (!logwell_) logwell_.emplace([](const QString&, Logwell::LogType) {});
  return *logwell_;
}

void AddressResolutionService::setLogwell(Logwell logwell) {
  std::lock_guard lock(logwellMutex_);
  logwell_ = std::move(logwell);
}

void AddressResolutionService::configureLogwellWithBlock(
    std::function<void(const QString&)> block) {
  setLogwell(Logwell(
      [block = std::move(block)](const QString& message, Logwell::LogType) { block(message); }));
}

void AddressResolutionService::log(const QString& message, Logwell::LogType type) {
  logwell().log([&] { return message; }, type);
}

void AddressResolutionService::logAsync(QString message, Logwell::LogType type) {
  auto self = shared_from_this();
  basis::DispatchQueue::main().async(
      [self, message = std::move(message), type] { self->log(message, type); });
}

QString AddressResolutionService::summarizeComponents(const AddressComponents& components) {
  if (components.isEmpty()) return QStringLiteral("<empty>");
  QStringList entries;
  for (auto it = components.constBegin(); it != components.constEnd(); ++it)
    entries.append(it.key() + QLatin1Char('=') + it.value());
  // Ascending order of Unicode scalar values after canonical normalisation; UTF-32
  // order differs from UTF-16 order only around astral characters.
  std::sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
    return basis::normalized(a, basis::NormalizationForm::NFC).toUcs4() <
           basis::normalized(b, basis::NormalizationForm::NFC).toUcs4();
  });
  return entries.join(QStringLiteral(", "));
}

QString AddressResolutionService::truncatedLogValue(const QString& text, qsizetype limit) {
  if (basis::graphemeCount(text) <= limit) return text;
  const qsizetype end =
      basis::utf16IndexFromGrapheme(text, std::max<qsizetype>(limit, 0)).value_or(text.size());
  return text.left(end) + QChar(0x2026);
}

GoogleGeocodingEndpoint AddressResolutionService::googleGeocodingEndpoint() const {
  std::lock_guard lock(settingsMutex_);
  return googleEndpoint_;
}

void AddressResolutionService::setGoogleGeocodingEndpoint(GoogleGeocodingEndpoint endpoint) {
  std::lock_guard lock(settingsMutex_);
  googleEndpoint_ = std::move(endpoint);
}

void AddressResolutionService::setDataDetectorFactory(DataDetectorFactory factory) {
  std::lock_guard lock(settingsMutex_);
  dataDetectorFactory_ = std::move(factory);
}

// The data-detector fallback: the platform's detector may recognise no postal address
// at all, in which case every text takes the last path.
std::optional<AddressComponents> AddressResolutionService::fallbackAddressComponents(
    const QString& text, const std::optional<QString>& keyHint) {
  DataDetectorFactory factory;
  {
    std::lock_guard lock(settingsMutex_);
    factory = dataDetectorFactory_;
  }
  std::unique_ptr<DataDetector> detector;
  try {
    detector = factory ? factory() : makeSystemDataDetector();
  } catch (const basis::Exception&) {
    detector.reset();
  }
  if (detector) {
    for (const DetectedData& match : detector->matches(text)) {
      if (match.type != DetectedData::Type::address || !match.addressComponents) continue;
      static const std::pair<const char*, const QString*> kKeys[] = {
          {"Street", &CONTACT_ADDRESS_STREET},
          {"City", &CONTACT_ADDRESS_CITY},
          {"State", &CONTACT_ADDRESS_STATE},
          {"ZIP", &CONTACT_ADDRESS_POSTAL_CODE},
          {"Country", &CONTACT_ADDRESS_COUNTRY}};
      AddressComponents components;
      for (const auto& [detectorKey, key] : kKeys) {
        const QString found = match.addressComponents->value(QString::fromUtf8(detectorKey));
        if (!found.isEmpty()) components.insert(*key, found);
      }
      if (!components.isEmpty()) return components;
      break;
    }
  }
  return AddressComponents{{keyHint.value_or(CONTACT_ADDRESS_STREET), text}};
}

} // namespace zentact
