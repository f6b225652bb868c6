#pragma once
// OccurrenceIdentifier: the text identity of one occurrence of a calendar item of the
// companion calendar application. An item is named by its uid; one occurrence of a
// repeating item by the uid and the occurrence's date as whole seconds since the
// reference date (2001-01-01 00:00:00 UTC).
//
// Text forms: plain "uid"; dated "uid+seconds" (always split at the last "+", as the uid
// may hold "+" itself); serialized "uid+seconds+objectURI" without its empty parts.
//
// Longer texts carry these forms: a managed frame (occurrence + "+x-coredata:..." object
// URI), a scoped frame (occurrence + "_$_" + container path), the watch display
// ("id++ordinal++"), the alarm form ("nc:occurrence|suffix") and the scoped payload
// ("v2." + URL-safe Base64 without padding of the JSON array [uid, seconds or null,
// calendarUID, serviceUID]) that the companion calendar application reads back.
//
// Pure value types; the parsers never throw and answer none for text they refuse.

#include "basis/time/Date.h"
#include "basis/values/Json.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace zentact {

struct OccurrenceDatedFields;
struct OccurrenceManagedFrame;
struct OccurrenceScopedFrame;
struct OccurrenceWatchDisplayFields;
struct OccurrenceAlarmFields;
struct OccurrenceProjectedFields;
struct OccurrenceReleasedFields;

struct OccurrenceIdentifier {
  QString uid;
  std::optional<std::int64_t> seconds;

  // None when the identifier names the item as a whole.
  std::optional<basis::Date> date() const;
  QString serialized(const std::optional<QString>& managedObjectURI = std::nullopt) const;

  bool operator==(const OccurrenceIdentifier&) const = default;

  // Truncated toward zero; none outside the signed 64-bit range.
  static std::optional<std::int64_t> secondsFor(basis::Date date);
  // Plain ASCII decimal with an optional leading "-"; values a double cannot carry
  // exactly (beyond 2^53 in magnitude, unless exactly representable) are refused.
  static std::optional<std::int64_t> secondsIn(const QString& text);
  // Seconds with an optional decimal fraction ("12.5"); no exponent, no bare point.
  static std::optional<double> referenceIntervalIn(const QString& text);
  // 8-4-4-4-12 hexadecimal digits in any case; no braces.
  static bool isCanonicalUUID(const QString& text);

  static std::optional<OccurrenceIdentifier> dated(const QString& text);
  // Like dated, but also accepts seconds written with a zero fraction ("86400.0").
  static std::optional<OccurrenceIdentifier> datedHostLink(const QString& text);
  // The text must be the expected uid itself or its dated form.
  static std::optional<OccurrenceIdentifier> decode(const QString& text,
                                                    const QString& matchingUID);
  // The whole text as a uid, then its dated reading when it has one.
  static std::vector<OccurrenceIdentifier> legacyCandidates(const QString& text);

  static std::optional<OccurrenceDatedFields> datedFields(const QString& text,
                                                          bool allowingFraction);
  // A canonical UUID, or its dated form written exactly as it serializes.
  static std::optional<OccurrenceIdentifier> canonicalOccurrence(const QString& text);

  static bool containsManagedFrame(const QString& text);
  // One frame per marker, overlapping ones included, in order.
  static std::vector<OccurrenceManagedFrame> managedFrames(const QString& text);
  static QString scoped(const QString& occurrence, const QString& containerPath);
  // Only frames with an occurrence and a container path holding "/".
  static std::vector<OccurrenceScopedFrame> scopedFrames(const QString& text);
  static std::optional<OccurrenceIdentifier> watchCreatedOccurrence(const QString& text);
  static QString watchDisplay(const QString& identifier, std::uint64_t ordinal);
  static std::optional<OccurrenceWatchDisplayFields> watchDisplayFields(const QString& text);
  static QString alarm(const QString& occurrence, const QString& suffix);
  static std::optional<OccurrenceAlarmFields> alarmFields(const QString& text);
  static std::optional<OccurrenceProjectedFields> projectedFields(const QString& text);
  // Splits a (possibly framed) text into uid, seconds text and object identifier text.
  static std::optional<OccurrenceReleasedFields> releasedFields(const QString& text);
};

struct OccurrenceDatedFields {
  OccurrenceIdentifier identity;
  QString secondsText; // as written after the split "+"
};
struct OccurrenceManagedFrame {
  QString occurrence; // the text before "+x-coredata:"
  QString uri;        // from "x-coredata:" to the end
  bool operator==(const OccurrenceManagedFrame&) const = default;
};
struct OccurrenceScopedFrame {
  QString occurrence;    // the text before "_$_"
  QString containerPath; // the text after it
  bool operator==(const OccurrenceScopedFrame&) const = default;
};
struct OccurrenceWatchDisplayFields {
  QString identifier;
  std::uint64_t ordinal = 0;
  bool operator==(const OccurrenceWatchDisplayFields&) const = default;
};
struct OccurrenceAlarmFields {
  QString occurrence;
  QString suffix;
  bool operator==(const OccurrenceAlarmFields&) const = default;
};
struct OccurrenceProjectedFields {
  OccurrenceIdentifier identity;
  std::optional<QString> secondsString;
  std::optional<OccurrenceManagedFrame> frame;
  bool operator==(const OccurrenceProjectedFields&) const = default;
};
struct OccurrenceReleasedFields {
  QString uid;
  std::optional<QString> seconds;
  std::optional<QString> objectID;
  bool operator==(const OccurrenceReleasedFields&) const = default;
};

// An occurrence with the uids of its calendar and of the account that holds it.
struct ScopedOccurrence {
  OccurrenceIdentifier occurrence;
  QString calendarUID;
  QString serviceUID;
  bool operator==(const ScopedOccurrence&) const = default;

  // The "v2." payload.
  QString encoded() const;
  // None for any text that is no readable payload.
  static std::optional<ScopedOccurrence> fromEncoded(const QString& text);
  // The payload's JSON array; throws basis::CodingException when it is malformed.
  basis::Json toJson() const;
  static ScopedOccurrence fromJson(const basis::Json& json);
};

} // namespace zentact
