#pragma once
// AddressResolutionService: turns address text that a user typed (one line or several)
// into address components.
//
// resolveAddress() answers from a twelve-hour in-memory cache when it can, and otherwise
// runs a cascade of resolvers on a background task: the on-device language model, Google
// geocoding (only with an API key), the geocoder of platform/os and last the data
// detector, which always yields components. What a resolver returns is repaired against
// the user's own text (normalisation) before it is cached and delivered, always
// asynchronously on the main queue. Resolvers never throw: a failure ends in nothing
// and at most one log line, and the cascade goes on.
//
// The rules the resolvers share (reading components from the user's text, word sets and
// scores, country codes, street-number order, postal regions, street matching and
// casing, reply parsing) are static members: pure functions, any thread.
//
// Logging: lines go to the service's Logwell on the main thread. Code off the main thread
// builds the line first and hands it to the main queue without waiting, so lines may
// arrive after the result they belong to.
//
// Threads: every member may be called from any thread. The Google key is guarded by the
// concurrent state queue (writes are asynchronous barriers; a read after a write from
// the same thread sees it); the guardrails setting has no lock (set it before
// resolving). The language model's three process-wide settings are read on their own
// concurrent queues.
// Ownership: shared() lives as long as the process; services made with make() are owned
// by their caller, and a resolution task holds its service only weakly until it starts.

#include "Parsella/Address/AddressComponents.h"
#include "Parsella/Address/AddressResolutionRequest.h"
#include "Parsella/Address/SystemLanguageModel.h"
#include "Parsella/Parser/DataDetector.h"

#include "Logwell/Logwell.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/tasks/Task.h"
#include "basis/time/Date.h"
#include "basis/time/Locale.h"
#include "basis/url/Url.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <any>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace os {
class Geocoder;
struct GeoPostalAddress;
struct Placemark;
} // namespace os

namespace zentact {

enum class FoundationModelAvailabilityState { ready, unavailable };

// The one outcome of a timed model call: whichever of reply, failure, cancellation and
// time-out came first.
struct FoundationModelTimedResponse {
  enum class Kind { response, failure, cancelled, timedOut };
  Kind kind = Kind::cancelled;
  // The reply text (response) or the error's description (failure).
  QString text;
  bool operator==(const FoundationModelTimedResponse&) const = default;
};

// What the model is asked to answer: five optional string fields.
struct FoundationModelAddressPayload {
  std::optional<QString> street;
  std::optional<QString> city;
  std::optional<QString> state;
  std::optional<QString> zip;
  std::optional<QString> country;
};

// Where the Google Geocoding web service is reached. The host is Google's unless an
// embedding program or a test points it elsewhere; extra trusted certificates (SHA-256
// digests of a test server's certificate) stay empty in production.
struct GoogleGeocodingEndpoint {
  QString scheme = QStringLiteral("https");
  QString host = QStringLiteral("maps.googleapis.com");
  std::optional<int> port;
  QList<QByteArray> trustedServerCertificates;
};

class AddressResolutionService : public std::enable_shared_from_this<AddressResolutionService> {
public:
  using Completion = AddressResolutionRequest::Completion;
  using TokenSet = QSet<QString>;
  using FoundationModelAvailabilityProvider = std::function<FoundationModelAvailabilityState()>;
  using FoundationModelResponseProvider =
      std::function<basis::Task<QString>(QString prompt, QString instructions)>;

  // --- the service (81.101) ---

  static const std::shared_ptr<AddressResolutionService>& shared();
  // A separate service with its own empty cache; the system uses only shared().
  static std::shared_ptr<AddressResolutionService> make();
  AddressResolutionService(const AddressResolutionService&) = delete;
  AddressResolutionService& operator=(const AddressResolutionService&) = delete;

  static constexpr double kCacheTTL = 43200.0;

  std::optional<QString> googleAPIKey() const;
  // Stored trimmed of white space and line ends (absent stays absent).
  void setGoogleAPIKey(const std::optional<QString>& key);

  const std::any& foundationModelGuardrailsStorage() const { return guardrailsStorage_; }
  void setFoundationModelGuardrailsStorage(std::any value) {
    guardrailsStorage_ = std::move(value);
  }
  // The stored guardrails, or permissiveContentTransformations when none is stored.
  LanguageModelGuardrails foundationModelGuardrails() const;
  void setFoundationModelGuardrails(LanguageModelGuardrails guardrails);

  // Receiver of the log lines; until one is set, every level enabled and nothing done.
  Logwell logwell();
  void setLogwell(Logwell logwell);
  // Every level enabled; each line's bare text goes to the block.
  void configureLogwellWithBlock(std::function<void(const QString&)> block);
  // Main thread: passes the line to logwell().
  void log(const QString& message, Logwell::LogType type);
  // Any thread: hands the built line to the main thread without waiting.
  void logAsync(QString message, Logwell::LogType type);

  static QString summarizeComponents(const AddressComponents& components);
  static QString truncatedLogValue(const QString& text, qsizetype limit);

