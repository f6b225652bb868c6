#include "Fundex/String/StringEmoji.h"

#include "Fundex/String/Characters.h"

#include "basis/text/CharacterSet.h"
#include "basis/text/Collator.h"

#include <unicode/uchar.h>

namespace zentact::strings {
namespace {

bool has(char32_t scalar, UProperty property) {
  return u_hasBinaryProperty(static_cast<UChar32>(scalar), property);
}

bool isKeycapBaseCharacter(char32_t scalar) {
  return scalar == U'#' || scalar == U'*' || (scalar >= U'0' && scalar <= U'9');
}

} // namespace

bool isEmojiClusterForQuarnel(QStringView character) {
  const QList<uint> scalars = character.toUcs4();
  bool anyEmoji = false;
  for (const char32_t scalar : scalars) {
    if (has(scalar, UCHAR_EMOJI_PRESENTATION)) return true;
    anyEmoji = anyEmoji || has(scalar, UCHAR_EMOJI);
  }
  if (!anyEmoji) return false;
  for (const char32_t scalar : scalars) {
    if (has(scalar, UCHAR_VARIATION_SELECTOR) || has(scalar, UCHAR_JOIN_CONTROL) ||
        scalar == 0x20E3 || has(scalar, UCHAR_EMOJI_MODIFIER) ||
        has(scalar, UCHAR_EMOJI_MODIFIER_BASE)) {
      return true;
    }
  }
  for (const char32_t scalar : scalars) {
    if (has(scalar, UCHAR_EMOJI) && !isKeycapBaseCharacter(scalar)) return true;
  }
  return false;
}

bool containsEmoji(QStringView text) {
  for (const QStringView character : detail::characterViews(text)) {
    if (isEmojiClusterForQuarnel(character)) return true;
  }
  return false;
}

QString strippingEmoji(QStringView text) {
  if (!containsEmoji(text)) return text.toString();
  QString kept;
  for (const QStringView character : detail::characterViews(text)) {
    if (!isEmojiClusterForQuarnel(character)) kept += character;
  }
  return basis::trimmed(kept, basis::CharacterSet::whitespace());
}

bool lastCharacterIsEmoji(QStringView text) {
  const auto characters = detail::characterViews(text);
  return !characters.empty() && isEmojiClusterForQuarnel(characters.back());
}

bool containsEmojiCodePoint(QStringView text) {
  static constexpr struct {
    char32_t from;
    char32_t to;
  } kRanges[] = {
      {0x1F300, 0x1F64F}, {0x1F1E6, 0x1F1FF}, {0x2700, 0x27BF},   {0xE0020, 0xE007F},
      {0x1F680, 0x1F6FF}, {0x1F018, 0x1F270}, {0x238C, 0x2454},   {0x20D0, 0x20FF},
      {0x2600, 0x26FF},   {0xFE00, 0xFE0F},   {0x1F900, 0x1F9FF},
  };
  for (const char32_t scalar : text.toUcs4()) {
    for (const auto& range : kRanges) {
      if (scalar >= range.from && scalar <= range.to) return true;
    }
  }
  return false;
}

QString sortKeyByIgnoringEmojiPrefix(QStringView text) {
  const auto characters = detail::characterViews(text);
  if (characters.empty() || !isEmojiClusterForQuarnel(characters.front())) return text.toString();
  for (const QStringView character : characters) {
    if (!isEmojiClusterForQuarnel(character)) {
      const qsizetype start = character.data() - text.data();
      return basis::trimmed(text.mid(start), basis::CharacterSet::whitespaceAndNewlines());
    }
  }
  return QString();
}

int localizedCaseAndDiacriticInsensitiveCompareIgnoringEmojiPrefix(QStringView text,
                                                                   QStringView other,
                                                                   const basis::Locale& locale) {
  const int order =
      basis::Collator::caseAndDiacriticInsensitive(locale.identifier())
          .compare(sortKeyByIgnoringEmojiPrefix(text), sortKeyByIgnoringEmojiPrefix(other));
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

} // namespace zentact::strings
