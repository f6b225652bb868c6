// The reading speed-ups against the plain forms they replace: each fast routine is
// compared, on random texts built from the characters that matter to it (ASCII letters
// in both cases, the separators of a header, and the non-ASCII characters that
// upper-case or fold to ASCII), with the straightforward code kept here.
#include "Vcardine/VCardText.h"
#include "Vcardine/cleaner/VCardCleaner.h"
#include "Vcardine/cleaner/VCardCleanerDetail.h"

#include "TestFixtures.h"
#include "TestPrinting.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <random>

using namespace zentact::vcard;

namespace {

const char16_t kAlphabet[] =
    u"aAeEgGkKnNoOsStTxXpP-_.;:=\\\" 12\u00DF\u017F\u212A\u0131\uFB00\u00E9";

QString randomText(std::mt19937& rng, int maxLength) {
  std::uniform_int_distribution<int> length(0, maxLength);
  std::uniform_int_distribution<size_t> pick(0, std::size(kAlphabet) - 2);
  QString s;
  for (int n = length(rng); n > 0; --n) s += QChar(kAlphabet[pick(rng)]);
  return s;
}

// The search as it was: every character folded before comparing.
qsizetype slowIndexOfIgnoringCase(QStringView text, QStringView needle, qsizetype from) {
  auto fold = [](char16_t c) -> char16_t {
    if (c >= u'a' && c <= u'z') return char16_t(c - 32);
    if (c == 0x017F) return u'S';
    if (c == 0x212A) return u'K';
    return c;
  };
  const qsizetype n = needle.size();
  if (n == 0 || from < 0) return -1;
  for (qsizetype i = from; i + n <= text.size(); ++i) {
    qsizetype k = 0;
    while (k < n && fold(text[i + k].unicode()) == needle[k].unicode()) ++k;
    if (k == n) return i;
  }
  return -1;
}

// The header split as it was, with QString copies and QString::toUpper.
std::optional<cleaner_detail::HeaderParts> slowPropertyHeaderParts(const QString& line) {
  const qsizetype colon = cleaner_detail::firstUnquotedColonIndex(line);
  if (colon < 0) return std::nullopt;
  const QString header = line.left(colon);
  cleaner_detail::HeaderParts parts;
  QString rest = header;
  qsizetype groupEnd = 0;
  if (!header.isEmpty() && header[0].unicode() < 0x80 && header[0].isLetter()) {
    qsizetype i = 1;
    while (i < header.size() && i < 10 && header[i].unicode() < 0x80 &&
           (header[i].isLetterOrNumber() || header[i] == u'-'))
      ++i;
    if (i < header.size() && header[i] == u'.') groupEnd = i + 1;
  }
  if (groupEnd > 0) {
    parts.group = header.left(groupEnd - 1);
    rest = header.mid(groupEnd);
  }
  if (qsizetype semi = rest.indexOf(u';'); semi >= 0) {
    rest.truncate(semi);
    if (rest.endsWith(u'\\')) rest.chop(1);
  }
  parts.name = rest.toUpper();
  return parts;
}

// A text of 1 to maxPieces pieces drawn from the list.
template <size_t N>
QString randomPieces(std::mt19937& rng, const QString (&pieces)[N], int maxPieces) {
  std::uniform_int_distribution<int> count(1, maxPieces);
  std::uniform_int_distribution<size_t> pick(0, N - 1);
  QString s;
  for (int n = count(rng); n > 0; --n) s += pieces[pick(rng)];
  return s;
}

// A card the cleaner has nothing to repair in, shaped like the cards servers send:
// groups with labels, folded note and photo, a timestamp and a link with colons.
const QString kCleanCard =
    u"BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Jane;;;\r\nFN:Jane Doe\r\nORG:Acme\\, Inc.;R&D\r\n"
    "item1.EMAIL;type=INTERNET;type=pref:jane@example.com\r\nitem1.X-ABLabel:_$!<Other>!$_\r\n"
    "TEL;type=CELL:+1 555 0100\r\nitem2.ADR;type=HOME:;;1 Main St;Springfield;;12345;USA\r\n"
    "NOTE:Met at the conference\\, 2019.\\nLikes tea\r\n  and long "
    "walks.\r\nURL:https://example.com/a?b=c\r\n"
    "REV:2023-10-01T12:00:00Z\r\nPHOTO;ENCODING=b;TYPE=JPEG:AAAA\r\n BBBB\r\n\tCCCC\r\nEND:VCARD\r\n"_qs;

} // namespace

