#include "basis/text/CharacterSet.h"

#include "basis/core/Error.h"
#include "basis/text/IcuText.h"

#include <unicode/uniset.h>
#include <unicode/utf16.h>

#include <algorithm>

namespace basis {

class CharacterSet::Impl {
public:
  explicit Impl(icu::UnicodeSet set) : set(std::move(set)) {
    // A frozen set is immutable and safe for concurrent lookups, and gets faster ones.
    this->set.freeze();
  }
  icu::UnicodeSet set;
};

namespace {

CharacterSet::Impl* makeImpl(icu::UnicodeSet set) {
  return new CharacterSet::Impl(std::move(set));
}

icu::UnicodeSet fromPattern(const char16_t* pattern) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeSet set(icu::UnicodeString(pattern), status);
  if (U_FAILURE(status))
    throw basis::Exception(QStringLiteral("basis::CharacterSet: bad built-in set pattern"));
  return set;
}

} // namespace

CharacterSet::CharacterSet()
    : CharacterSet(std::shared_ptr<const Impl>(makeImpl(icu::UnicodeSet()))) {}
CharacterSet::CharacterSet(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

#define BASIS_STANDARD_SET(name, pattern)                                                       \
  const CharacterSet& CharacterSet::name() {                                                    \
    static const CharacterSet set(std::shared_ptr<const Impl>(makeImpl(fromPattern(pattern)))); \
    return set;                                                                                 \
  }

BASIS_STANDARD_SET(whitespace, u"[\\p{Zs}\\u0009]")
BASIS_STANDARD_SET(whitespaceAndNewlines, u"[\\p{Zs}\\u0009-\\u000D\\u0085\\p{Zl}\\p{Zp}]")
BASIS_STANDARD_SET(newlines, u"[\\u000A-\\u000D\\u0085\\u2028\\u2029]")
BASIS_STANDARD_SET(controlCharacters, u"[\\p{Cc}\\p{Cf}]")
BASIS_STANDARD_SET(letters, u"[\\p{L}\\p{M}]")
BASIS_STANDARD_SET(decimalDigits, u"[\\p{Nd}]")
BASIS_STANDARD_SET(alphanumerics, u"[\\p{L}\\p{M}\\p{N}]")
BASIS_STANDARD_SET(punctuation, u"[\\p{P}]")
BASIS_STANDARD_SET(alphabetic, u"[\\p{Alphabetic}]")
BASIS_STANDARD_SET(uppercase, u"[\\p{Uppercase}]")
BASIS_STANDARD_SET(numerics, u"[\\P{Numeric_Type=None}]")
BASIS_STANDARD_SET(unicodeWhitespace, u"[\\p{White_Space}]")

#undef BASIS_STANDARD_SET

CharacterSet CharacterSet::fromCharacters(QStringView characters) {
  icu::UnicodeSet set;
  icu_text::forEachScalar(characters, [&](UChar32 c, int32_t, int32_t) {
    set.add(c);
    return true;
  });
  return CharacterSet(std::shared_ptr<const Impl>(makeImpl(std::move(set))));
}

CharacterSet CharacterSet::fromRange(char32_t first, char32_t last) {
  icu::UnicodeSet set;
  if (first <= last && last <= 0x10FFFF)
    set.add(static_cast<UChar32>(first), static_cast<UChar32>(last));
  return CharacterSet(std::shared_ptr<const Impl>(makeImpl(std::move(set))));
}

CharacterSet CharacterSet::inverted() const {
  std::unique_ptr<icu::UnicodeSet> set(impl_->set.cloneAsThawed()); // a plain copy stays frozen
  set->complement();
  return CharacterSet(std::shared_ptr<const Impl>(makeImpl(std::move(*set))));
}

CharacterSet CharacterSet::united(const CharacterSet& other) const {
  std::unique_ptr<icu::UnicodeSet> set(impl_->set.cloneAsThawed());
  set->addAll(other.impl_->set);
  return CharacterSet(std::shared_ptr<const Impl>(makeImpl(std::move(*set))));
}

bool CharacterSet::contains(char32_t scalar) const {
  return scalar <= 0x10FFFF && impl_->set.contains(static_cast<UChar32>(scalar));
}

bool CharacterSet::containsScalarAt(QStringView text, qsizetype utf16Index) const {
  if (utf16Index < 0 || utf16Index >= text.size()) return false;
  UChar32 c;
  U16_GET(icu_text::uchars(text), 0, utf16Index, text.size(), c);
  return impl_->set.contains(c);
}

bool CharacterSet::isEmpty() const {
  return impl_->set.isEmpty();
}

QString trimmed(QStringView text, const CharacterSet& set) {
  const TextRange first = findFirstNotOf(text, set);
  if (!first.isFound()) return QStringLiteral("");
  const UChar* units = icu_text::uchars(text);
  const auto start = static_cast<int32_t>(first.location);
  auto end = static_cast<int32_t>(text.size());
  while (end > start) {
    int32_t previous = end;
    UChar32 c;
    U16_PREV(units, start, previous, c);
    if (!set.contains(static_cast<char32_t>(c))) break;
    end = previous;
  }
  return text.mid(start, end - start).toString();
}

namespace {

TextRange findFirst(QStringView text, const CharacterSet& set, qsizetype from, bool member) {
  from = std::clamp<qsizetype>(from, 0, text.size());
  TextRange found;
  icu_text::forEachScalar(text.mid(from), [&](UChar32 c, int32_t start, int32_t end) {
    if (set.contains(static_cast<char32_t>(c)) != member) return true;
    found = TextRange{from + start, end - start};
    return false;
  });
  return found;
}

} // namespace

TextRange findFirstOf(QStringView text, const CharacterSet& set, qsizetype from) {
  return findFirst(text, set, from, true);
}

TextRange findFirstNotOf(QStringView text, const CharacterSet& set, qsizetype from) {
  return findFirst(text, set, from, false);
}

} // namespace basis
