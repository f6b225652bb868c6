#include "Vcardine/VCardText.h"

#include "basis/text/CharacterSet.h"
#include "basis/text/Graphemes.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zentact::vcard::text {

// Both tests run on every character the reader passes over: ASCII, nearly all of
// them, is decided here (the only space separator in ASCII is the space itself), the
// rest by basis's sets.
bool isHeaderWhitespace(char32_t c) {
  if (c < 0x80) return c == U'\t' || c == U' ';
  return basis::CharacterSet::whitespace().contains(c);
}

bool isWhitespaceOrLineBreak(char32_t c) {
  if (c < 0x80) return c == U'\t' || c == U' ' || (c >= 0x0a && c <= 0x0d);
  return basis::CharacterSet::whitespaceAndNewlines().contains(c);
}

namespace {

inline char16_t foldToAsciiUpper(char16_t c) {
  if (c >= u'a' && c <= u'z') return char16_t(c - 32);
  if (c == 0x017F) return u'S'; // long s
  if (c == 0x212A) return u'K'; // Kelvin sign
  return c;
}

} // namespace

qsizetype indexOfIgnoringCase(QStringView text, QStringView needle, qsizetype from) {
  const qsizetype n = needle.size();
  if (n == 0 || from < 0) return -1;
  const char16_t first = needle[0].unicode();
  // Candidates for the first character without folding each one: an ASCII letter
  // matches in either case, and only S and K have a further character folding to them.
  const bool letter = first >= u'A' && first <= u'Z';
  const char16_t firstLower = letter ? char16_t(first | 0x20) : first;
  const char16_t other = first == u'S'   ? char16_t(0x017F)
                         : first == u'K' ? char16_t(0x212A)
                                         : first;
  const char16_t* p = text.utf16();
  const qsizetype last = text.size() - n;
  if (last < from) return -1;
  auto matchesAt = [&](qsizetype i) {
    qsizetype k = 0;
    while (k < n && foldToAsciiUpper(p[i + k]) == needle[k].unicode()) ++k;
    return k == n;
  };
  // Nothing but '-' folds to '-': when the needle holds one, only the places of '-' in
  // the text (found by Qt's vectorised search) can start a match.
  if (const qsizetype dash = needle.indexOf(u'-'); dash >= 0) {
    for (qsizetype i = from; i <= last;) {
      const qsizetype at = text.indexOf(u'-', i + dash);
      if (at < 0 || at - dash > last) return -1;
      if (matchesAt(at - dash)) return at - dash;
      i = at - dash + 1;
    }
    return -1;
  }
  for (qsizetype i = from; i <= last; ++i) {
    const char16_t c = p[i];
    if (c != first && c != firstLower && c != other) continue;
    qsizetype k = 1;
    while (k < n && foldToAsciiUpper(p[i + k]) == needle[k].unicode()) ++k;
    if (k == n) return i;
  }
  return -1;
}

namespace {

// The first position at or after pos whose unit is a control character below U+000E
// (CR, LF, tab and the rest), or end. Four units are tested at once (whether any of
// them is below 0x000E, by the borrow trick): in vCard text such units are only the
// line breaks, so a line is passed over a word at a time.
qsizetype firstControlUnit(const char16_t* p, qsizetype pos, qsizetype end) {
  constexpr quint64 kOnes = 0x000E000E000E000Eull, kHigh = 0x8000800080008000ull;
  for (; pos + 4 <= end; pos += 4) {
    quint64 word;
    std::memcpy(&word, p + pos, sizeof word);
    if ((word - kOnes) & ~word & kHigh) break;
  }
  while (pos < end && p[pos] >= 0x0E) ++pos;
  return pos;
}

} // namespace

bool containsPair(QStringView text, QStringView pair) {
  Q_ASSERT(pair.size() == 2);
  const QChar second = pair[1];
  if (pair[0] == u'\r') {
    // "\r\r" over a whole file: a search per CR would restart at every line.
    const char16_t* p = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = firstControlUnit(p, 0, size); i + 1 < size;
         i = firstControlUnit(p, i + 1, size))
      if (p[i] == u'\r' && p[i + 1] == second.unicode()) return true;
    return false;
  }
  for (qsizetype i = text.indexOf(pair[0]); i >= 0 && i + 1 < text.size();
       i = text.indexOf(pair[0], i + 1))
    if (text[i + 1] == second) return true;
  return false;
}

