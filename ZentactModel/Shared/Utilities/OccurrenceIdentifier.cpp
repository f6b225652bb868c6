#include "OccurrenceIdentifier.h"

#include "basis/data/Uuid.h"

#include <QByteArray>
#include <QStringList>

#include <charconv>
#include <cmath>

namespace zentact {

namespace {

constexpr double kTwoToThe63 = 9223372036854775808.0;

bool isWithinInt64(double value) {
  return !std::isnan(value) && value >= -kTwoToThe63 && value < kTwoToThe63;
}

bool allAsciiDigits(QByteArrayView bytes) {
  if (bytes.isEmpty()) return false;
  for (char c : bytes)
    if (c < '0' || c > '9') return false;
  return true;
}

} // namespace

std::optional<basis::Date> OccurrenceIdentifier::date() const {
  if (!seconds) return std::nullopt;
  return basis::Date(static_cast<double>(*seconds));
}

QString OccurrenceIdentifier::serialized(const std::optional<QString>& managedObjectURI) const {
  QStringList parts;
  for (const QString& part :
       {uid, seconds ? QString::number(*seconds) : QString(), managedObjectURI.value_or(QString())})
    if (!part.isEmpty()) parts << part;
  return parts.join(QLatin1Char('+'));
}

std::optional<std::int64_t> OccurrenceIdentifier::secondsFor(basis::Date date) {
  const double truncated = std::trunc(date.secondsSinceReferenceDate());
  if (!isWithinInt64(truncated)) return std::nullopt;
  return static_cast<std::int64_t>(truncated);
}

std::optional<std::int64_t> OccurrenceIdentifier::secondsIn(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  const QByteArrayView digits =
      bytes.startsWith('-') ? QByteArrayView(bytes).sliced(1) : QByteArrayView(bytes);
  if (!allAsciiDigits(digits)) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
  if (error != std::errc() || end != bytes.data() + bytes.size()) return std::nullopt;
  const double asDouble = static_cast<double>(value);
  if (asDouble >= kTwoToThe63 || static_cast<std::int64_t>(asDouble) != value) return std::nullopt;
  return value;
}

std::optional<double> OccurrenceIdentifier::referenceIntervalIn(const QString& text) {
  const qsizetype point = text.indexOf(QLatin1Char('.'));
  const QString integerPart = point < 0 ? text : text.left(point);
  if (!secondsIn(integerPart)) return std::nullopt;
  if (point >= 0 && !allAsciiDigits(text.mid(point + 1).toUtf8())) return std::nullopt;
  // Only digits, "-" and "." are left, so the C-locale reading is unambiguous.
  const QByteArray bytes = text.toUtf8();
  double value = 0;
  const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
  if (error != std::errc() || end != bytes.data() + bytes.size()) return std::nullopt;
  if (!isWithinInt64(std::trunc(value))) return std::nullopt;
  return value;
}

bool OccurrenceIdentifier::isCanonicalUUID(const QString& text) {
  if (text.toUtf8().size() != 36) return false;
  const auto uuid = basis::Uuid::fromString(text);
  return uuid && uuid->toString() == text.toUpper();
}

std::optional<OccurrenceDatedFields> OccurrenceIdentifier::datedFields(const QString& text,
                                                                       bool allowingFraction) {
  const qsizetype plus = text.lastIndexOf(QLatin1Char('+'));
  if (plus <= 0) return std::nullopt;
  const QString secondsText = text.mid(plus + 1);
  std::optional<std::int64_t> seconds = secondsIn(secondsText);
  if (!seconds && allowingFraction) {
    const auto interval = referenceIntervalIn(secondsText);
    if (interval && isWithinInt64(*interval) && std::trunc(*interval) == *interval)
      seconds = static_cast<std::int64_t>(*interval);
  }
  if (!seconds) return std::nullopt;
  return OccurrenceDatedFields{OccurrenceIdentifier{text.left(plus), seconds}, secondsText};
}

std::optional<OccurrenceIdentifier> OccurrenceIdentifier::dated(const QString& text) {
  const auto fields = datedFields(text, false);
  if (!fields) return std::nullopt;
  return fields->identity;
}

std::optional<OccurrenceIdentifier> OccurrenceIdentifier::datedHostLink(const QString& text) {
  const auto fields = datedFields(text, true);
  if (!fields) return std::nullopt;
  return fields->identity;
}

std::optional<OccurrenceIdentifier> OccurrenceIdentifier::decode(const QString& text,
                                                                 const QString& matchingUID) {
  if (matchingUID.isEmpty()) return std::nullopt;
  if (text == matchingUID) return OccurrenceIdentifier{matchingUID, std::nullopt};
  const auto identifier = dated(text);
  if (identifier && identifier->uid == matchingUID) return identifier;
  return std::nullopt;
}

std::vector<OccurrenceIdentifier> OccurrenceIdentifier::legacyCandidates(const QString& text) {
  if (text.isEmpty()) return {};
  std::vector<OccurrenceIdentifier> candidates{{text, std::nullopt}};
  if (const auto identifier = dated(text)) candidates.push_back(*identifier);
  return candidates;
}

std::optional<OccurrenceIdentifier> OccurrenceIdentifier::canonicalOccurrence(const QString& text) {
  if (isCanonicalUUID(text)) return OccurrenceIdentifier{text, std::nullopt};
  const auto identifier = dated(text);
  if (identifier && isCanonicalUUID(identifier->uid) && identifier->serialized() == text)
    return identifier;
  return std::nullopt;
}

} // namespace zentact