  // Where Google answers (a setting; tests use a loopback server).
  GoogleGeocodingEndpoint googleGeocodingEndpoint() const;
  void setGoogleGeocodingEndpoint(GoogleGeocodingEndpoint endpoint);
  // The postal-address detector of the fallback step; none restores the system's.
  void setDataDetectorFactory(DataDetectorFactory factory);

  // --- resolution (81.103) ---

  // The completion runs at most once, asynchronously on the main queue: with nothing for
  // empty text, else with the components, unless the request is cancelled (or dropped by
  // its owner) before delivery.
  std::shared_ptr<AddressResolutionRequest> resolveAddress(
      const QString& text, const std::optional<QString>& keyHint,
      const std::optional<QString>& countryCodeHint, Completion completion);
  basis::Task<AddressComponents> resolveUsingPipeline(QString text,
                                                      std::shared_ptr<os::Geocoder> geocoder,
                                                      std::optional<QString> keyHint,
                                                      std::optional<QString> countryCodeHint,
                                                      basis::Locale locale);
  basis::Task<std::optional<AddressComponents>> resolveUsingGoogleStep(
      QString text, std::optional<QString> keyHint, std::optional<QString> countryCodeHint,
      basis::Locale locale);
  AddressComponents resolveUsingDataDetectorStep(const QString& text,
                                                 const std::optional<QString>& keyHint,
                                                 const std::optional<QString>& countryCodeHint);
  static basis::Locale locale(const std::optional<QString>& countryCodeHint);

  // --- user-authored components and matching rules (81.102) ---

  static AddressComponents userAuthoredComponents(const QString& text,
                                                  const std::optional<QString>& countryCodeHint,
                                                  const std::optional<QString>& existingCountry);
  static const QHash<QString, QString>& countrySynonymMap();
  static TokenSet tokenSet(const QString& text);
  static QString normalizedToken(const QString& text);
  static QString normalizedPostalCode(const QString& text);
  static double similarityScore(const TokenSet& originalTokens, const TokenSet& candidateTokens);
  static double similarityCoverage(const TokenSet& originalTokens, const TokenSet& candidateTokens);
  static bool shouldPreferUserStreet(const std::optional<QString>& userStreet,
                                     const std::optional<QString>& resolvedStreet);
  static bool shouldPreferUserPostal(const std::optional<QString>& userPostal,
                                     const std::optional<QString>& resolvedPostal);
  // Fill-blanks merge: for every key of source, target keeps a value that is non-blank
  // and otherwise takes source's (even an empty one).
  static void fillBlanks(AddressComponents& target, const AddressComponents& source);

  // --- country codes, street-number order, postal regions (81.131) ---

  static std::optional<QString> resolvedCountryCode(const std::optional<QString>& shortName,
                                                    const std::optional<QString>& longName,
                                                    const std::optional<QString>& hint);
  static const QSet<QString>& numberAfterStreetCountryCodes();
  static bool shouldPlaceStreetNumberSuffix(const std::optional<QString>& countryShort,
                                            const std::optional<QString>& countryLong,
                                            const std::optional<QString>& countryCodeHint);
  static QString reorderedStreetIfNeeded(const QString& street,
                                         const std::optional<QString>& countryShort,
                                         const std::optional<QString>& countryLong,
                                         const std::optional<QString>& countryCodeHint);
  static std::optional<QString> postalRegion(const std::optional<QString>& state,
                                             const std::optional<QString>& county,
                                             const std::optional<QString>& countryCode,
                                             const std::optional<QString>& countryName,
                                             const std::optional<QString>& countryCodeHint);
  static AddressComponents finalizedPostalComponents(AddressComponents components,
                                                     const std::optional<QString>& countryCodeHint);
  static const QSet<QString>& ukNationNames();

  // --- normalisation (81.130) and street casing (81.132) ---

  static AddressComponents normalizedComponents(const QString& text,
                                                const AddressComponents& components,
                                                const std::optional<QString>& keyHint,
                                                const std::optional<QString>& countryCodeHint,
                                                const std::optional<QString>& authoritativeStreet,
                                                bool treatExistingStreetAsAuthoritative,
                                                const QStringList& administrativeRegionNames);
  // A locale identifier.
  static QString localeForStreetComparison(const std::optional<QString>& country,
                                           const std::optional<QString>& countryCodeHint);
  static AddressComponents restoringAuthoritativeStreetCasing(
      AddressComponents components, const std::optional<QString>& authoritativeStreet,
      const std::optional<QString>& countryCodeHint);

  // --- data-detector fallback (81.111) ---

  // Always components: the first detected address's, else the key hint (or "street")
  // mapped to the whole text.
  std::optional<AddressComponents> fallbackAddressComponents(const QString& text,
                                                             const std::optional<QString>& keyHint);

  // --- on-device language model (81.110, 81.112, 81.113) ---

  basis::Task<std::optional<AddressComponents>> resolveUsingFoundationModel(
      QString text, std::optional<QString> keyHint, std::optional<QString> countryCodeHint,
      std::optional<basis::Locale> locale);

