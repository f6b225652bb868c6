#pragma once
// Display names of the language codes and time-zone identifiers that cards store, and the
// reverse look-ups from a typed display name back to what is stored. Each table is built
// once per process, on first use, and then fixed (a later change of the user's language
// is not reflected). Any thread.

#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace zentact::ContactFieldDisplayNames {

// Canonical language identifier -> its name in the current locale.
const QMap<QString, QString>& languageNames();
// Time-zone identifier -> "Central European Standard Time (Berlin)".
const QMap<QString, QString>& timeZoneNames();

// The smallest code whose name equals the capitalised text; else the text unchanged.
QString languageCode(const QString& displayName);
// A table name, a known identifier, an Exchange/Windows zone name, an abbreviation; else
// the text unchanged.
QString timeZoneName(const QString& displayName);

// The Exchange/Windows time-zone name translation of the Exchange sync; none when it
// knows no such name. The application installs it; without it that step is skipped.
using ExchangeTimeZoneTranslator = std::function<std::optional<QString>(const QString&)>;
void setExchangeTimeZoneTranslator(ExchangeTimeZoneTranslator translator);

// The platform's canonical identifier of a language text ("en_US" -> "en-US"); none when
// the text names no language.
std::optional<QString> canonicalLanguageIdentifier(const QString& text);

} // namespace zentact::ContactFieldDisplayNames
