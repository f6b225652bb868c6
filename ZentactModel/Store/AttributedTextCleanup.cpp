#include "ZentactModel/Store/AttributedTextCleanup.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace zentact {

namespace {

const QString kParagraphStyle = QStringLiteral("NSParagraphStyle");

qsizetype scalarLength(const QString& text, qsizetype index) {
  return QChar::isHighSurrogate(text[index].unicode()) && index + 1 < text.size() &&
                 QChar::isLowSurrogate(text[index + 1].unicode())
             ? 2
             : 1;
}

char32_t scalarAt(const QString& text, qsizetype index) {
  return scalarLength(text, index) == 2 ? QChar::surrogateToUcs4(text[index], text[index + 1])
                                        : char32_t(text[index].unicode());
}

// The scalar ending at `end` starts one or two units before it.
qsizetype lastScalarStart(const QString& text, qsizetype end) {
  if (end >= 2 && QChar::isLowSurrogate(text[end - 1].unicode()) &&
      QChar::isHighSurrogate(text[end - 2].unicode()))
    return end - 2;
  return end - 1;
}

} // namespace

bool isInvalidTextCharacter(char32_t scalar) {
  if (scalar == 0xFFFC || scalar == 0x00EF) return true;
  if (U_IS_UNICODE_NONCHAR(scalar)) return true;
  UVersionInfo age;
  u_charAge(UChar32(scalar), age);
  // Unassigned in the version of the platform's set: never given an age, or given one
  // after 3.2.
  if (age[0] == 0 && age[1] == 0) return true;
  return age[0] > 3 || (age[0] == 3 && age[1] > 2);
}

const basis::CharacterSet& invalidTextCharacters() {
  static const basis::CharacterSet set = [] {
    basis::CharacterSet result;
    // Built from ranges of equal verdict, so membership tests stay cheap.
    char32_t start = 0;
    bool inRange = false;
    for (char32_t c = 0; c <= 0x110000; ++c) {
      const bool invalid = c < 0x110000 && isInvalidTextCharacter(c);
      if (invalid && !inRange) {
        start = c;
        inRange = true;
      } else if (!invalid && inRange) {
        result = result.united(basis::CharacterSet::fromRange(start, c - 1));
        inRange = false;
      }
    }
    return result;
  }();
  return set;
}

void trimCharactersInSet(basis::AttributedString& text, const basis::CharacterSet& set) {
  while (text.length() > 0 && set.contains(scalarAt(text.string(), 0)))
    text.deleteCharacters({0, scalarLength(text.string(), 0)});
  while (text.length() > 0) {
    const qsizetype start = lastScalarStart(text.string(), text.length());
    if (!set.contains(scalarAt(text.string(), start))) break;
    text.deleteCharacters({start, text.length() - start});
  }
}

void removeCharactersInSet(basis::AttributedString& text, const basis::CharacterSet& set) {
  qsizetype i = 0;
  while (i < text.length()) {
    const qsizetype n = scalarLength(text.string(), i);
    if (set.contains(scalarAt(text.string(), i)))
      text.deleteCharacters({i, n});
    else
      i += n;
  }
}

void removeInvalidParagraphAttributes(basis::AttributedString& text) {
  qsizetype index = 0;
  while (index < text.length()) {
    basis::TextRange range;
    const basis::Value style = text.attribute(kParagraphStyle, index, &range, text.fullRange());
    if (!style.isNull()) {
      bool invalid = false;
      for (qsizetype i = range.location; i < range.location + range.length && !invalid;
           i += scalarLength(text.string(), i))
        invalid = isInvalidTextCharacter(scalarAt(text.string(), i));
      if (invalid) text.removeAttribute(kParagraphStyle, range);
    }
    index = range.location + std::max<qsizetype>(range.length, 1);
  }
}

basis::AttributedString attributedStringByTrimmingCharacterSet(const basis::AttributedString& text,
                                                               const basis::CharacterSet& set,
                                                               bool replaceLineBreaksWithSpaces) {
  basis::AttributedString copy = text;
  trimCharactersInSet(copy, set);
  if (replaceLineBreaksWithSpaces) {
    for (const QString& lineBreak : {QStringLiteral("\r\n"), QStringLiteral("\n")}) {
      qsizetype at;
      while ((at = copy.string().indexOf(lineBreak)) >= 0)
        copy.replaceCharacters({at, lineBreak.size()}, QStringLiteral(" "));
    }
  }
  return copy;
}

basis::AttributedString attributedStringByTrimmingTrailingWhiteSpaceAndNewline(
    const basis::AttributedString& text) {
  const auto& blank = basis::CharacterSet::whitespaceAndNewlines();
  qsizetype end = text.length();
  while (end > 0) {
    const qsizetype start = lastScalarStart(text.string(), end);
    if (!blank.contains(scalarAt(text.string(), start))) break;
    end = start;
  }
  if (end == 0) return text;
  return text.substring({0, end});
}

basis::AttributedString attributedStringByRemovingCharacterSet(const basis::AttributedString& text,
                                                               const basis::CharacterSet& set) {
  basis::AttributedString copy = text;
  removeCharactersInSet(copy, set);
  return copy;
}

basis::AttributedString attributedStringByRemovingInvalidCharacters(
    const basis::AttributedString& text) {
  basis::AttributedString copy = text;
  qsizetype i = 0;
  while (i < copy.length()) {
    const qsizetype n = scalarLength(copy.string(), i);
    if (isInvalidTextCharacter(scalarAt(copy.string(), i)))
      copy.deleteCharacters({i, n});
    else
      i += n;
  }
  return copy;
}

basis::AttributedString attributedStringByRemovingInvalidParagraphAttributes(
    const basis::AttributedString& text) {
  basis::AttributedString copy = text;
  removeInvalidParagraphAttributes(copy);
  return copy;
}

} // namespace zentact
