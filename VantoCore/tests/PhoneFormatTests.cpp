#include "VantoCore/Phone/QPPhoneFormat.h"

#include "../tools/PhoneRulesWriter.h"

#include <gtest/gtest.h>

using namespace zentact;
namespace pr = zentact::phonerules;

namespace {

// A small hand-made rules file: a North-American-style code with a trunk prefix "1"
// and access prefix "011", and a European-style code with trunk "0" and access "00".
QByteArray fixture() {
  pr::CallingCode nanp{u"1"_qs, {u"us"_qs, u"ca"_qs}, {u"1"_qs}, {u"011"_qs}, {}};
  nanp.ruleSets.push_back({1, {{2, 9, 7, 0, u"###-####"_qs}}});
  nanp.ruleSets.push_back({3,
                           {{200, 999, 10, 0, u"(###) ###-####"_qs},
                            {200, 999, 10, 1, u"n ###-###-####"_qs},
                            {200, 999, 10, 2, u"c ###-###-####"_qs}}});
  pr::CallingCode de{u"49"_qs, {u"de"_qs}, {u"0"_qs}, {u"00"_qs}, {}};
  de.ruleSets.push_back({2,
                         {{30, 30, 10, 1, u"n## [[skipped]]########"_qs},
                          {30, 30, 10, 2, u"c ## ########"_qs},
                          {30, 30, 10, 0, u"## ########"_qs}}});
  pr::CallingCode noRules{u"999"_qs, {u"zz"_qs}, {}, {}, {}};
  return pr::writeRules({nanp, de, noRules});
}

} // namespace

TEST(PhoneFormat, ReadsTheRulesFile) {
  QPPhoneFormat us(fixture(), u"US"_qs);
  EXPECT_EQ(us.defaultCallingCode(), u"1");
  EXPECT_EQ(us.callingCodeForCountryCode(u"CA"_qs), u"1");
  EXPECT_EQ(us.countriesForCallingCode(u"+1"_qs), (QSet<QString>{u"us"_qs, u"ca"_qs}));
  const CallingCodeInfo* de = us.callingCodeInfo(u"49"_qs);
  ASSERT_TRUE(de);
  EXPECT_EQ(de->trunkPrefixes, QStringList{u"0"_qs});
  EXPECT_EQ(de->intlPrefixes, QStringList{u"00"_qs});
  EXPECT_EQ(de->ruleSets.at(0).rules.at(0).format, u"n## ########"); // "[[...]]" removed
  EXPECT_EQ(us.callingCodeInfo(u"7"_qs), nullptr);

  // a damaged file gives no rules, not a crash
  QByteArray damaged = fixture();
  damaged.truncate(40);
  QPPhoneFormat broken(damaged, u"us"_qs);
  EXPECT_EQ(broken.format(u"555-1234"_qs), u"555-1234");
  EXPECT_FALSE(broken.isPhoneNumberValid(u"2125551234"_qs));
  EXPECT_EQ(QPPhoneFormat(QByteArray(), u"us"_qs).formatForDialing(u"555 1234 x 1"_qs),
            u"5551234,1");
}

TEST(PhoneFormat, RulePatterns) {
  PhoneRule rule;
  rule.format = u"(###) ###-####"_qs;
  EXPECT_EQ(rule.formatNumber(u"1234"_qs, {}, {}), u"(123) 4");
  EXPECT_EQ(rule.formatNumber(u"12"_qs, {}, {}), u"(12 )");
  rule.format = u"n ###"_qs;
  EXPECT_EQ(rule.formatNumber(u"123"_qs, {}, {}), u"123"); // no blank after an absent trunk prefix
  rule.format = u"###"_qs;
  EXPECT_EQ(rule.formatNumber(u"123"_qs, u"49"_qs, {}), u"49 123"); // the calling code in front
}

