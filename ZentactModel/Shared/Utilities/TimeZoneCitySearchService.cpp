#include "TimeZoneCitySearchService.h"

#include "ZentactModel/Shared/Utilities/AddressComponents.h"
#include "basis/bundle/Bundle.h"
#include "basis/text/CharacterSet.h"
#include "basis/text/Collator.h"
#include "basis/time/Clock.h"
#include "basis/time/DateFormatter.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>

namespace zentact {

namespace {

constexpr qsizetype kMaximumLimit = 200;
// Once more rows than this are held, no further statement runs and no time-zone entries
// are added.
constexpr size_t kEnoughRows = 10;
constexpr qsizetype kTimeZoneEntryRows = 5;
constexpr qint64 kTimeZoneEntryPopulation = 500;

QString trimmedText(const QString& text) {
  return basis::trimmed(text, basis::CharacterSet::whitespaceAndNewlines());
}

QString trimmedOrEmpty(const std::optional<QString>& text) {
  return text ? trimmedText(*text) : QString();
}

const basis::Regex& offsetRegex() {
  static const basis::Regex regex = makeRegularExpression(
      QStringLiteral("^(?:(?:utc|gmt)?\\s?)([+\\-]?\\d.*)$"), basis::Regex::CaseInsensitive);
  return regex;
}

sqlite3* openReadOnly(const QString& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

std::optional<QString> columnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  if (!text) return std::nullopt;
  return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

std::optional<QString> trimmedColumn(sqlite3_stmt* statement, int column) {
  const QString text = trimmedText(columnText(statement, column).value_or(QString()));
  if (text.isEmpty()) return std::nullopt;
  return text;
}

// Runs one statement, appending its rows; one that cannot be prepared gives none, and a
// stepping error ends it with the rows read so far.
void runStatement(sqlite3* db, const QString& condition, const QString& order, const QString& limit,
                  const QStringList& parameters,
                  std::vector<TimeZoneCitySearchService::CityRow>& rows) {
  const QString sql = QStringLiteral(
                          "  SELECT city, state, country_code, country_name, population, timezone\n"
                          "  FROM cities15000\n  WHERE ") +
                      condition + QStringLiteral("\n  ORDER BY ") + order +
                      QStringLiteral("\n  LIMIT ") + limit;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return;
  }
  for (int i = 0; i < parameters.size(); ++i) {
    const QByteArray bytes = parameters[i].toUtf8();
    sqlite3_bind_text(statement, i + 1, bytes.constData(), static_cast<int>(bytes.size()),
                      SQLITE_TRANSIENT);
  }
  while (sqlite3_step(statement) == SQLITE_ROW) {
    TimeZoneCitySearchService::CityRow row;
    row.cityName = columnText(statement, 0).value_or(QString());
    row.stateName = trimmedColumn(statement, 1);
    row.countryCode = trimmedColumn(statement, 2);
    row.countryName = trimmedColumn(statement, 3);
    row.population = sqlite3_column_int64(statement, 4);
    row.timeZoneIdentifier = columnText(statement, 5).value_or(QString());
    if (!row.cityName.isEmpty() && !row.timeZoneIdentifier.isEmpty()) rows.push_back(row);
  }
  sqlite3_finalize(statement);
}

QString rowKey(const TimeZoneCitySearchService::CityRow& row) {
  return row.cityName.toLower() + QLatin1Char('|') + row.timeZoneIdentifier.toLower();
}

void modelLocator() {}

} // namespace

// ---- Result ------------------------------------------------------------------------

TimeZoneCitySearchResult::TimeZoneCitySearchResult(QString cityName,
                                                   std::optional<QString> stateName,
                                                   std::optional<QString> countryCode,
                                                   std::optional<QString> countryName,
                                                   qint64 population, QString timeZoneIdentifier,
                                                   std::optional<basis::TimeZone> timeZone)
    : cityName_(std::move(cityName)),
      stateName_(std::move(stateName)),
      countryCode_(std::move(countryCode)),
      countryName_(std::move(countryName)),
      population_(population),
      timeZoneIdentifier_(std::move(timeZoneIdentifier)),
      timeZone_(timeZone ? std::move(timeZone)
                         : basis::TimeZone::withIdentifier(timeZoneIdentifier_)) {}

QString TimeZoneCitySearchResult::displayName() const {
  QString name = cityName_;
  const QString state = trimmedOrEmpty(stateName_);
  const QString country = trimmedOrEmpty(countryName_);
  if (trimmedOrEmpty(countryCode_) == QLatin1String("US") && !state.isEmpty()) {
    name += QStringLiteral(", ") + state;
  }
  if (!country.isEmpty()) name += QStringLiteral(" - ") + country;
  return name;
}

QString TimeZoneCitySearchResult::gmtOffsetString(basis::Date at) const {
  if (!timeZone_) return QStringLiteral("GMT");
  const int seconds = timeZone_->secondsFromGMT(at);
  const int magnitude = std::abs(seconds);
  const int hours = magnitude / 3600;
  const int minutes = magnitude / 60 - hours * 60;
  QString text = QStringLiteral("GMT ") + (seconds < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
                 QString::number(hours);
  if (minutes != 0) text += QStringLiteral(":%1").arg(minutes, 2, 10, QLatin1Char('0'));
  return text;
}

QString TimeZoneCitySearchResult::localTimeString(basis::Date at,
                                                  const basis::Locale& locale) const {
  if (!timeZone_) return QString();
  basis::DateFormatter formatter;
  formatter.setLocale(locale);
  formatter.setTimeZone(*timeZone_);
  formatter.setDateStyle(basis::DateFormatter::Style::none);
  formatter.setTimeStyle(basis::DateFormatter::Style::shortStyle);
  QString text = formatter.string(at);
  text.replace(QChar(0x00A0), QLatin1Char(' '));
  text.replace(QChar(0x202F), QLatin1Char(' '));
  return text;
}

QString TimeZoneCitySearchResult::infoPanelSubtitle(basis::Date at,
                                                    const basis::Locale& locale) const {
  QString text = gmtOffsetString(at);
  if (timeZone_) {
    const QString time = localTimeString(at, locale);
    if (!time.isEmpty()) text += QStringLiteral(" \u00B7 ") + time;
  }
  return text;
}

// ---- Service -----------------------------------------------------------------------

TimeZoneCitySearchService::TimeZoneCitySearchService()
    : TimeZoneCitySearchService([] { return basis::Clock::current().now(); },
                                [] { return TimezoneSearchHelper::loadTimezonesIfNeeded(); }) {}

TimeZoneCitySearchService::TimeZoneCitySearchService(NowProvider nowProvider,
                                                     TimeZoneCacheProvider timeZoneCacheProvider)
    : TimeZoneCitySearchService(std::move(nowProvider), std::move(timeZoneCacheProvider),
                                openReadOnly, [](sqlite3* db) {
                                  if (db) sqlite3_close(db);
                                }) {}

TimeZoneCitySearchService::TimeZoneCitySearchService(
    NowProvider nowProvider, TimeZoneCacheProvider timeZoneCacheProvider,
    DatabaseConnectionProvider databaseConnectionProvider,
    DatabaseConnectionCloser databaseConnectionCloser)
    : nowProvider_(std::move(nowProvider)),
      timeZoneCacheProvider_(std::move(timeZoneCacheProvider)),
      databaseConnectionProvider_(std::move(databaseConnectionProvider)),
      databaseConnectionCloser_(std::move(databaseConnectionCloser)) {}

TimeZoneCitySearchService::~TimeZoneCitySearchService() {
  std::lock_guard lock(databaseConnectionLock_);
  if (cachedDatabaseConnection_) databaseConnectionCloser_(cachedDatabaseConnection_);
  cachedDatabaseConnection_ = nullptr;
  cachedDatabasePath_.reset();
}

TimeZoneCitySearchService& TimeZoneCitySearchService::shared() {
  static TimeZoneCitySearchService service;
  return service;
}

std::optional<QString> TimeZoneCitySearchService::defaultDatabasePath() {
  const QString name = QStringLiteral("cities");
  const QString type = QStringLiteral("sqlite");
  if (auto path = basis::Bundle::main().pathForResource(name, type)) return path;
  const auto bundle = basis::Bundle::moduleBundle(QStringLiteral("ZentactModel.bundle"),
                                                  reinterpret_cast<const void*>(&modelLocator));
  return bundle ? bundle->pathForResource(name, type) : std::nullopt;
}

const QList<TimeZoneWrapper>& TimeZoneCitySearchService::timeZones() {
  std::lock_guard lock(cacheLock_);
  if (!didLoadCache_) {
    cachedTimeZones_ = timeZoneCacheProvider_ ? timeZoneCacheProvider_() : QList<TimeZoneWrapper>();
    didLoadCache_ = true;
  }
  return cachedTimeZones_;
}

std::vector<TimeZoneCitySearchService::CityRow> TimeZoneCitySearchService::databaseRows(
    const QString& query, qsizetype limit, const std::optional<QString>& databasePath) {
  std::vector<CityRow> rows;
  const std::optional<QString> path = databasePath ? databasePath : defaultDatabasePath();
  if (!path) return rows;

  std::lock_guard lock(databaseConnectionLock_);
  if (cachedDatabasePath_ != path) {
    if (cachedDatabaseConnection_) databaseConnectionCloser_(cachedDatabaseConnection_);
    cachedDatabaseConnection_ = nullptr;
    cachedDatabasePath_.reset();
    sqlite3* db = databaseConnectionProvider_(*path);
    if (!db) return rows;
    cachedDatabaseConnection_ = db;
    cachedDatabasePath_ = path;
  }
  sqlite3* db = cachedDatabaseConnection_;
  const QString limitText = QString::number(limit);

  if (const auto match = offsetRegex().firstMatch(query);
      match && match->range(1).location != basis::kNotFound) {
    QString offset = match->captured(query, 1);
    offset.remove(QLatin1Char('+'));
    runStatement(db, QStringLiteral("timezoneoffset = ?"), QStringLiteral("population DESC"),
                 limitText, {trimmedText(offset)}, rows);
    return rows;
  }

  const QString lower = query.toLower();
  const QString prefix = lower + QLatin1Char('%');
  const QString contains = QLatin1Char('%') + lower + QLatin1Char('%');
  const QString byPopulation = QStringLiteral("population DESC");
  const QString byName = QStringLiteral("city_en ASC");
  runStatement(db, QStringLiteral("lower(city_en) LIKE ?"), byPopulation, limitText, {prefix},
               rows);
  if (rows.size() <= kEnoughRows) {
    runStatement(db, QStringLiteral("lower(city_en) LIKE ? OR lower(other_names) LIKE ?"), byName,
                 QStringLiteral("100"), {prefix, prefix}, rows);
  }
  QStringList words;
  for (const QString& word :
       query.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
    words.append(word.toLower());
  if (rows.size() <= kEnoughRows && !words.isEmpty()) {
    QStringList conditions;
    QStringList parameters;
    for (const QString& word : words) {
      conditions.append(QStringLiteral("(lower(city_en) LIKE ? OR lower(country_name) LIKE ?)"));
      parameters << word + QLatin1Char('%') << word + QLatin1Char('%');
    }
    runStatement(db, conditions.join(QStringLiteral(" OR ")), byName, QStringLiteral("50"),
                 parameters, rows);
  }
  if (rows.size() <= kEnoughRows) {
    runStatement(db, QStringLiteral("lower(timezone) LIKE ?"), byPopulation, QStringLiteral("100"),
                 {prefix}, rows);
  }
  if (rows.size() <= kEnoughRows) {
    runStatement(db, QStringLiteral("lower(country_name) LIKE ?"), byName, QStringLiteral("100"),
                 {prefix}, rows);
  }
  if (rows.size() <= kEnoughRows) {
    runStatement(db, QStringLiteral("lower(city_en) LIKE ?"), byPopulation, limitText, {contains},
                 rows);
  }
  return rows;
}

std::vector<TimeZoneCitySearchResult> TimeZoneCitySearchService::search(
    const QString& query, const std::optional<QString>& databasePath, qsizetype limit) {
  const QString q = trimmedText(query);
  if (q.isEmpty()) return {};
  limit = std::clamp<qsizetype>(limit, 1, kMaximumLimit);

  std::vector<CityRow> collected = databaseRows(q, limit, databasePath);
  if (collected.size() <= kEnoughRows) {
    qsizetype taken = 0;
    for (const TimeZoneWrapper& entry : timeZones()) {
      if (taken == kTimeZoneEntryRows) break;
      if (!entry.contains(q)) continue;
      collected.push_back({entry.city(), std::nullopt, std::nullopt, std::nullopt,
                           kTimeZoneEntryPopulation, entry.timeZoneName()});
      ++taken;
    }
  }

  std::vector<CityRow> merged;
  QHash<QString, size_t> positions;
  for (CityRow& row : collected) {
    const QString key = rowKey(row);
    const auto held = positions.constFind(key);
    if (held == positions.constEnd()) {
      positions.insert(key, merged.size());
      merged.push_back(std::move(row));
      continue;
    }
    CityRow& existing = merged[*held];
    const bool hasCountry = row.countryName && !row.countryName->isEmpty();
    const bool heldHasCountry = existing.countryName && !existing.countryName->isEmpty();
    if (row.population > existing.population || (hasCountry && !heldHasCountry)) {
      existing = std::move(row);
    }
  }

  const basis::Collator collator(basis::Locale::current().identifier(),
                                 {basis::Collator::Strength::Secondary, false});
  std::stable_sort(merged.begin(), merged.end(), [&](const CityRow& a, const CityRow& b) {
    if (a.population != b.population) return a.population > b.population;
    const std::pair<QString, QString> keys[] = {
        {a.cityName, b.cityName},
        {a.countryName.value_or(QString()), b.countryName.value_or(QString())},
        {a.stateName.value_or(QString()), b.stateName.value_or(QString())},
        {a.timeZoneIdentifier, b.timeZoneIdentifier}};
    for (const auto& [left, right] : keys) {
      if (const int order = collator.compare(left, right); order != 0) return order < 0;
    }
    return false;
  });
  if (merged.size() > static_cast<size_t>(limit)) merged.resize(static_cast<size_t>(limit));

  std::vector<TimeZoneCitySearchResult> results;
  for (CityRow& row : merged) {
    auto zone = basis::TimeZone::withIdentifier(row.timeZoneIdentifier);
    if (!zone) continue;
    results.emplace_back(std::move(row.cityName), std::move(row.stateName),
                         std::move(row.countryCode), std::move(row.countryName), row.population,
                         std::move(row.timeZoneIdentifier), std::move(zone));
  }
  return results;
}

std::optional<QString> TimeZoneCitySearchService::bestMatchTimeZoneIdentifier(
    const QString& query, const std::optional<QString>& databasePath) {
  const auto results = search(query, databasePath, 1);
  if (results.empty()) return std::nullopt;
  return results.front().timeZoneIdentifier();
}

} // namespace zentact
