#include "OccurrenceIdentifier.h"

#include "basis/values/JsonCoding.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace zentact {

namespace {

const QString kManagedMarker = QStringLiteral("+x-coredata:");
const QString kScopeSeparator = QStringLiteral("_$_");
const QString kWatchDelimiter = QStringLiteral("++");
const QString kAlarmPrefix = QStringLiteral("nc:");
const QString kPayloadPrefix = QStringLiteral("v2.");

// Every literal match, overlapping ones included.
std::vector<qsizetype> matchPositions(const QString& text, const QString& marker) {
  std::vector<qsizetype> positions;
  for (qsizetype at = text.indexOf(marker); at >= 0; at = text.indexOf(marker, at + 1))
    positions.push_back(at);
  return positions;
}

} // namespace

bool OccurrenceIdentifier::containsManagedFrame(const QString& text) {
  return text.contains(kManagedMarker);
}

std::vector<OccurrenceManagedFrame> OccurrenceIdentifier::managedFrames(const QString& text) {
  std::vector<OccurrenceManagedFrame> frames;
  for (qsizetype at : matchPositions(text, kManagedMarker))
    frames.push_back({text.left(at), text.mid(at + 1)});
  return frames;
}

QString OccurrenceIdentifier::scoped(const QString& occurrence, const QString& containerPath) {
  return occurrence + kScopeSeparator + containerPath;
}

std::vector<OccurrenceScopedFrame> OccurrenceIdentifier::scopedFrames(const QString& text) {
  std::vector<OccurrenceScopedFrame> frames;
  for (qsizetype at : matchPositions(text, kScopeSeparator)) {
    OccurrenceScopedFrame frame{text.left(at), text.mid(at + kScopeSeparator.size())};
    if (!frame.occurrence.isEmpty() && frame.containerPath.contains(QLatin1Char('/')))
      frames.push_back(std::move(frame));
  }
  return frames;
}

std::optional<OccurrenceIdentifier> OccurrenceIdentifier::watchCreatedOccurrence(
    const QString& text) {
  if (auto whole = canonicalOccurrence(text)) return whole;
  for (const OccurrenceScopedFrame& frame : scopedFrames(text)) {
    const QString& path = frame.containerPath;
    if (path.size() < 2 || !path.mid(1, path.size() - 2).contains(QLatin1Char('/'))) continue;
    if (auto occurrence = canonicalOccurrence(frame.occurrence)) return occurrence;
  }
  return std::nullopt;
}

QString OccurrenceIdentifier::watchDisplay(const QString& identifier, std::uint64_t ordinal) {
  return identifier + kWatchDelimiter + QString::number(ordinal) + kWatchDelimiter;
}

std::optional<OccurrenceWatchDisplayFields> OccurrenceIdentifier::watchDisplayFields(
    const QString& text) {
  if (!text.endsWith(kWatchDelimiter)) return std::nullopt;
  const QString head = text.chopped(kWatchDelimiter.size());
  const qsizetype at = head.lastIndexOf(kWatchDelimiter);
  if (at <= 0) return std::nullopt;
  const QByteArray digits = head.mid(at + kWatchDelimiter.size()).toLatin1();
  if (digits.isEmpty()) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t ordinal = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), ordinal);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return OccurrenceWatchDisplayFields{head.left(at), ordinal};
}

QString OccurrenceIdentifier::alarm(const QString& occurrence, const QString& suffix) {
  return kAlarmPrefix + occurrence + QLatin1Char('|') + suffix;
}

std::optional<OccurrenceAlarmFields> OccurrenceIdentifier::alarmFields(const QString& text) {
  if (!text.startsWith(kAlarmPrefix)) return std::nullopt;
  const qsizetype bar = text.lastIndexOf(QLatin1Char('|'));
  if (bar < 0) return std::nullopt;
  OccurrenceAlarmFields fields{text.left(bar).mid(kAlarmPrefix.size()), text.mid(bar + 1)};
  if (fields.occurrence.isEmpty() || fields.suffix.isEmpty()) return std::nullopt;
  return fields;
}

