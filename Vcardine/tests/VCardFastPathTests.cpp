// The reading speed-ups against the plain forms they replace: each fast routine is
// compared, on random texts built from the characters that matter to it (ASCII letters
// in both cases, the separators of a header, and the non-ASCII characters that
// upper-case or fold to ASCII), with the straightforward code kept here.
#include "Vcardine/VCardText.h"
#include "Vcardine/cleaner/VCardCleaner.h"

#include "TestPrinting.h"

#include <gtest/gtest.h>

#include <random>

using namespace zentact::vcard;

namespace {

const char16_t kAlphabet[] = u"aAeEgGkKnNoOsStTxXpP-_.;:=\\\" 12\u00DF\u017F\u212A\u0131\uFB00\u00E9";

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
std::optional<VCardCleaner::HeaderParts> slowPropertyHeaderParts(const QString& line) {
  const qsizetype colon = VCardCleaner::firstUnquotedColonIndex(line);
  if (colon < 0) return std::nullopt;
  const QString header = line.left(colon);
  VCardCleaner::HeaderParts parts;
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

} // namespace

TEST(VCardFastPaths, UpperCasedNameIsToUpper) {
  std::mt19937 rng(20261217);
  const QString fixed[] = {QString(), u""_qs, u"tel"_qs, u"X-ABLabel"_qs, u"x-addre\u00DFbookserver-member"_qs,
                           u"\u017Fort-\u017Ftring"_qs, u"\uFB00n"_qs, QString(41, u'a'), u"TYPE"_qs};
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
                             u"QUOTED-PRINTABLE"_qs,   u"-S"_qs, u";"_qs,  u"E"_qs};
  for (int i = 0; i < 20000; ++i) {
    const QString hay = randomText(rng, 30);
    const QString& needle = needles[size_t(i) % std::size(needles)];
    const qsizetype from = i % 3;
    EXPECT_EQ(text::indexOfIgnoringCase(hay, needle, from), slowIndexOfIgnoringCase(hay, needle, from))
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

TEST(VCardFastPaths, PropertyHeaderPartsMatchesTheCopyingForm) {
  std::mt19937 rng(42);
  const QString fixed[] = {u":x"_qs, u"item1.EMAIL;TYPE=HOME:a"_qs, u"TEL\\;TYPE=HOME:1"_qs, u"a.:x"_qs,
                           u"abcdefghijk.N:x"_qs, u"\"a:b\":c"_qs, u"note"_qs, u"it\u00E9m.note:x"_qs};
  auto compare = [](const QString& line) {
    const auto fast = VCardCleaner::propertyHeaderParts(line);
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
    if (VCardCleaner::nameMayStartWithExtensionPrefix(line)) continue;
    const auto parts = VCardCleaner::propertyHeaderParts(line);
    if (!parts) continue;
    EXPECT_FALSE(parts->name.startsWith(u'X') || parts->name.startsWith(u'V')) << line.toStdString();
  }
}