  static FoundationModelAvailabilityProvider foundationModelAvailabilityProvider();
  static void setFoundationModelAvailabilityProvider(FoundationModelAvailabilityProvider provider);
  static FoundationModelResponseProvider foundationModelResponseProvider();
  static void setFoundationModelResponseProvider(FoundationModelResponseProvider provider);
  // Seconds.
  static double foundationModelResponseTimeout();
  static void setFoundationModelResponseTimeout(double seconds);
  // Puts the three settings back to their defaults.
  static void resetFoundationModelSettings();

  static const QString& foundationModelInstructions();
  static QString foundationModelPrompt(const QString& text,
                                       const std::optional<QString>& countryCodeHint,
                                       const std::optional<basis::Locale>& locale);
  static basis::Task<FoundationModelTimedResponse> timedFoundationModelResponse(
      QString prompt, QString instructions, double timeout);

  static std::optional<QString> extractedJSONObjectText(const QString& reply);
  // Throws basis::Exception with a description when the object does not decode.
  static FoundationModelAddressPayload decodeFoundationModelPayload(const QByteArray& utf8);
  static AddressComponents componentsDictionary(const FoundationModelAddressPayload& payload);
  static std::optional<QString> cleanedPayloadValue(const std::optional<QString>& value);
  static bool shouldDeferFoundationModelComponents(const AddressComponents& components,
                                                   const QString& addressText,
                                                   const std::optional<QString>& keyHint);

  // --- Google geocoding (81.120) ---

  struct GoogleAddressComponent {
    QString longName;
    QString shortName;
    QStringList types;
  };
  struct GoogleGeocodeResult {
    QList<GoogleAddressComponent> addressComponents;
    std::optional<QString> formattedAddress;
  };
  struct GoogleGeocodeResponse {
    QList<GoogleGeocodeResult> results;
    QString status;
    std::optional<QString> errorMessage;
  };
  struct GoogleResolution {
    AddressComponents components;
    QStringList administrativeRegionNames;
  };

  basis::Task<std::optional<GoogleResolution>> resolveUsingGoogle(
      QString text, std::optional<QString> countryCodeHint, std::optional<basis::Locale> locale);
  // Throws basis::Exception with a description when the body does not decode.
  static GoogleGeocodeResponse decodeGoogleGeocodeResponse(const QByteArray& utf8);
  static std::optional<GoogleGeocodeResult> bestGoogleResult(
      const QList<GoogleGeocodeResult>& results, const QString& originalText);
  static std::optional<AddressComponents> mapGoogleComponents(
      const QList<GoogleAddressComponent>& components,
      const std::optional<QString>& countryCodeHint);

  // --- the platform geocoder (81.121) ---

  basis::Task<std::optional<AddressComponents>> resolveUsingMapKit(
      QString text, std::shared_ptr<os::Geocoder> geocoder, std::optional<QString> keyHint,
      std::optional<QString> countryCodeHint, std::optional<basis::Locale> locale);
  // Returns at once; the completion runs once, on the resolution's task.
  void resolveUsingMapKit(const QString& text, std::shared_ptr<os::Geocoder> geocoder,
                          const std::optional<QString>& keyHint,
                          const std::optional<QString>& countryCodeHint,
                          const std::optional<basis::Locale>& locale,
                          std::function<void(std::optional<AddressComponents>)> completion);
  // Throws basis::ErrorException with the geocoder's error.
  static basis::Task<QList<os::Placemark>> geocodeAddress(QString text,
                                                          std::shared_ptr<os::Geocoder> geocoder,
                                                          std::optional<basis::Locale> locale);
  static AddressComponents mapPostalAddress(const os::GeoPostalAddress& address,
                                            const std::optional<QString>& keyHint,
                                            const std::optional<QString>& countryCodeHint);
  static std::optional<os::Placemark> bestPlacemark(const QList<os::Placemark>& placemarks,
                                                    const QString& originalText);
  static TokenSet placemarkTokenSet(const os::Placemark& placemark);

private:
  AddressResolutionService();

  struct CacheBox {
    AddressComponents components;
    basis::Date timestamp;
  };

  void storeInCache(const QString& key, const AddressComponents& components);
  // The user's street (postcode) replaces the target's where the preference rule says so.
  static void applyUserStreetPreference(AddressComponents& target, const AddressComponents& user);
  static void applyUserPostalPreference(AddressComponents& target, const AddressComponents& user);
  static basis::Task<void> runPipeline(std::weak_ptr<AddressResolutionService> weakService,
                                       std::weak_ptr<AddressResolutionRequest> weakRequest,
                                       QString key, QString text,
                                       std::shared_ptr<os::Geocoder> geocoder,
                                       std::optional<QString> keyHint,
                                       std::optional<QString> countryCodeHint,
                                       basis::Locale locale);

  mutable std::mutex cacheMutex_;
  QHash<QString, CacheBox> cache_;
  basis::DispatchQueue stateQueue_;
  std::optional<QString> googleAPIKey_;
  std::any guardrailsStorage_;
  std::mutex logwellMutex_;
  std::optional<Logwell> logwell_;
  mutable std::mutex settingsMutex_;
  GoogleGeocodingEndpoint googleEndpoint_;
  DataDetectorFactory dataDetectorFactory_;
};

} // namespace zentact
