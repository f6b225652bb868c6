#pragma once
// Character classes, trimming and grapheme walking shared by the reader, the writer and
// the cleaner: basis's text functions behind the ASCII fast paths of the reading loop.
// Internal to Vcardine: other libraries use the public helpers of VCardUtils.h instead.
//
// Thread-safety: every function may run on any thread.

#include <QList>
#include <QString>

#include <string_view>
#include <vector>

namespace zentact::vcard::text {

// Tab plus the Unicode space separators.
bool isHeaderWhitespace(char32_t c);
// Whitespace plus LF, VT, FF, CR, NEL and the line and paragraph separators.
bool isWhitespaceOrLineBreak(char32_t c);
inline bool isLineTerminator(QChar c) {
  return c == u'\r' || c == u'\n';
}
inline bool isSpaceOrTab(QChar c) {
  return c == u' ' || c == u'\t';
}
inline bool isAsciiLetter(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
inline bool isAsciiOnly(const QString& s) {
  for (QChar c : s)
    if (c.unicode() > 0x7f) return false;
  return true;
}

// Case-insensitive search of an upper-case ASCII needle, as Qt::CaseInsensitive finds it
// (simple case folding: the only other characters that fold to ASCII letters are
// U+017F and U+212A), without folding every character of the text. -1 when absent.
qsizetype indexOfIgnoringCase(QStringView text, QStringView upperAsciiNeedle, qsizetype from = 0);
inline bool containsIgnoringCase(QStringView text, QStringView upperAsciiNeedle) {
  return indexOfIgnoringCase(text, upperAsciiNeedle) >= 0;
}
// Whether the two units occur one after the other ("\r\r", "&#"): found by the
// vectorised search for the first unit, cheaper than a general search for so short a
// text over a whole file.
bool containsPair(QStringView text, QStringView pair);

// The text upper-cased exactly as QString::toUpper() does it, shared without a copy when
// it holds no lower-case ASCII and nothing outside ASCII (map keys of names already
// upper-cased by the reader).
QString upperCased(const QString& s);
// Whether the text may hold "X-" or "VND-" ignoring case: one search for '-' instead
// of one per prefix. False means it certainly holds neither.
bool mayHoldExtensionPrefix(QStringView text);
// The end of the line that starts at pos: the first CR or LF at or after it, or size.
qsizetype lineEnd(const QChar* data, qsizetype pos, qsizetype size);

// The text upper-cased exactly as QString::toUpper() does it. The names every card
// repeats (property and parameter names) come back as one shared string, so reading
// a card allocates nothing for them.
QString upperCasedName(QStringView s);
// The text as a QString; the parameter values cards repeat (TYPE values, encodings)
// come back as one shared string instead of a new allocation.
QString sharedToken(QStringView s);

// Unicode properties of one code point (basis's sets).
bool isAlphabetic(char32_t c);
bool isNumeric(char32_t c);
bool isUWhiteSpace(char32_t c);
bool isUppercase(char32_t c);

// The code point that starts at / ends just before a UTF-16 position.
char32_t codePointAt(const QString& s, qsizetype pos);
char32_t codePointBefore(const QString& s, qsizetype pos);

// basis::trimmed with whitespace and line breaks / header whitespace. Most texts the
// reader trims have no blank at either end: those come back shared, without a search.
QString trimWhitespaceAndLineBreaks(const QString& s);
QString trimHeaderWhitespace(const QString& s);

// UTF-16 offsets where user-perceived characters (extended grapheme clusters) start,
// followed by s.size().
std::vector<qsizetype> graphemeBoundaries(const QString& s);
// The end of the grapheme cluster that starts at pos.
qsizetype nextGraphemeBoundary(const QString& s, qsizetype pos);

// A hash for the short names and tokens of cards (FNV-1a over the UTF-16 units): the
// reader looks names up for every property and parameter, and the general-purpose
// string hashes cost several times more on texts this short.
struct ShortTextHash {
  size_t operator()(std::u16string_view text) const noexcept {
    size_t h = 14695981039346656037ull;
    for (const char16_t c : text) h = (h ^ c) * 1099511628211ull;
    return h;
  }
};

// A fixed set of short texts and their values, looked up by open addressing in a
// power-of-two table a quarter full: the reader looks up a name or token for every
// property and parameter, and a general hash map's bucket arithmetic costs more than
// the hash. The keys view characters that must outlive the index.
template <typename T>
class ShortTextIndex {
public:
  ShortTextIndex() = default;
  explicit ShortTextIndex(const std::vector<std::pair<std::u16string_view, T>>& entries) {
    size_t capacity = 16;
    while (capacity < entries.size() * 4) capacity *= 2;
    slots_.resize(capacity);
    mask_ = capacity - 1;
    for (const auto& [key, value] : entries) {
      size_t i = ShortTextHash()(key) & mask_;
      while (slots_[i].used && slots_[i].key != key) i = (i + 1) & mask_;
      slots_[i] = {key, value, true};
    }
  }
  const T* find(std::u16string_view key) const {
    if (slots_.empty()) return nullptr;
    for (size_t i = ShortTextHash()(key) & mask_; slots_[i].used; i = (i + 1) & mask_)
      if (slots_[i].key == key) return &slots_[i].value;
    return nullptr;
  }

private:
  struct Slot {
    std::u16string_view key;
    T value{};
    bool used = false;
  };
  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

// Sorts names by rank, then by plain ordinal comparison (character codes).
void sortByRankThenOrdinal(QList<QString>& names, int (*rank)(const QString&));

// Number of UTF-8 octets the UTF-16 range of s takes.
qsizetype utf8Length(const QString& s, qsizetype from, qsizetype to);

} // namespace zentact::vcard::text
