#include "ParsellaTestSupport.h"

#include "Parsella/Pipeline/StringReplacementTracker.h"

namespace zentact {
namespace {

QString u8(const char* text) {
  return QString::fromUtf8(text);
}

TEST(SanitizeTest, LinesAreCleanedAsTheTableSays) {
  const auto parser = testing::makeParser();
  const struct {
    const char* in;
    const char* out;
  } rows[] = {
      {"", ""},
      {"Ann\t\t Lee \u2013 Sales", "Ann Lee - Sales"},
      {"Ann\n-----\nLee", "Ann\n\nLee"},
      {"*****", ""},
      {"=== ", ""},
      {"\u2022\u2022\u2022", ""},
      {"--", ""},
      {"\u2022 Ann Lee", "Ann Lee"},
      {"**Ann Lee**", "Ann Lee"},
      {"> **Ann Lee**", "Ann Lee**"},
      {"| Sales |", "Sales |"},
      {"+49 30 1234", "+49 30 1234"},
      {"@handle", "@handle"},
      {"(030) 1234", "(030) 1234"},
      {"**Head of _Sales_**", "Head of Sales"},
      {"Best regards, Ann Lee", "Ann Lee"},
      {"KIND REGARDS, Ann", "Ann"},
      {"Best regards,", "Best regards,"},
      {"Best regards Ann", "Best regards Ann"},
      {"Z powa\u017caniem, Jan", "Jan"},
      {"Ann\r\nLee", "Ann\n\nLee"},
      {"my_var_name", "myvarname"},
  };
  for (const auto& row : rows) EXPECT_EQ(parser->sanitize(u8(row.in)), u8(row.out)) << row.in;
  // The long path gives the short path's result.
  const QString shortText = u8("Ann\t\t Lee \u2013 Sales");
  EXPECT_EQ(parser->sanitize(shortText + QString(120, u' ')), parser->sanitize(shortText));
  const QString longText = u8("\u2022 Ann   Lee\n---\n") + QString(110, u'x');
  EXPECT_EQ(parser->sanitize(longText), u8("Ann Lee\n\n") + QString(110, u'x'));
}

TEST(ValueSanitiserTest, PhonesEmailsUrlsAndKeys) {
  const auto parser = testing::makeParser();
  EXPECT_EQ(parser->sanitizePhoneNumber(u8("+1 (555) 010-0199")), u8("+15550100199"));
  EXPECT_EQ(parser->sanitizePhoneNumber(u8(" +49 30 12 x 45")), u8("+49301245"));
  EXPECT_EQ(parser->sanitizePhoneNumber(u8("call me")), QString());
  EXPECT_EQ(parser->sanitizePhoneNumber(u8("+ext")), u8("+"));
  EXPECT_EQ(parser->sanitizePhoneNumber(u8("\u0661\u0662\u0663")), u8("\u0661\u0662\u0663"));

  const struct {
    const char* in;
    const char* out;
  } emails[] = {
      {"mailto:Ann.Lee@Example.COM", "ann.lee@example.com"},
      {"MAILTO:ann@example.com", "mailto:ann@example.com"},
      {"ann@example.com.", "ann@example.com"},
      {"ann@example.com.)", "ann@example.com."},
      {"<ann@example.com>", "ann@example.com>"},
      {"-", ""},
  };
  for (const auto& row : emails)
    EXPECT_EQ(parser->sanitizeEmailAddress(u8(row.in)), u8(row.out)) << row.in;

  const auto url = [](const char* t) { return *basis::Url::fromString(QString::fromUtf8(t)); };
  EXPECT_EQ(Parsella::normalizeURLForComparison(url("HTTPS://Example.com/")), u8("example.com"));
  EXPECT_EQ(Parsella::normalizeURLForComparison(url("http://example.com")), u8("example.com"));
  EXPECT_EQ(Parsella::normalizeURLForComparison(url("https://example.com//")), u8("example.com/"));

  const QString home = u8("home");
  EXPECT_EQ(parser->nextKey(home, {home}), u8("home-2"));
  EXPECT_EQ(parser->nextKey(home, {home, u8("home-2")}), u8("home-3"));
  EXPECT_EQ(parser->nextKey(home, {u8("home-2")}), std::nullopt);
  EXPECT_EQ(parser->nextKey(home, {}), std::nullopt);
  QStringList taken = {home};
  for (int n = 2; n <= 99; ++n) taken.append(home + u'-' + QString::number(n));
  EXPECT_EQ(parser->nextKey(home, taken), u8("home-100"));
  parser->setDebugLogging(true);
  const QStringList lines = testing::capturedLines([&] { parser->nextKey(home, {home}); });
  EXPECT_EQ(lines.last(), u8("nextKey(for:in:) Found available key: 'home-2'"));
}

TEST(ValueSanitiserTest, KeyValuePairsTakeTheirGroups) {
  const auto parser = testing::makeParser();
  const QString quoted = u8("Phone: \"+1 555\"");
  const auto match = parser->keyValuePairRegexp()->firstMatch(quoted);
  ASSERT_TRUE(match);
  std::optional<QString> key, value;
  parser->parseKeyValuePair(quoted, *match, key, value);
  EXPECT_EQ(key, u8("Phone"));
  EXPECT_EQ(value, u8("+1 555"));
  const QString plain = u8("Web: example.com | x");
  key.reset();
  value.reset();
  parser->parseKeyValuePair(plain, *parser->keyValuePairRegexp()->firstMatch(plain), key, value);
  EXPECT_EQ(value, u8("example.com")) << "the third group when the second took no part";
  std::optional<QString> kept = u8("kept");
  parser->parseKeyValuePair(plain, basis::RegexMatch({basis::TextRange{0, 3}}), kept, value);
  EXPECT_EQ(kept, u8("kept"));
}

TEST(StringReplacementTrackerTest, MergesDeletionsAndAppliesBackToFront) {
  StringReplacementTracker tracker;
  tracker.addReplacement({4, 5}, QString(), false);
  tracker.addReplacement({2, 3}, QString(), false);
  ASSERT_EQ(tracker.replacements().size(), 1u);
  EXPECT_EQ(tracker.replacements()[0].range, (basis::TextRange{2, 7}));
  EXPECT_EQ(tracker.apply(u8("abcdefghijk"), false), u8("abjk"));

  StringReplacementTracker touching;
  touching.addReplacement({2, 3}, QString(), false);
  touching.addReplacement({5, 3}, QString(), false);
  EXPECT_EQ(touching.replacements().size(), 2u);
  EXPECT_EQ(touching.apply(u8("abcdefghij"), false), u8("abij"));

  StringReplacementTracker bridging;
  bridging.addReplacement({1, 2}, QString(), false);
  bridging.addReplacement({6, 2}, QString(), false);
  bridging.addReplacement({0, 0}, QString(), false);
  bridging.addReplacement({2, 5}, QString(), false);
  ASSERT_EQ(bridging.replacements().size(), 2u);
  EXPECT_EQ(bridging.replacements().back().range, (basis::TextRange{1, 7}))
      << "all three merged, last";

  StringReplacementTracker mixed;
  mixed.addReplacement({0, 3}, u8("X"), false);
  mixed.addReplacement({6, 2}, QString(), false);
  EXPECT_EQ(mixed.apply(u8("0123456789"), false), u8("X34589"));
  EXPECT_EQ(StringReplacementTracker().apply(u8("same"), true), u8("same"));

  StringReplacementTracker logged;
  const QStringList lines = testing::capturedLines([&] {
    logged.addReplacement({0, 1}, QString(), true);
    logged.apply(u8("ab"), true);
  });
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], u8("StringReplacementTracker: Added replacement at range, total queued: 1"));
  EXPECT_EQ(lines[1],
            u8("StringReplacementTracker: Applying 1 replacements to string of length 2"));
  EXPECT_TRUE(lines[2].endsWith(u8("ms, result length: 1"))) << lines[2].toStdString();
}