TEST(PhoneFormat, FormatsAndValidates) {
  QPPhoneFormat us(fixture(), u"us"_qs);
  struct Row {
    QString input;
    QString display;
    bool valid;
    const char* proves;
  } rows[] = {
      {u"2125551234"_qs, u"(212) 555-1234"_qs, true, "national number"},
      {u"12125551234"_qs, u"1 212-555-1234"_qs, true, "calling code written"},
      {u"+49 30 12345678"_qs, u"+49 30 12345678"_qs, true, "another country by +"},
      {u"011 49 30 12345678"_qs, u"011 49 30 12345678"_qs, true, "access prefix"},
      {u"5551234"_qs, u"555-1234"_qs, true, "second rule set"},
      {u"+7 123"_qs, u"+7 123"_qs, false, "unknown calling code keeps its text"},
      {u"555-1234 x 12"_qs, u"555-1234 x 12"_qs, true, "extension kept as written"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(us.format(row.input), row.display) << row.proves;
    EXPECT_EQ(us.isPhoneNumberValid(row.input), row.valid) << row.proves;
  }
  EXPECT_EQ(us.format(u"Box 5"_qs), u"Box 5"); // letters: unchanged
  const CallingCodeInfo* zz = us.callingCodeInfo(u"999"_qs);
  ASSERT_TRUE(zz);
  EXPECT_EQ(zz->format(u"999123"_qs), u"999 123"); // calling code but no rule

  EXPECT_EQ(us.absoluteInternationalFormat(u"(212) 555-1234"_qs), u"+12125551234");
  EXPECT_EQ(us.absoluteInternationalFormat(u"011 49 30 12345678"_qs), u"+493012345678");
  EXPECT_EQ(us.absoluteInternationalFormat(u"0"_qs), std::nullopt);

  QPPhoneFormat de(fixture(), u"de"_qs);
  EXPECT_EQ(de.format(u"03012345678"_qs), u"030 12345678");
  EXPECT_EQ(de.formatForDialing(u"+49 030 12345678"_qs), u"+493012345678"); // trunk "0" dropped
}

TEST(PhoneFormat, DialingAndExtensions) {
  QPPhoneFormat us(fixture(), u"us"_qs);
  EXPECT_EQ(us.formatForDialing(u"555-1234 x 12"_qs), u"5551234,12");
  EXPECT_EQ(us.formatForDialing(u"2345678"_qs), u"2345678");     // 7 characters kept
  EXPECT_EQ(us.formatForDialing(u"23455512"_qs), u"+123455512"); // 8 get the calling code
  EXPECT_EQ(us.formatForDialing(u"12125551234"_qs),
            u"+12125551234");                                     // starts with the calling code
  EXPECT_EQ(us.formatForDialing(u"011 49 30 1"_qs), u"01149301"); // access prefix kept

  std::optional<QString> extension;
  EXPECT_EQ(QPPhoneFormat::stripExtension(u"123 ext. 45"_qs, &extension), u"123");
  EXPECT_EQ(extension, u"ext. 45");
  EXPECT_EQ(QPPhoneFormat::extensionKeywordPrefixLengthAtIndex(4, u"123 ext. 45"_qs), 5);
  EXPECT_EQ(QPPhoneFormat::normalizedDialingExtension(u"ext. 45"_qs), u",45");
  EXPECT_EQ(QPPhoneFormat::normalizedDialingExtension(u"x 12"_qs), u",12");
  EXPECT_EQ(QPPhoneFormat::normalizedDialingExtension(u";EXT=12 "_qs), u";EXT=12");
  EXPECT_EQ(QPPhoneFormat::extensionKeywordPrefixLengthAtIndex(0, u"extension5"_qs), 9);
  EXPECT_EQ(QPPhoneFormat::extensionKeywordPrefixLengthAtIndex(0, u"ext  "_qs), 0);
  EXPECT_EQ(QPPhoneFormat::stripExtension(u"Box 5"_qs, &extension), u"Box 5");
  EXPECT_EQ(extension, std::nullopt);
  EXPECT_EQ(QPPhoneFormat::replaceStandaloneXWithComma(u"1 x  2 Box"_qs), u"1 ,2 Box");
  EXPECT_EQ(QPPhoneFormat::strip(u"+1 (212) *#a"_qs), u"+1212*#");
}

TEST(PhoneFormat, GeneratedRulesFile) {
  ASSERT_FALSE(QPPhoneFormat::formatData().isEmpty())
      << "VantoCore.bundle/PhoneFormats.dat was not generated";
  QPPhoneFormat us(u"us"_qs);
  EXPECT_EQ(us.defaultCallingCode(), u"1");
  EXPECT_EQ(us.countriesForCallingCode(u"1"_qs), (QSet<QString>{u"us"_qs, u"ca"_qs}));
  for (const char* country :
       {"ca", "gb", "de", "fr", "it", "es", "nl", "ch", "at", "au", "jp", "cn", "in", "br"})
    EXPECT_TRUE(us.callingCodeForCountryCode(QString::fromLatin1(country))) << country;
  EXPECT_EQ(us.callingCodeInfo(u"1"_qs)->intlPrefixes, QStringList{u"011"_qs});
  EXPECT_EQ(us.callingCodeInfo(u"49"_qs)->trunkPrefixes, QStringList{u"0"_qs});

  EXPECT_EQ(us.format(u"2015550123"_qs), u"(201) 555-0123");
  EXPECT_TRUE(us.isPhoneNumberValid(u"(201) 555-0123"_qs));
  EXPECT_EQ(us.format(u"+442079460958"_qs), u"+44 20 7946 0958");
  EXPECT_EQ(us.formatForDialing(u"(201) 555-0123 x 7"_qs), u"+12015550123,7");
  EXPECT_EQ(us.absoluteInternationalFormat(u"011 44 20 7946 0958"_qs), u"+442079460958");

  QPPhoneFormat de(u"de"_qs);
  EXPECT_EQ(de.format(u"03012345678"_qs), u"030 12345678");
  EXPECT_EQ(de.formatForDialing(u"+49 030 12345678"_qs), u"+493012345678");
  EXPECT_EQ(de.absoluteInternationalFormat(u"030 12345678"_qs), u"+493012345678");
}