namespace {

// Names looked up without allocating: the standard property names, the extended ones
// cards commonly carry, and the parameter names.
const char* const kKnownUpperNames =
    "ADR AGENT ANNIVERSARY BDAY BEGIN BIRTHPLACE CALADRURI CALURI CATEGORIES CLASS CLIENTPIDMAP "
    "DEATHDATE "
    "DEATHPLACE EMAIL END EXPERTISE FBURL FN GENDER GEO HOBBY IMPP INTEREST KEY KIND LABEL LANG "
    "LOGO MAILER "
    "MEMBER N NAME NICKNAME NOTE ORG ORG-DIRECTORY PHOTO PRODID PROFILE RELATED REV ROLE "
    "SORT-STRING SOUND "
    "SOURCE TEL TITLE TZ UID URL VERSION XML X-ABADR X-ABLABEL X-ABDATE X-ABRELATEDNAMES "
    "X-ABSHOWAS X-ABUID "
    "X-SOCIALPROFILE X-ADDRESSBOOKSERVER-KIND X-ADDRESSBOOKSERVER-MEMBER X-AIM X-ICQ X-JABBER "
    "X-MSN X-SKYPE "
    "X-YAHOO X-GENDER X-ANNIVERSARY X-ASSISTANT X-MANAGER X-SPOUSE X-PHONETIC-FIRST-NAME "
    "X-PHONETIC-LAST-NAME "
    "TYPE ENCODING CHARSET VALUE LANGUAGE PREF PID ALTID CALSCALE SORT-AS MEDIATYPE INDEX LEVEL";

// Parameter values as cards write them, case kept.
const char* const kKnownTokens =
    "INTERNET internet HOME home WORK work CELL cell VOICE voice FAX fax PREF pref pref=1 MAIN "
    "main IPHONE "
    "iPhone OTHER other PAGER pager MSG msg TEXT text X400 PARCEL POSTAL DOM INTL JPEG jpeg PNG "
    "png GIF "
    "image/jpeg image/png b B BASE64 base64 QUOTED-PRINTABLE quoted-printable UTF-8 utf-8 date "
    "DATE uri URI "
    "date-time timestamp 1 2 3";

// Each key views the characters of its own value, which the list keeps alive.
struct NameMap {
  QStringList words;
  ShortTextIndex<QString> index;
  const QString* find(std::u16string_view key) const { return index.find(key); }
};

NameMap buildMap(const char* words) {
  NameMap map;
  map.words = QString::fromLatin1(words).split(u' ', Qt::SkipEmptyParts);
  std::vector<std::pair<std::u16string_view, QString>> entries;
  for (const QString& w : map.words)
    entries.emplace_back(
        std::u16string_view(reinterpret_cast<const char16_t*>(w.utf16()), size_t(w.size())), w);
  map.index = ShortTextIndex<QString>(entries);
  return map;
}

const NameMap& knownUpperNames() {
  static const NameMap map = buildMap(kKnownUpperNames);
  return map;
}

const NameMap& knownTokens() {
  static const NameMap map = buildMap(kKnownTokens);
  return map;
}

constexpr qsizetype kLongestKnown = 40;

} // namespace

QString upperCased(const QString& s) {
  for (const QChar c : s) {
    const char16_t u = c.unicode();
    if (u > 0x7f || (u >= u'a' && u <= u'z')) return s.toUpper();
  }
  return s;
}

bool mayHoldExtensionPrefix(QStringView text) {
  for (qsizetype dash = text.indexOf(u'-'); dash >= 0; dash = text.indexOf(u'-', dash + 1)) {
    // The characters that fold to X, N and V ignoring case include no other ASCII.
    const auto is = [&](qsizetype i, char16_t upper) {
      const char16_t c = i >= 0 ? text[i].unicode() : 0;
      return (c | 0x20) == (upper | 0x20) || c > 0x7f;
    };
    if (is(dash - 1, u'X') || (is(dash - 1, u'D') && is(dash - 2, u'N') && is(dash - 3, u'V')))
      return true;
  }
  return false;
}

qsizetype lineEnd(const QChar* data, qsizetype pos, qsizetype size) {
  const char16_t* p = reinterpret_cast<const char16_t*>(data);
  for (pos = firstControlUnit(p, pos, size); pos < size && p[pos] != u'\r' && p[pos] != u'\n';
       pos = firstControlUnit(p, pos + 1, size)) {}
  return pos;
}

QString upperCasedName(QStringView s) {
  if (s.isEmpty() || s.size() > kLongestKnown) return s.toString().toUpper();
  char16_t upper[kLongestKnown];
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    if (c > 0x7f) return s.toString().toUpper(); // full case mapping (ß, ligatures) is Qt's job
    upper[i] = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
  }
  const std::u16string_view key(upper, size_t(s.size()));
  const NameMap& names = knownUpperNames();
  if (const QString* known = names.find(key)) return *known;
  return QString(reinterpret_cast<const QChar*>(upper), s.size());
}