std::optional<OccurrenceProjectedFields> OccurrenceIdentifier::projectedFields(
    const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  std::optional<OccurrenceManagedFrame> frame;
  QString target = text;
  const qsizetype marker = text.indexOf(kManagedMarker);
  if (marker >= 0) {
    if (text.indexOf(kManagedMarker, marker + kManagedMarker.size()) >= 0) return std::nullopt;
    frame = OccurrenceManagedFrame{text.left(marker), text.mid(marker + 1)};
    target = frame->occurrence;
  }
  if (const auto fields = datedFields(target, !frame))
    return OccurrenceProjectedFields{fields->identity, fields->secondsText, frame};
  return OccurrenceProjectedFields{{target, std::nullopt}, std::nullopt, frame};
}

std::optional<OccurrenceReleasedFields> OccurrenceIdentifier::releasedFields(const QString& text) {
  const auto projected = projectedFields(text);
  if (!projected) return std::nullopt;
  const OccurrenceReleasedFields whole{text, std::nullopt, std::nullopt};
  qsizetype cut = -1;
  const qsizetype separator = text.indexOf(kScopeSeparator);
  const QString afterSeparator =
      separator >= 0 ? text.mid(separator + kScopeSeparator.size()) : QString();
  if (projected->frame) {
    cut = projected->identity.uid.size();
  } else if (separator >= 0 &&
             (afterSeparator.isEmpty() || afterSeparator.contains(QLatin1Char('/')))) {
    cut = datedFields(text.left(separator), true)
              ? text.lastIndexOf(QLatin1Char('+'), separator - 1)
              : text.indexOf(QLatin1Char('+'), separator + kScopeSeparator.size());
    if (cut < 0) return whole;
  } else if (projected->secondsString) {
    cut = projected->identity.uid.size();
  } else {
    return whole;
  }
  const QString rest = text.mid(cut + 1);
  const qsizetype plus = rest.indexOf(QLatin1Char('+'));
  if (plus < 0) return OccurrenceReleasedFields{text.left(cut), rest, std::nullopt};
  return OccurrenceReleasedFields{text.left(cut), rest.left(plus), rest.mid(plus + 1)};
}

basis::Json ScopedOccurrence::toJson() const {
  basis::Json array = basis::Json::array();
  array.push_back(occurrence.uid.toStdString());
  array.push_back(occurrence.seconds ? basis::Json(*occurrence.seconds) : basis::Json(nullptr));
  array.push_back(calendarUID.toStdString());
  array.push_back(serviceUID.toStdString());
  return array;
}

ScopedOccurrence ScopedOccurrence::fromJson(const basis::Json& json) {
  const basis::JsonDecoder decoder(json);
  if (!json.is_array()) decoder.fail(QStringLiteral("expected array"));
  const auto element = [&](std::size_t index) -> const basis::Json& {
    if (index >= json.size()) decoder.fail(QStringLiteral("missing element %1").arg(index));
    return json[index];
  };
  const auto text = [&](std::size_t index) { return basis::decodeJson<QString>(element(index)); };
  ScopedOccurrence scoped;
  scoped.occurrence.uid = text(0);
  if (json.size() > 1 && !json[1].is_null())
    scoped.occurrence.seconds = basis::decodeJson<std::int64_t>(json[1]);
  scoped.calendarUID = text(2);
  scoped.serviceUID = text(3);
  if (scoped.occurrence.uid.isEmpty() || json.size() > 4)
    decoder.fail(QStringLiteral("Invalid scoped occurrence fields"));
  return scoped;
}

QString ScopedOccurrence::encoded() const {
  const QByteArray body = basis::serializeJson(toJson()).toBase64(QByteArray::Base64UrlEncoding |
                                                                  QByteArray::OmitTrailingEquals);
  return kPayloadPrefix + QString::fromLatin1(body);
}

std::optional<ScopedOccurrence> ScopedOccurrence::fromEncoded(const QString& text) {
  if (!text.startsWith(kPayloadPrefix) || text.contains(kScopeSeparator)) return std::nullopt;
  QByteArray body = text.mid(kPayloadPrefix.size()).toUtf8();
  if (body.isEmpty()) return std::nullopt;
  for (char c : body) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                         (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!allowed) return std::nullopt;
  }
  body.append(QByteArray((4 - body.size() % 4) % 4, '='));
  const auto decoded = QByteArray::fromBase64Encoding(
      body, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  try {
    return fromJson(basis::parseJson(*decoded));
  } catch (const basis::Exception&) {
    return std::nullopt;
  }
}

} // namespace zentact
