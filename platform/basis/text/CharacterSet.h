#pragma once
// Sets of Unicode scalars, defined by Unicode properties or built from characters.
//
// An immutable value: copies share one frozen ICU set, so any number of threads may test
// membership at once. The standard sets are built once per process.

#include "basis/text/TextRange.h"

#include <QString>
#include <QStringView>

#include <memory>

namespace basis {

class CharacterSet {
public:
  // The empty set.
  CharacterSet();

  // General category Zs and U+0009 (tab).
  static const CharacterSet& whitespace();
  // whitespace() plus U+000A-U+000D, U+0085 and the categories Zl and Zp.
  static const CharacterSet& whitespaceAndNewlines();
  // U+000A-U+000D, U+0085, U+2028 and U+2029.
  static const CharacterSet& newlines();
  // Categories Cc and Cf.
  static const CharacterSet& controlCharacters();
  // Categories L and M.
  static const CharacterSet& letters();
  // Category Nd (digits of every script).
  static const CharacterSet& decimalDigits();
  // Categories L, M and N.
  static const CharacterSet& alphanumerics();
  // Category P.
  static const CharacterSet& punctuation();
  // The Unicode properties Alphabetic, Uppercase and White_Space, and every scalar with
  // a numeric type (digits, other numbers, fractions, numeric ideographs).
  static const CharacterSet& alphabetic();
  static const CharacterSet& uppercase();
  static const CharacterSet& numerics();
  static const CharacterSet& unicodeWhitespace();

  // The scalars of the text (a surrogate pair is one scalar).
  static CharacterSet fromCharacters(QStringView characters);
  // The scalars first..last inclusive; empty when first > last or outside 0..U+10FFFF.
  static CharacterSet fromRange(char32_t first, char32_t last);

  CharacterSet inverted() const;
  CharacterSet united(const CharacterSet& other) const;

  bool contains(char32_t scalar) const;
  // Whether the scalar starting at the UTF-16 index is in the set (false out of range).
  bool containsScalarAt(QStringView text, qsizetype utf16Index) const;
  bool isEmpty() const;

  class Impl;

private:
  explicit CharacterSet(std::shared_ptr<const Impl> impl);
  std::shared_ptr<const Impl> impl_;
};

// The text without leading and trailing scalars of the set.
QString trimmed(QStringView text, const CharacterSet& set);
// The UTF-16 range of the first scalar of the set at or after `from`; not found otherwise.
TextRange findFirstOf(QStringView text, const CharacterSet& set, qsizetype from = 0);
// The same for the first scalar outside the set (without building the inverted set).
TextRange findFirstNotOf(QStringView text, const CharacterSet& set, qsizetype from = 0);

} // namespace basis