TEST(VCardFastPaths, UpperCasedNameIsToUpper) {
  std::mt19937 rng(20261217);
  const QString fixed[] = {QString(),
                           u""_qs,
                           u"tel"_qs,
                           u"X-ABLabel"_qs,
                           u"x-addre\u00DFbookserver-member"_qs,
                           u"\u017Fort-\u017Ftring"_qs,
                           u"\uFB00n"_qs,
                           QString(41, u'a'),
                           u"TYPE"_qs};
  for (const QString& s : fixed) {
    const QString fast = text::upperCasedName(s);
    EXPECT_EQ(fast, s.toUpper()) << s.toStdString();
    EXPECT_EQ(fast.isNull(), s.toUpper().isNull()) << s.toStdString();
  }
  for (int i = 0; i < 20000; ++i) {
    const QString s = randomText(rng, 12);
    EXPECT_EQ(text::upperCasedName(s), s.toUpper()) << s.toStdString();
    EXPECT_EQ(text::sharedToken(s), s) << s.toStdString();
  }
  EXPECT_TRUE(text::sharedToken(QStringView()).isNull());
  EXPECT_FALSE(text::sharedToken(QStringView(u"")).isNull());
}

TEST(VCardFastPaths, IndexOfIgnoringCaseMatchesFoldingEveryCharacter) {
  std::mt19937 rng(7);
  const QString needles[] = {u"X-ADDRESSBOOKSERVER-"_qs, u"SK"_qs, u"KS"_qs, u"X-"_qs, u"VND-"_qs,
                             u"QUOTED-PRINTABLE"_qs,     u"-S"_qs, u";"_qs,  u"E"_qs};
  for (int i = 0; i < 20000; ++i) {
    const QString hay = randomText(rng, 30);
    const QString& needle = needles[size_t(i) % std::size(needles)];
    const qsizetype from = i % 3;
    EXPECT_EQ(text::indexOfIgnoringCase(hay, needle, from),
              slowIndexOfIgnoringCase(hay, needle, from))
        << hay.toStdString() << " / " << needle.toStdString();
  }
  // Planted needles in random case, so that hits are tested as much as misses.
  for (int i = 0; i < 5000; ++i) {
    QString hay = randomText(rng, 10) + u"x-AddressBookServer-"_qs + randomText(rng, 10);
    if (i % 2) hay.replace(u's', QChar(0x017F));
    EXPECT_EQ(text::indexOfIgnoringCase(hay, u"X-ADDRESSBOOKSERVER-"),
              slowIndexOfIgnoringCase(hay, u"X-ADDRESSBOOKSERVER-", 0))
        << hay.toStdString();
  }
}

TEST(VCardFastPaths, HeaderWhitespaceIsTabOrSpaceSeparator) {
  // ASCII is decided without asking ICU; every answer must be ICU's.
  for (char32_t c = 0; c < 0x3100; ++c)
    EXPECT_EQ(text::isHeaderWhitespace(c),
              c == U'\t' || u_charType(UChar32(c)) == U_SPACE_SEPARATOR)
        << unsigned(c);
}

TEST(VCardFastPaths, ContainsPairIsContains) {
  std::mt19937 rng(31);
  const QString pairs[] = {u"\r\r"_qs, u"&#"_qs, u"aa"_qs, u"\u00DF;"_qs};
  const QChar units[] = {u'\r', u'\n', u'&', u'#', u'a', u';', QChar(0x00DF)};
  for (int i = 0; i < 20000; ++i) {
    QString text;
    for (int n = int(rng() % 12); n > 0; --n) text += units[rng() % std::size(units)];
    const QString& pair = pairs[size_t(i) % std::size(pairs)];
    EXPECT_EQ(text::containsPair(text, pair), text.contains(pair)) << text.toStdString();
  }
}

