#include "os/CityGeocoder.h"

#include "os/GeonamesCities.h"

#include "basis/dispatch/DispatchQueue.h"
#include "basis/text/CaseMapping.h"
#include "basis/time/Locale.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace os {

namespace {

using detail::GeonamesCity;

constexpr int kMaximumPlacemarks = 5;
constexpr int kLongestCityName = 4; // words

QStringList foldedWords(const QString& text) {
  const QString folded = basis::folded(text, basis::FoldCase | basis::FoldDiacritics);
  QStringList words;
  QString word;
  for (const QChar c : folded) {
    if (c.isLetterOrNumber()) {
      word += c;
    } else if (!word.isEmpty()) {
      words.append(word);
      word.clear();
    }
  }
  if (!word.isEmpty()) words.append(word);
  return words;
}

// Libgeonames names some states with their kind ("State of Maine", "Île-de-France
// Region"); addresses write the name alone.
QString plainStateName(const QString& state) {
  static const char* const kPrefixes[] = {"State of ", "Province of ", "Region of ",
                                          "Republic of "};
  static const char* const kSuffixes[] = {" Region", " Province",    " Prefecture", " County",
                                          " Oblast", " Governorate", " District",   " Department"};
  QString name = state;
  for (const char* prefix : kPrefixes)
    if (name.startsWith(QLatin1String(prefix))) name.remove(0, qsizetype(strlen(prefix)));
  for (const char* suffix : kSuffixes)
    if (name.endsWith(QLatin1String(suffix)) && name.size() > qsizetype(strlen(suffix)))
      name.chop(qsizetype(strlen(suffix)));
  return name;
}

struct CityIndex {
  // Folded name words joined by one blank → indices into the city list.
  QHash<QString, QList<int>> byName;
  // Folded state and country names, per city.
  std::vector<QString> states;
  std::vector<QString> countries;
};

const CityIndex& cityIndex() {
  // Never destroyed, like the city list it indexes.
  static const CityIndex* const index = [] {
    auto* built = new CityIndex;
    const auto& cities = detail::geonamesCities();
    built->states.reserve(cities.size());
    built->countries.reserve(cities.size());
    for (int i = 0; i < static_cast<int>(cities.size()); ++i) {
      const auto& city = cities[static_cast<size_t>(i)];
      const QStringList words = foldedWords(QString::fromStdString(city.name));
      if (!words.isEmpty() && words.size() <= kLongestCityName)
        built->byName[words.join(QLatin1Char(' '))].append(i);
      built->states.push_back(
          foldedWords(plainStateName(QString::fromStdString(city.state))).join(QLatin1Char(' ')));
      built->countries.push_back(
          foldedWords(QString::fromStdString(city.country)).join(QLatin1Char(' ')));
    }
    return built;
  }();
  return *index;
}

bool containsPhrase(const QString& paddedText, const QString& phrase) {
  return !phrase.isEmpty() && paddedText.contains(QLatin1Char(' ') + phrase + QLatin1Char(' '));
}

} // namespace

struct CityGeocoder::Request {
  Completion completion;
  bool done = false;
};

CityGeocoder::CityGeocoder()
    : mutex_(std::make_shared<std::mutex>()),
      pending_(std::make_shared<std::set<std::shared_ptr<Request>>>()) {}

CityGeocoder::~CityGeocoder() = default;

