// The process-wide keyword lists (job titles, country names, street indicators), read
// from the resource bundle on first need, with built-in fallbacks for the two word lists.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Pipeline/RegexMatchCache.h"

#include "basis/text/CharacterSet.h"
#include "basis/values/Json.h"

#include <QFile>

#include <nlohmann/json.hpp>

namespace zentact {

namespace {

struct KeywordCache {
  std::optional<QStringList> jobTitles;
  std::optional<QSet<QString>> jobTitleSet;
  QSet<QString> countryNames;
  QSet<QString> streetIndicators;
};

// Guarded by Parsella::keywordCacheLock().
KeywordCache& keywordCache() {
  static KeywordCache cache;
  return cache;
}

const QSet<QString>& builtInCountryNames() {
  static const QSet<QString> names = {
      QStringLiteral("Deutschland"), QStringLiteral("Germany"),   QStringLiteral("United Kingdom"),
      QStringLiteral("UK"),          QStringLiteral("USA"),       QStringLiteral("United States"),
      QStringLiteral("Canada"),      QStringLiteral("France"),    QStringLiteral("Italy"),
      QStringLiteral("Spain"),       QStringLiteral("Australia"), QStringLiteral("China"),
      QStringLiteral("India"),       QStringLiteral("Japan")};
  return names;
}

const QSet<QString>& builtInStreetIndicators() {
  static const QSet<QString> words = {
      QStringLiteral("Street"),    QStringLiteral("St"),     QStringLiteral("Road"),
      QStringLiteral("Rd"),        QStringLiteral("Avenue"), QStringLiteral("Ave"),
      QStringLiteral("Boulevard"), QStringLiteral("Drive"),  QStringLiteral("Lane"),
      QStringLiteral("Way"),       QStringLiteral("Court"),  QStringLiteral("Place"),
      QStringLiteral("Building"),  QStringLiteral("House"),  QStringLiteral("Centre"),
      QStringLiteral("Center")};
  return words;
}

bool isWordListLineBreak(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// The entries of a word-list file; none when the file cannot be read.
std::optional<QSet<QString>> readWordList(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = file.readAll();
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  const QString text = QString::fromUtf8(bytes);
  QSet<QString> entries;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !isWordListLineBreak(text[i])) continue;
    const QString entry =
        basis::trimmed(QStringView(text).mid(start, i - start), basis::CharacterSet::whitespace());
    if (!entry.isEmpty()) entries.insert(entry);
    start = i + 1;
  }
  return entries;
}

std::optional<QStringList> readJobTitles(const basis::Bundle& bundle) {
  const auto path = bundle.pathForResource(QStringLiteral("jobTitles"), QStringLiteral("json"));
  if (!path) return std::nullopt;
  QFile file(*path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  try {
    const basis::Json json = basis::parseJson(file.readAll());
    if (!json.is_array()) return std::nullopt;
    QStringList titles;
    for (const auto& element : json) {
      if (!element.is_string()) return std::nullopt;
      titles.append(QString::fromStdString(element.get<std::string>()));
    }
    return titles;
  } catch (const basis::Exception&) {
    return std::nullopt;
  }
}

QSet<QString> setOf(const QStringList& list) {
  return QSet<QString>(list.begin(), list.end());
}

} // namespace

std::mutex& Parsella::keywordCacheLock() {
  static std::mutex lock;
  return lock;
}

QSet<QString> Parsella::countryNames() {
  std::lock_guard guard(keywordCacheLock());
  return keywordCache().countryNames;
}

void Parsella::setCountryNames(QSet<QString> names) {
  std::lock_guard guard(keywordCacheLock());
  keywordCache().countryNames = std::move(names);
}

QSet<QString> Parsella::streetIndicators() {
  std::lock_guard guard(keywordCacheLock());
  return keywordCache().streetIndicators;
}

void Parsella::setStreetIndicators(QSet<QString> words) {
  std::lock_guard guard(keywordCacheLock());
  keywordCache().streetIndicators = std::move(words);
}

std::optional<QStringList> Parsella::cachedJobTitles() {
  std::lock_guard guard(keywordCacheLock());
  return keywordCache().jobTitles;
}

void Parsella::setCachedJobTitles(std::optional<QStringList> titles) {
  std::lock_guard guard(keywordCacheLock());
  keywordCache().jobTitles = std::move(titles);
}

std::optional<QSet<QString>> Parsella::cachedJobTitleSet() {
  std::lock_guard guard(keywordCacheLock());
  return keywordCache().jobTitleSet;
}

void Parsella::setCachedJobTitleSet(std::optional<QSet<QString>> titles) {
  std::lock_guard guard(keywordCacheLock());
  keywordCache().jobTitleSet = std::move(titles);
}

QSet<QString> Parsella::loadWordList(const QString& name, const std::optional<QString>& language,
                                     bool mergingEnglish, const basis::Bundle& bundle) {
  QSet<QString> localized;
  if (language && *language != QStringLiteral("en")) {
    if (const auto path = bundle.pathForResource(name, QStringLiteral("txt"),
                                                 *language + QStringLiteral(".lproj")))
      localized = readWordList(*path).value_or(QSet<QString>());
  }
  if (!localized.isEmpty() && !mergingEnglish) return localized;
  const auto englishPath =
      bundle.pathForResource(name, QStringLiteral("txt"), QStringLiteral("en.lproj"));
  const auto english = englishPath ? readWordList(*englishPath) : std::nullopt;
  if (!english) return localized;
  if (localized.isEmpty()) return *english;
  return localized.unite(*english);
}

void Parsella::loadKeywordResources(const std::optional<QString>& language) {
  loadKeywordResources(language, resourceBundle());
}

void Parsella::loadKeywordResources(const std::optional<QString>& language,
                                    const basis::Bundle& bundle) {
  std::lock_guard guard(keywordCacheLock());
  KeywordCache& cache = keywordCache();
  if (!cache.jobTitles) {
    if (auto titles = readJobTitles(bundle)) {
      cache.jobTitleSet = setOf(*titles);
      cache.jobTitles = std::move(titles);
    }
  }
  if (!cache.jobTitleSet && cache.jobTitles) cache.jobTitleSet = setOf(*cache.jobTitles);
  if (cache.countryNames.isEmpty()) {
    cache.countryNames = loadWordList(QStringLiteral("countries"), language, true, bundle);
    if (cache.countryNames.isEmpty()) cache.countryNames = builtInCountryNames();
  }
  if (cache.streetIndicators.isEmpty()) {
    cache.streetIndicators =
        loadWordList(QStringLiteral("street_indicators"), language, false, bundle);
    if (cache.streetIndicators.isEmpty()) cache.streetIndicators = builtInStreetIndicators();
  }
}

QSet<QString> Parsella::countryNamesSnapshot(const std::optional<QString>& language) {
  bool empty = false;
  {
    std::lock_guard guard(keywordCacheLock());
    empty = keywordCache().countryNames.isEmpty();
  }
  if (empty) loadKeywordResources(language);
  std::lock_guard guard(keywordCacheLock());
  return keywordCache().countryNames;
}

QSet<QString> Parsella::streetIndicatorsSnapshot(const std::optional<QString>& language) {
  bool empty = false;
  {
    std::lock_guard guard(keywordCacheLock());
    empty = keywordCache().streetIndicators.isEmpty();
  }
  if (empty) loadKeywordResources(language);
  std::lock_guard guard(keywordCacheLock());
  return keywordCache().streetIndicators;
}

std::optional<QSet<QString>> Parsella::jobTitleSetSnapshot() {
  bool absent = false;
  {
    std::lock_guard guard(keywordCacheLock());
    absent = !keywordCache().jobTitleSet;
  }
  if (absent) loadKeywordResources();
  std::lock_guard guard(keywordCacheLock());
  return keywordCache().jobTitleSet;
}

void Parsella::prewarmCaches(const std::optional<QString>& language) {
  loadKeywordResources(language);
}

void Parsella::flushCaches() {
  std::lock_guard guard(keywordCacheLock());
  KeywordCache& cache = keywordCache();
  cache.jobTitles.reset();
  cache.jobTitleSet.reset();
  // Keyword lock before the match cache's lock: the only order the two are ever held in.
  RegexMatchCache::shared().removeAll();
  cache.countryNames.clear();
  cache.streetIndicators.clear();
}

} // namespace zentact
