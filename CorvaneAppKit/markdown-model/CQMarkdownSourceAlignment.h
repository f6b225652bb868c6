#pragma once
// Aligns the source text of one text node with the node's literal text (where backslash
// escapes are removed and character references decoded), so that a text node can be cut
// at source positions and each piece shown with its literal text. Decoding of character
// references lives here too: numeric ones and six common names directly, every other name
// through the document model, remembered in a process-wide cache.
//
// Pure functions apart from the cache, which is safe to use from any thread and only
// makes repeated names cheaper.

#include "basis/text/TextRange.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace zentact::markdown {

// Absolute UTF-16 source offset → UTF-16 offset in the literal text. Keys ascend.
class TextOffsetMap {
public:
  void set(qsizetype sourceOffset, qsizetype textOffset) {
    entries_.emplace_back(sourceOffset, textOffset);
  }
  std::optional<qsizetype> value(qsizetype sourceOffset) const;
  bool isEmpty() const { return entries_.empty(); }
  const std::vector<std::pair<qsizetype, qsizetype>>& entries() const { return entries_; }

private:
  std::vector<std::pair<qsizetype, qsizetype>> entries_;
};

// None when the two texts cannot be aligned.
std::optional<TextOffsetMap> textOffsetMap(const QString& source, const QString& text,
                                           qsizetype sourceLocation);
// The piece of the literal text for a source range; none for an empty or reversed piece or
// one whose ends fall where the map has no key (inside a reference or a Character).
std::optional<QString> textForSourceRange(const basis::TextRange& range, const QString& text,
                                          const TextOffsetMap& map);

struct CharacterReference {
  QString decoded;
  qsizetype after = 0;        // UTF-16 index after the ";"
  qsizetype sourceLength = 0; // UTF-16 length of the reference text
};
// The reference that starts at UTF-16 index i (a Character boundary) of the text.
std::optional<CharacterReference> characterReference(QStringView text, qsizetype i);
std::optional<QString> decodedCharacterReference(QStringView reference);
std::optional<QString> decodedNumericCharacterReference(QStringView digits, int radix);
std::optional<QString> decodedNamedCharacterReference(const QString& reference);

} // namespace zentact::markdown
