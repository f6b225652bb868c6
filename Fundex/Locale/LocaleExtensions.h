#pragma once
// Locale questions: the user's country as a lower-case two-letter code, the flag of a
// region, whether the selected keyboard writes right to left, and whether the user's
// clock shows 24 hours.
//
// Thread-safety: any thread. The two cached country codes are each taken once, at their
// own first use, and never refreshed (a change of region during the run is not seen).

#include "basis/time/Locale.h"

#include <QString>
#include <functional>
#include <optional>

namespace zentact {

// The current locale's region in lower case, or the empty text; cached.
QString countryCode();
// The same with a cache of its own (the form message-based callers reach).
QString currentCountryCode();
// The locale's region in lower case, or the empty text.
QString countryCode(const basis::Locale& locale);
QString lowercaseCountryCode(const basis::Locale& locale);
// The regional-indicator pair of an upper-case ISO region code ("FR"); none for any
// other text ("fr", "XX").
std::optional<QString> flagEmoji(const QString& regionCode);

// The identifier of the selected keyboard input source, none without a text input
// context. The interface layer installs the provider; without one there is no context.
using KeyboardInputSourceProvider = std::function<std::optional<QString>()>;
void setKeyboardInputSourceProvider(KeyboardInputSourceProvider provider);
// The selected keyboard's identifier contains "Arabic", "Hebrew", "Farsi" or "Urdu"
// (case counts); false without a context.
bool isRTLKeyboardActive();
// The current locale's preferred hour pattern (skeleton "j") has no day period.
bool is24HourTimeFormat();

} // namespace zentact
