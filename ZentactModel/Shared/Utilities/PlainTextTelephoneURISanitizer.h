#pragma once
// Plain texts that carry telephone links written out in full ("tel:+1-415-555-0132")
// show each such link as the bare number instead, formatted for the user's region when
// the number is valid there. Everything else in the text stays as it was.
//
// Pure functions; any thread (each call makes its own phone formatter).

#include <QString>

#include <optional>

namespace zentact::PlainTextTelephoneURISanitizer {

// With the region of the current locale.
std::optional<QString> sanitizedPlainTextByReplacingTelephoneURIs(
    const std::optional<QString>& text);
// The same for the given region code (two letters; any other text uses the locale's).
std::optional<QString> sanitizedPlainTextByReplacingTelephoneURIs(
    const std::optional<QString>& text, const std::optional<QString>& regionCode);
// At least one decimal digit, and only characters of "+0123456789()-. ,;#*".
bool isPlainTelephoneText(const QString& text);
// The upper-cased code for a trimmed two-character region code; none otherwise.
std::optional<QString> countryCode(const std::optional<QString>& regionCode);
// The formatted number when it is valid, not empty and differs from the number without
// brackets; none otherwise.
std::optional<QString> formattedTelephoneNumber(const QString& number,
                                                const std::optional<QString>& countryCode);

} // namespace zentact::PlainTextTelephoneURISanitizer