QList<Placemark> CityGeocoder::placemarksForText(const QString& address,
                                                 const std::optional<QString>& preferredLocale) {
  const QStringList words = foldedWords(address);
  if (words.isEmpty()) return {};
  const CityIndex& index = cityIndex();
  const auto& cities = detail::geonamesCities();
  const QString padded = QLatin1Char(' ') + words.join(QLatin1Char(' ')) + QLatin1Char(' ');
  // Two upper-case letters standing alone name a country only as a code ("Paris, FR").
  QSet<QString> codes;
  QString run;
  for (qsizetype i = 0; i <= address.size(); ++i) {
    const QChar c = i < address.size() ? address.at(i) : QChar();
    if (c.isLetter()) {
      run += c;
      continue;
    }
    if (run.size() == 2 && run.at(0).isUpper() && run.at(1).isUpper() &&
        run.at(0).unicode() < 128 && run.at(1).unicode() < 128)
      codes.insert(run);
    run.clear();
  }

  struct Candidate {
    int city;
    int score;
  };
  std::vector<Candidate> candidates;
  QSet<int> seen;
  for (qsizetype start = 0; start < words.size(); ++start) {
    for (int length = 1; length <= kLongestCityName && start + length <= words.size(); ++length) {
      const auto found = index.byName.constFind(words.mid(start, length).join(QLatin1Char(' ')));
      if (found == index.byName.constEnd()) continue;
      for (const int i : *found) {
        if (seen.contains(i)) continue;
        seen.insert(i);
        const auto& city = cities[static_cast<size_t>(i)];
        int score = 0;
        if (containsPhrase(padded, index.states[static_cast<size_t>(i)])) score += 2;
        if (containsPhrase(padded, index.countries[static_cast<size_t>(i)]) ||
            codes.contains(QString::fromStdString(city.countryCode)))
          score += 2;
        candidates.push_back({i, score});
      }
    }
  }
  if (candidates.empty()) return {};
  const int best = std::max_element(candidates.begin(), candidates.end(), [](auto& a, auto& b) {
                     return a.score < b.score;
                   })->score;
  std::erase_if(candidates, [best](const Candidate& c) { return c.score != best; });
  std::stable_sort(candidates.begin(), candidates.end(),
                   [&](const Candidate& a, const Candidate& b) {
                     return cities[static_cast<size_t>(a.city)].population >
                            cities[static_cast<size_t>(b.city)].population;
                   });

  const basis::Locale locale =
      preferredLocale ? basis::Locale(*preferredLocale) : basis::Locale::current();
  QList<Placemark> placemarks;
  for (const Candidate& candidate : candidates) {
    if (placemarks.size() == kMaximumPlacemarks) break;
    const auto& city = cities[static_cast<size_t>(candidate.city)];
    const QString name = QString::fromStdString(city.name);
    const QString state = plainStateName(QString::fromStdString(city.state));
    const QString code = QString::fromStdString(city.countryCode);
    const QString country =
        locale.localizedStringForRegionCode(code).value_or(QString::fromStdString(city.country));
    Placemark placemark;
    placemark.location = GeoCoordinate{city.latitude, city.longitude};
    placemark.name = name;
    placemark.locality = name;
    if (!state.isEmpty()) placemark.administrativeArea = state;
    placemark.country = country;
    placemark.isoCountryCode = code;
    GeoPostalAddress postal;
    postal.city = name;
    postal.state = state;
    postal.country = country;
    postal.isoCountryCode = code;
    placemark.postalAddress = postal;
    placemarks.append(placemark);
  }
  return placemarks;
}

void CityGeocoder::geocodeAddressString(const QString& address,
                                        const std::optional<QString>& preferredLocale,
                                        Completion completion) {
  run(address, preferredLocale, std::move(completion));
}

void CityGeocoder::geocodeAddressDictionary(const basis::Value::Dictionary& address,
                                            Completion completion) {
  run(addressTextFromDictionary(address), std::nullopt, std::move(completion));
}

void CityGeocoder::run(const QString& address, const std::optional<QString>& preferredLocale,
                       Completion completion) {
  auto request = std::make_shared<Request>();
  request->completion = std::move(completion);
  {
    std::lock_guard lock(*mutex_);
    pending_->insert(request);
  }
  // The request completes once: whichever of the lookup and a cancellation ends it first.
  basis::DispatchQueue::global().async(
      [mutex = mutex_, pending = pending_, request, address, preferredLocale] {
        {
          std::lock_guard lock(*mutex);
          if (request->done) return; // cancelled before it ran
        }
        QList<Placemark> placemarks = placemarksForText(address, preferredLocale);
        {
          std::lock_guard lock(*mutex);
          if (request->done) return;
          request->done = true;
          pending->erase(request);
        }
        if (placemarks.isEmpty())
          request->completion({}, makeGeocoderError(GeocoderError::geocodeFoundNoResult));
        else
          request->completion(std::move(placemarks), std::nullopt);
      });
}

void CityGeocoder::cancelGeocode() {
  std::vector<std::shared_ptr<Request>> cancelled;
  {
    std::lock_guard lock(*mutex_);
    for (const auto& request : *pending_) {
      request->done = true;
      cancelled.push_back(request);
    }
    pending_->clear();
  }
  for (const auto& request : cancelled)
    basis::DispatchQueue::global().async(
        [request] { request->completion({}, makeGeocoderError(GeocoderError::geocodeCanceled)); });
}

} // namespace os
