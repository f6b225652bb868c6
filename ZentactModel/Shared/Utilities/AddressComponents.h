#pragma once
// Splitting free text that holds one postal address (several lines, or one line with
// commas) into street, city, state, postcode and country. This is the rule-based pass
// after the language tagger: it fills what the tagger left missing, and for addresses
// in the United Kingdom it overwrites street, city, state, postcode and country. Three
// sets of rules: the United Kingdom, the United Arab Emirates, and all others.
//
// Pure functions on values the caller owns; any thread. Nothing is reported: text with
// no usable component leaves the map as it was. Every component set is logged at the
// detailed level.

#include "ZentactModel/Shared/Utilities/TextCheckingKeys.h"
#include "basis/text/Regex.h"

#include <QString>

#include <optional>

namespace zentact {

// The expression, or the engine's error (basis::RegexError) for a pattern it rejects.
basis::Regex makeRegularExpression(const QString& pattern, basis::Regex::Options options = 0);

// Fills `details` (text-checking keys) from the address text.
void detectAddressComponents(const QString& text, TextCheckingDetails& details);
// The component without surrounding blanks and trailing sentence punctuation.
QString cleanAddressComponent(const QString& component);
// The first "villa 12", "apartment 4b", "apt 3" or "building 7" in the text (tried in
// that order, any case), as written there.
std::optional<QString> firstUnitDesignatorMatch(const QString& text);

} // namespace zentact
