#include "ContactFieldDisplayNames.h"

#include "basis/time/Clock.h"
#include "basis/time/Locale.h"
#include "basis/time/TimeZone.h"

#include <unicode/locid.h>
#include <unicode/uloc.h>

#include <mutex>

namespace zentact::ContactFieldDisplayNames {
namespace {

std::mutex translatorMutex;
ExchangeTimeZoneTranslator& translator() {
  static ExchangeTimeZoneTranslator t;
  return t;
}

// Ascending by code point of the composed text; QString's < compares UTF-16 units, which
// orders differently only above the surrogate range.
QString smallest(const QStringList& keys) {
  QString best;
  for (const QString& k : keys) {
    const QString composed = k.normalized(QString::NormalizationForm_C);
    if (best.isEmpty() ||
        composed.toUcs4() < best.normalized(QString::NormalizationForm_C).toUcs4())
      best = k;
  }
  return best;
}

} // namespace

std::optional<QString> canonicalLanguageIdentifier(const QString& text) {
  if (text.trimmed().isEmpty()) return std::nullopt;
  icu::Locale locale = icu::Locale::createCanonical(text.toUtf8().constData());
  if (locale.isBogus()) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  std::string tag = locale.toLanguageTag<std::string>(status);
  if (U_FAILURE(status) || tag.empty() || tag == "und") return std::nullopt;
  return QString::fromStdString(tag);
}

const QMap<QString, QString>& languageNames() {
  static const QMap<QString, QString> table = [] {
    QMap<QString, QString> t;
    const basis::Locale current = basis::Locale::current();
    for (int32_t i = 0; i < uloc_countAvailable(); ++i) {
      const QString identifier = QString::fromLatin1(uloc_getAvailable(i));
      const auto canonical = canonicalLanguageIdentifier(identifier);
      if (!canonical) continue;
      t.insert(*canonical, current.localizedStringForLanguageCode(*canonical).value_or(identifier));
    }
    return t;
  }();
  return table;
}

const QMap<QString, QString>& timeZoneNames() {
  static const QMap<QString, QString> table = [] {
    QMap<QString, QString> t;
    const basis::Date now = basis::Clock::current().now();
    const basis::Locale current = basis::Locale::current();
    for (const QString& identifier : basis::TimeZone::knownIdentifiers()) {
      auto zone = basis::TimeZone::withIdentifier(identifier);
      if (!zone) continue;
      const QStringList pieces = identifier.split(u'/', Qt::SkipEmptyParts);
      if (pieces.isEmpty()) continue;
      const QString city = QString(pieces.last()).replace(u'_', u' ');
      const auto style = zone->isDaylightSavingTime(now)
                             ? basis::TimeZone::NameStyle::daylightSaving
                             : basis::TimeZone::NameStyle::standard;
      const QString name = zone->localizedName(style, current).value_or(identifier);
      t.insert(identifier, QStringLiteral("%1 (%2)").arg(name, city));
    }
    return t;
  }();
  return table;
}

QString languageCode(const QString& displayName) {
  QStringList words = displayName.split(u' ');
  for (QString& w : words)
    if (!w.isEmpty()) w = w.left(1).toUpper() + w.mid(1).toLower();
  const QString capitalised = words.join(u' ');
  QStringList keys;
  const auto& names = languageNames();
  for (auto it = names.cbegin(); it != names.cend(); ++it)
    if (it.value() == capitalised) keys << it.key();
  return keys.isEmpty() ? displayName : smallest(keys);
}

QString timeZoneName(const QString& displayName) {
  QStringList keys;
  const auto& names = timeZoneNames();
  const QString composed = displayName.normalized(QString::NormalizationForm_C);
  for (auto it = names.cbegin(); it != names.cend(); ++it)
    if (it.value().normalized(QString::NormalizationForm_C) == composed) keys << it.key();
  if (!keys.isEmpty()) return smallest(keys);
  if (auto zone = basis::TimeZone::withIdentifier(displayName)) return zone->identifier();
  ExchangeTimeZoneTranslator translate;
  {
    std::lock_guard lock(translatorMutex);
    translate = translator();
  }
  if (translate)
    if (auto name = translate(displayName))
      if (auto zone = basis::TimeZone::withIdentifier(*name)) return zone->identifier();
  if (auto zone = basis::TimeZone::withAbbreviation(displayName)) return zone->identifier();
  return displayName;
}

void setExchangeTimeZoneTranslator(ExchangeTimeZoneTranslator t) {
  std::lock_guard lock(translatorMutex);
  translator() = std::move(t);
}

} // namespace zentact::ContactFieldDisplayNames
