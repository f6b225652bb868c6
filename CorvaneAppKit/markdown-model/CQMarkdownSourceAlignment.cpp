#include "CorvaneAppKit/markdown-model/CQMarkdownSourceAlignment.h"

#include "CorvaneAppKit/markdown-model/CQMarkdownParser.h"
#include "CorvaneAppKit/markdown-model/MarkdownDocument.h"
#include "CorvaneAppKit/markdown-model/MarkdownText.h"

#include <QHash>

#include <algorithm>
#include <mutex>

namespace zentact::markdown {

namespace {

// Whether `text` holds the code units of `piece` at `offset`, compared unit by unit.
bool hasUTF16Units(QStringView piece, qsizetype offset, QStringView text) {
  if (offset < 0 || offset + piece.size() > text.size()) return false;
  return text.mid(offset, piece.size()) == piece;
}

bool isSpaceOrTabCharacter(QStringView character) {
  return character.size() == 1 && isSpaceOrTab(character[0]);
}

} // namespace

std::optional<qsizetype> TextOffsetMap::value(qsizetype sourceOffset) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), sourceOffset,
                             [](const auto& entry, qsizetype key) { return entry.first < key; });
  if (it == entries_.end() || it->first != sourceOffset) return std::nullopt;
  return it->second;
}

std::optional<TextOffsetMap> textOffsetMap(const QString& source, const QString& text,
                                           qsizetype sourceLocation) {
  TextOffsetMap map;
  qsizetype u = sourceLocation;
  qsizetype c = 0;
  map.set(u, 0);
  const Characters characters(source);
  const qsizetype size = source.size();
  for (qsizetype i = 0; i < size;) {
    const qsizetype next = characters.next(i);
    const QStringView character = characters.at(i);
    if (c == text.size()) {
      // Only trailing blanks may be left over (the blanks before a hard line break).
      for (qsizetype j = i; j < size; j = characters.next(j)) {
        const QStringView blank = characters.at(j);
        if (!isSpaceOrTabCharacter(blank)) return std::nullopt;
        u += blank.size();
        map.set(u, c);
      }
      break;
    }
    if (character == u"\\" && next < size) {
      const QStringView escaped = characters.at(next);
      if (hasUTF16Units(escaped, c, text)) {
        u += 1;
        map.set(u, c);
        u += escaped.size();
        c += escaped.size();
        map.set(u, c);
        i = characters.next(next);
        continue;
      }
    }
    if (character == u"&") {
      if (const auto reference = characterReference(source, i);
          reference && hasUTF16Units(reference->decoded, c, text)) {
        u += reference->sourceLength;
        c += reference->decoded.size();
        map.set(u, c);
        i = reference->after;
        continue;
      }
    }
    if (!hasUTF16Units(character, c, text)) return std::nullopt;
    u += character.size();
    c += character.size();
    map.set(u, c);
    i = next;
  }
  if (c != text.size()) return std::nullopt;
  return map;
}

std::optional<QString> textForSourceRange(const basis::TextRange& range, const QString& text,
                                          const TextOffsetMap& map) {
  if (map.isEmpty()) return std::nullopt;
  const auto s = map.value(range.location);
  const auto e = map.value(range.end());
  if (!s || !e || *e - *s <= 0) return std::nullopt;
  if (*s < 0 || *e > text.size()) return std::nullopt;
  return text.mid(*s, *e - *s);
}

std::optional<CharacterReference> characterReference(QStringView text, qsizetype i) {
  if (i >= text.size() || text[i] != u'&') return std::nullopt;
  // References are short; Characters of a bounded window are enough.
  const Characters characters(text.mid(i, std::min<qsizetype>(text.size() - i, 64 * 8)));
  if (characters.next(0) != 1) return std::nullopt; // "&" joined with a combining mark
  qsizetype position = 0;
  for (int steps = 0; steps <= 63 && position < characters.size(); ++steps) {
    if (characters.is(position, u';')) {
      const qsizetype after = position + 1;
      const QStringView candidate = text.mid(i, after);
      const auto decoded = decodedCharacterReference(candidate);
      if (!decoded || decoded->isEmpty() || *decoded == candidate) return std::nullopt;
      return CharacterReference{*decoded, i + after, after};
    }
    position = characters.next(position);
  }
  return std::nullopt;
}

std::optional<QString> decodedCharacterReference(QStringView reference) {
  const Characters characters(reference);
  if (reference.isEmpty() || !characters.is(0, u'&') ||
      characters.previous(reference.size()) != reference.size() - 1 || reference.back() != u';')
    return std::nullopt;
  const QStringView body =
      reference.size() >= 3 ? reference.mid(1, reference.size() - 2) : QStringView();
  if (body.startsWith(u"#x") || body.startsWith(u"#X"))
    return decodedNumericCharacterReference(body.mid(2), 16);
  if (body.startsWith(u'#')) return decodedNumericCharacterReference(body.mid(1), 10);
  static const std::pair<const char16_t*, char16_t> kBuiltIn[] = {
      {u"amp", u'&'},  {u"lt", u'<'},    {u"gt", u'>'},
      {u"quot", u'"'}, {u"apos", u'\''}, {u"nbsp", u'\u00A0'}};
  for (const auto& [name, value] : kBuiltIn)
    if (body == QStringView(name)) return QString(QChar(value));
  return decodedNamedCharacterReference(reference.toString());
}

std::optional<QString> decodedNumericCharacterReference(QStringView digits, int radix) {
  if (digits.isEmpty()) return std::nullopt;
  if (radix == 10) {
    if (digits.size() > 7) return std::nullopt;
    for (QChar d : digits)
      if (d < u'0' || d > u'9') return std::nullopt;
  } else if (radix == 16) {
    if (digits.size() > 6) return std::nullopt;
    for (QChar d : digits)
      if (!((d >= u'0' && d <= u'9') || (d >= u'a' && d <= u'f') || (d >= u'A' && d <= u'F')))
        return std::nullopt;
  } else {
    return std::nullopt;
  }
  bool ok = false;
  const uint value = digits.toUInt(&ok, radix);
  if (!ok) return std::nullopt;
  if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
    return QString(QChar(0xFFFD));
  const char32_t scalar = value;
  return QString::fromUcs4(&scalar, 1);
}

namespace {
struct ReferenceCache {
  std::mutex mutex;
  QHash<QString, QString> entries;
};
ReferenceCache& referenceCache() {
  static ReferenceCache cache;
  return cache;
}
} // namespace

std::optional<QString> decodedNamedCharacterReference(const QString& reference) {
  ReferenceCache& cache = referenceCache();
  {
    std::lock_guard lock(cache.mutex);
    auto it = cache.entries.constFind(reference);
    if (it != cache.entries.constEnd()) return *it;
  }
  if (!CQMarkdownParser::fitsNestingLimit(reference)) return std::nullopt;
  const Document document(reference.toUtf8());
  if (!document.isValid()) return std::nullopt;
  QString result;
  for (Node block = document.root().firstChild(); block; block = block.nextSibling()) {
    if (block.kind() != NodeKind::paragraph) continue;
    for (Node inline_ = block.firstChild(); inline_; inline_ = inline_.nextSibling()) {
      if (inline_.kind() != NodeKind::text) return std::nullopt;
      result += inline_.literal();
    }
  }
  if (result.isEmpty() || result == reference) return std::nullopt;
  std::lock_guard lock(cache.mutex);
  cache.entries.insert(reference, result);
  return result;
}

} // namespace zentact::markdown