QString sharedToken(QStringView s) {
  if (s.isNull()) return QString();
  if (s.size() <= kLongestKnown) {
    const NameMap& tokens = knownTokens();
    if (const QString* known = tokens.find(
            std::u16string_view(reinterpret_cast<const char16_t*>(s.data()), size_t(s.size()))))
      return *known;
  }
  return s.toString();
}

bool isAlphabetic(char32_t c) {
  return basis::CharacterSet::alphabetic().contains(c);
}
bool isNumeric(char32_t c) {
  return basis::CharacterSet::numerics().contains(c);
}
bool isUWhiteSpace(char32_t c) {
  return basis::CharacterSet::unicodeWhitespace().contains(c);
}
bool isUppercase(char32_t c) {
  return basis::CharacterSet::uppercase().contains(c);
}

char32_t codePointAt(const QString& s, qsizetype pos) {
  if (pos < 0 || pos >= s.size()) return 0;
  QChar c = s[pos];
  if (c.isHighSurrogate() && pos + 1 < s.size() && s[pos + 1].isLowSurrogate())
    return QChar::surrogateToUcs4(c, s[pos + 1]);
  return c.unicode();
}

char32_t codePointBefore(const QString& s, qsizetype pos) {
  if (pos <= 0 || pos > s.size()) return 0;
  QChar c = s[pos - 1];
  if (c.isLowSurrogate() && pos >= 2 && s[pos - 2].isHighSurrogate())
    return QChar::surrogateToUcs4(s[pos - 2], c);
  return c.unicode();
}

namespace {

// An ASCII unit that is not a blank at both ends means nothing to trim.
QString trimmedUnlessAsciiEnds(const QString& s, bool (*isTrimmed)(char32_t),
                               const basis::CharacterSet& set) {
  if (s.isEmpty()) return s;
  const char16_t first = s.front().unicode(), last = s.back().unicode();
  if (first < 0x80 && last < 0x80 && !isTrimmed(first) && !isTrimmed(last)) return s;
  return basis::trimmed(s, set);
}

// ASCII without CR has one grapheme per unit; only CR LF joins two ASCII units.
bool isSimpleAscii(const QString& s) {
  for (QChar c : s) {
    const char16_t u = c.unicode();
    if (u > 0x7e || u == u'\r') return false;
  }
  return true;
}

} // namespace

QString trimWhitespaceAndLineBreaks(const QString& s) {
  return trimmedUnlessAsciiEnds(s, isWhitespaceOrLineBreak,
                                basis::CharacterSet::whitespaceAndNewlines());
}

QString trimHeaderWhitespace(const QString& s) {
  return trimmedUnlessAsciiEnds(s, isHeaderWhitespace, basis::CharacterSet::whitespace());
}

std::vector<qsizetype> graphemeBoundaries(const QString& s) {
  std::vector<qsizetype> out;
  out.reserve(size_t(s.size()) + 1);
  if (isSimpleAscii(s)) {
    for (qsizetype i = 0; i <= s.size(); ++i) out.push_back(i);
    return out;
  }
  for (const basis::TextRange& r : basis::graphemeRanges(s)) out.push_back(r.location);
  out.push_back(s.size());
  return out;
}

qsizetype nextGraphemeBoundary(const QString& s, qsizetype pos) {
  if (pos >= s.size()) return s.size();
  // An ASCII character other than CR followed by nothing that combines ends there.
  const char16_t u = s[pos].unicode();
  if (u < 0x7f && u != u'\r' && (pos + 1 >= s.size() || s[pos + 1].unicode() < 0x300))
    return pos + 1;
  const auto range = basis::graphemeRangeAt(s, pos);
  return range ? range->end() : s.size();
}

void sortByRankThenOrdinal(QList<QString>& names, int (*rank)(const QString&)) {
  std::stable_sort(names.begin(), names.end(), [rank](const QString& a, const QString& b) {
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb;
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
  });
}

qsizetype utf8Length(const QString& s, qsizetype from, qsizetype to) {
  qsizetype n = 0;
  for (qsizetype i = from; i < to; ++i) {
    ushort u = s[i].unicode();
    if (u < 0x80)
      n += 1;
    else if (u < 0x800)
      n += 2;
    else if (QChar::isHighSurrogate(u) && i + 1 < to && QChar::isLowSurrogate(s[i + 1].unicode())) {
      n += 4;
      ++i;
    } else
      n += 3;
  }
  return n;
}

} // namespace zentact::vcard::text