TEST(VCardFastPaths, PropertyHeaderPartsMatchesTheCopyingForm) {
  std::mt19937 rng(42);
  const QString fixed[] = {u":x"_qs,   u"item1.EMAIL;TYPE=HOME:a"_qs, u"TEL\\;TYPE=HOME:1"_qs,
                           u"a.:x"_qs, u"abcdefghijk.N:x"_qs,         u"\"a:b\":c"_qs,
                           u"note"_qs, u"it\u00E9m.note:x"_qs};
  auto compare = [](const QString& line) {
    const auto fast = cleaner_detail::propertyHeaderParts(line);
    const auto slow = slowPropertyHeaderParts(line);
    ASSERT_EQ(fast.has_value(), slow.has_value()) << line.toStdString();
    if (!fast) return;
    EXPECT_EQ(fast->group, slow->group) << line.toStdString();
    EXPECT_EQ(fast->group.isNull(), slow->group.isNull()) << line.toStdString();
    EXPECT_EQ(fast->name, slow->name) << line.toStdString();
    EXPECT_EQ(fast->name.isNull(), slow->name.isNull()) << line.toStdString();
  };
  for (const QString& line : fixed) compare(line);
  for (int i = 0; i < 20000; ++i) compare(randomText(rng, 16));
}

TEST(VCardFastPaths, ExtensionPrefixPrefilterNeverHidesAnExtendedName) {
  // The de-duplication skips lines the prefilter rules out: every name it looks for
  // must begin with X- or VND-.
  for (const QString& name : VCardCleaner::singularPropertiesUpper())
    EXPECT_TRUE(name.startsWith(u"X-"_qs) || name.startsWith(u"VND-"_qs)) << name.toStdString();
  EXPECT_TRUE(VCardCleaner::const_memberUpper().startsWith(u"X-"_qs));
  std::mt19937 rng(99);
  const QString prefixes[] = {u"x-"_qs, u"VnD-"_qs, u"item1.x"_qs, u"\u00DF"_qs, u"n"_qs, u""_qs};
  for (int i = 0; i < 20000; ++i) {
    const QString line = prefixes[size_t(i) % std::size(prefixes)] + randomText(rng, 12);
    if (cleaner_detail::nameMayStartWithExtensionPrefix(line)) continue;
    const auto parts = cleaner_detail::propertyHeaderParts(line);
    if (!parts) continue;
    EXPECT_FALSE(parts->name.startsWith(u'X') || parts->name.startsWith(u'V'))
        << line.toStdString();
  }
}

TEST(VCardFastPaths, SeveralHeadersTestMatchesTheExpressionAlone) {
  // The colon prefilter must never hide a line on which the expression finds two headers.
  const QString pieces[] = {u"TEL"_qs,       u"N"_qs,      u"NOTE"_qs,   u"REV"_qs,  u"x-"_qs,
                            u"X-AB"_qs,      u"VND-"_qs,   u"item1."_qs, u";"_qs,    u":"_qs,
                            u"TYPE=HOME"_qs, u"\""_qs,     u"a"_qs,      u"2"_qs,    u"-"_qs,
                            u"\u017F"_qs,    u"\u212A"_qs, u"\\"_qs,     u" "_qs,    u"="_qs,
                            u"https://"_qs,  u"T12:00"_qs, u"\u00E9"_qs, u"URL"_qs,  u"uid"_qs,
                            u"te"_qs,        u"L"_qs,      u"S"_qs,      u"TEL:"_qs, u"x-ab2:"_qs,
                            u"n:"_qs,        u"ADR;"_qs};
  std::mt19937 rng(1217);
  int several = 0;
  for (int i = 0; i < 30000; ++i) {
    const QString line = randomPieces(rng, pieces, 12);
    const bool slow = VCardCleaner::countColonsIn(line) >= 2 &&
                      VCardCleaner::anyUpperHeaderRegex().countMatches(line, 2) > 1;
    ASSERT_EQ(cleaner_detail::holdsSeveralHeaders(line), slow) << line.toStdString();
    several += slow;
  }
  EXPECT_GT(several, 1000); // both answers are tested often
  for (const QString& line : {u"REV:2023-10-01T12:00:00Z"_qs, u"URL:https://example.com:8080/"_qs})
    EXPECT_FALSE(cleaner_detail::holdsSeveralHeaders(line)) << line.toStdString();
  EXPECT_TRUE(cleaner_detail::holdsSeveralHeaders(u"TEL:1X-ABLABEL:work"_qs));
}