TEST(WordSplittingTest, WordsTokensAndContactData) {
  const auto parser = testing::makeParser();
  EXPECT_EQ(Parsella::splitIntoWords(u8("Ann  Lee\n")), (QStringList{"Ann", "Lee"}));
  EXPECT_TRUE(Parsella::splitIntoWords(u8(" \n ")).isEmpty());
  EXPECT_EQ(Parsella::splitIntoWordsAtCommas(u8("Lee, Ann; CEO")),
            (QStringList{"Lee", "Ann", "CEO"}));
  EXPECT_EQ(Parsella::splitIntoWords(u8("Lee, Ann; CEO")), (QStringList{"Lee,", "Ann;", "CEO"}));
  EXPECT_EQ(Parsella::splitIntoWords(u8("a\u00a0b-c/d")), (QStringList{"a", "b-c/d"}));
  EXPECT_FALSE(Parsella::containsNonPunctuation(u8("...")));
  EXPECT_FALSE(Parsella::containsNonPunctuation(QString()));
  EXPECT_TRUE(Parsella::containsNonPunctuation(u8("-a")));
  for (const char* yes : {"example.com", "example.com/path", "a@b", "example.", "www.x"})
    EXPECT_TRUE(parser->looksLikeInlineContactData(u8(yes))) << yes;
  for (const char* no : {"two words", "example.c0m", ".example", "Ann"})
    EXPECT_FALSE(parser->looksLikeInlineContactData(u8(no))) << no;
  EXPECT_TRUE(parser->containsContactLabelToken({u8("Tel.")}));
  EXPECT_TRUE(parser->containsContactLabelToken({u8("E-Mail")}));
  EXPECT_FALSE(parser->containsContactLabelToken({u8("Mobil"), u8("Ann")}));
}

} // namespace
} // namespace zentact
