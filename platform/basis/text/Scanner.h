#pragma once
// A cursor that reads tokens and numbers from a text, left to right.
//
// Owned by one caller at a time (not for concurrent use); it holds a copy of the text
// (QString's implicit sharing makes that free). Every scan first passes over the
// characters to be skipped (white space and newlines unless changed), then reads. A scan
// that reads nothing fails, returns none/false and leaves the location where it was
// (the skipped characters included). Locations are UTF-16 indices.

#include "basis/text/CharacterSet.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace basis {

class Scanner {
public:
  explicit Scanner(QString text);

  const QString& string() const { return text_; }
  qsizetype location() const { return location_; }
  // Moves the cursor; the location is clamped to [0, size].
  void setLocation(qsizetype location);
  // True when only characters to be skipped remain.
  bool isAtEnd() const;

  // The characters passed over before each scan; an empty set skips nothing.
  const CharacterSet& charactersToBeSkipped() const { return skipped_; }
  void setCharactersToBeSkipped(CharacterSet set) { skipped_ = std::move(set); }
  // Whether scanString and scanUpToString compare letters exactly (default false: case-insensitively).
  bool caseSensitive() const { return caseSensitive_; }
  void setCaseSensitive(bool caseSensitive) { caseSensitive_ = caseSensitive; }

  // Reads `expected` at the cursor.
  bool scanString(QStringView expected);
  // Reads up to (not including) `stop`, or to the end when it does not occur.
  std::optional<QString> scanUpToString(QStringView stop);
  // Reads the longest run of characters in the set.
  std::optional<QString> scanCharacters(const CharacterSet& set);
  // Reads up to the first character in the set, or to the end.
  std::optional<QString> scanUpToCharacters(const CharacterSet& set);

  // Integers: an optional sign and ASCII digits. A value out of range saturates at the
  // type's limit (and the digits are still consumed).
  std::optional<int> scanInt();
  std::optional<int64_t> scanInt64();
  // Decimal digits (an optional "+"); saturates at UINT64_MAX.
  std::optional<uint64_t> scanUnsignedInt64();
  // Hexadecimal digits with an optional "0x"/"0X" prefix; saturates at UINT64_MAX.
  std::optional<uint64_t> scanHexInt64();

private:
  void skip();
  // Ends a scan that read [location, end): none (and the cursor back at `restore`) when empty.
  std::optional<QString> take(qsizetype restore, qsizetype end);
  // Reads ASCII digits from i into value; true when the value passed `limit` (held there).
  bool accumulateDecimal(qsizetype& i, uint64_t limit, uint64_t& value) const;
  std::optional<int64_t> scanSigned(int64_t minimum, int64_t maximum);

  QString text_;
  qsizetype location_ = 0;
  CharacterSet skipped_;
  bool caseSensitive_ = false;
};

} // namespace basis