TEST(VCardFastPaths, CleanerShortcutAgreesWithTheLineByLinePipeline) {
  // Clean texts skip the line-by-line pipeline: its answer, summaries and line counts
  // must be the same for the fixtures and for them damaged at random by the pieces
  // that steer the repairs.
  const QString damage[] = {u"\r\r\n"_qs,
                            u"\r\n"_qs,
                            u"\n"_qs,
                            u"\r"_qs,
                            u"\r\n "_qs,
                            u"\r\n\t"_qs,
                            u" "_qs,
                            u"="_qs,
                            u"=\r\n"_qs,
                            u";ENCODING=QUOTED-PRINTABLE"_qs,
                            u";quoted-printable"_qs,
                            u"=C3=A9"_qs,
                            u"&#10;"_qs,
                            u"&#13;&#10;"_qs,
                            u"&#233;"_qs,
                            u"\r\nX-ADDRESSBOOKSERVER-MEMBER:urn:uuid:1"_qs,
                            u"\r\nX-ADDRESSBOOKSERVER-MEMBER:urn:uuid:2&#10;urn:uuid:3"_qs,
                            u"\r\nx-addressbookserver-member:id1&#10; id2 "_qs,
                            u"\r\nX-ADDRESSBOOKSERVER-MEMBER:id1"_qs,
                            u"X-ABLABEL\r\n"_qs,
                            u"vnd-63-sensitive-content-config\r\n"_qs,
                            u"\r\nNOTE:a"_qs,
                            u"X-ABLABEL:x"_qs,
                            u"X-ABLabel"_qs,
                            u"\r\nX-CREATED:2020"_qs,
                            u"\r\nx-abshowas:COMPANY"_qs,
                            u"\r\nVND-63-SENSITIVE-CONTENT-CONFIG:1"_qs,
                            u"TEL;TYPE=CELL:1"_qs,
                            u"item1."_qs,
                            u":"_qs,
                            u";"_qs,
                            u"\""_qs,
                            u"\u017F"_qs,
                            u"\u212A"_qs,
                            u"\uFEFF"_qs,
                            u"\r\nhttp://example.com/x"_qs,
                            u"\r\nEND:VCARD\r\nBEGIN:VCARD"_qs,
                            u"X-FOO-"_qs,
                            u"vnd-abcdefg"_qs};
  // A text that opens with a fold joins its first lines.
  QStringList bases{kCleanCard, kCleanCard.repeated(3), u" "_qs + kCleanCard,
                    u"\t\r\n"_qs + kCleanCard};
  for (const QString& name : fixtureNames()) bases << fixtureText(name);
  ASSERT_GE(bases.size(), 8);

  std::mt19937 rng(20261217);
  int shortcuts = 0, inputs = 0;
  auto compare = [&](const QString& text) {
    VCardCleaner quick, full;
    quick.setDebugLoggingEnabled(true);
    full.setDebugLoggingEnabled(true);
    const QString quickText = quick.clean(text),
                  fullText = cleaner_detail::cleanRepairingEachLine(full, text);
    ASSERT_EQ(quickText, fullText) << text.toStdString();
    ASSERT_EQ(quick.lastCleaningSummaries(), full.lastCleaningSummaries()) << text.toStdString();
    ASSERT_EQ(quick.lastDidClean(), full.lastDidClean()) << text.toStdString();
    ASSERT_EQ(quick.debugTotalLines(), full.debugTotalLines()) << text.toStdString();
    ASSERT_EQ(quick.debugFastPathLines(), full.debugFastPathLines()) << text.toStdString();
    ASSERT_EQ(quick.debugSanitizedLines(), full.debugSanitizedLines()) << text.toStdString();
    ++inputs;
    if (cleaner_detail::logicalLineCountIfNothingToRepair(text)) ++shortcuts;
  };
  for (const QString& base : bases) {
    ASSERT_NO_FATAL_FAILURE(compare(base));
    for (int i = 0; i < 400; ++i) {
      QString text = base;
      std::uniform_int_distribution<int> edits(1, 3);
      for (int n = edits(rng); n > 0; --n) {
        std::uniform_int_distribution<qsizetype> at(0, text.size());
        const qsizetype pos = at(rng);
        if (rng() % 4 == 0)
          text.remove(pos, qsizetype(rng() % 6));
        else
          text.insert(pos, randomPieces(rng, damage, 3));
      }
      ASSERT_NO_FATAL_FAILURE(compare(text));
    }
  }
  // Both roads are taken often enough to be compared.
  EXPECT_GT(shortcuts, inputs / 10);
  EXPECT_LT(shortcuts, inputs * 9 / 10);
  EXPECT_TRUE(cleaner_detail::logicalLineCountIfNothingToRepair(kCleanCard).has_value());
}
