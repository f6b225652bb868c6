#pragma once
// Clean-up of attributed text before it is stored or shown: trimming and removing
// characters of a set, and removing paragraph styles from runs that hold invalid
// characters (the Unicode non-characters, code points unassigned in Unicode 3.2, U+FFFC
// and U+00EF). The copying forms leave their argument unchanged.
//
// Pure; any thread.

#include "basis/text/CharacterSet.h"
#include "basis/values/AttributedString.h"

namespace zentact {

bool isInvalidTextCharacter(char32_t scalar);
const basis::CharacterSet& invalidTextCharacters();

void trimCharactersInSet(basis::AttributedString& text, const basis::CharacterSet& set);
void removeCharactersInSet(basis::AttributedString& text, const basis::CharacterSet& set);
void removeInvalidParagraphAttributes(basis::AttributedString& text);

// Trimmed; with the flag, every "\r\n" and then every "\n" becomes one space.
basis::AttributedString attributedStringByTrimmingCharacterSet(const basis::AttributedString& text,
                                                               const basis::CharacterSet& set,
                                                               bool replaceLineBreaksWithSpaces);
// Up to the last character that is neither white space nor a line break; text made only of
// those comes back unchanged.
basis::AttributedString attributedStringByTrimmingTrailingWhiteSpaceAndNewline(
    const basis::AttributedString& text);
basis::AttributedString attributedStringByRemovingCharacterSet(const basis::AttributedString& text,
                                                               const basis::CharacterSet& set);
basis::AttributedString attributedStringByRemovingInvalidCharacters(
    const basis::AttributedString& text);
basis::AttributedString attributedStringByRemovingInvalidParagraphAttributes(
    const basis::AttributedString& text);

} // namespace zentact
