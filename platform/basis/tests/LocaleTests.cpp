#include "basis/time/Locale.h"

#include "TimeTestSupport.h"

#include <gtest/gtest.h>

using basis::Locale;

TEST(Locale, TheEnvironmentDecidesTheSystemLocale) {
  struct Row {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* language;
    const char* expected;
    const char* why;
  };
  const Row rows[] = {
      {"de_DE.UTF-8", "fr_FR.UTF-8", "en_US.UTF-8", nullptr, "de_DE",
       "LC_ALL wins, encoding dropped"},
      {nullptr, "fr_CA.UTF-8@euro", "en_US.UTF-8", nullptr, "fr_CA",
       "then LC_MESSAGES, modifier dropped"},
      {nullptr, nullptr, "pt.UTF-8", nullptr, "pt", "then LANG; the region may be absent"},
      {"", "", "en_GB", nullptr, "en_GB", "empty values count as unset"},
      {nullptr, nullptr, "C.UTF-8", "sv:en", "en_US_POSIX", "the C locale is POSIX English"},
      {nullptr, nullptr, nullptr, "sv_SE:en", "sv_SE", "LANGUAGE only when nothing else is set"},
      {nullptr, nullptr, nullptr, nullptr, "en_US_POSIX", "nothing set at all"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    timetest::ScopedEnv env({{"LC_ALL", row.lcAll},
                             {"LC_MESSAGES", row.lcMessages},
                             {"LANG", row.lang},
                             {"LANGUAGE", row.language}});
    EXPECT_EQ(Locale::system().identifier().toStdString(), row.expected);
    EXPECT_EQ(Locale::current().identifier().toStdString(), row.expected);
  }
  timetest::ScopedEnv env({{"LC_ALL", nullptr}, {"LC_MESSAGES", nullptr}, {"LANG", "pt.UTF-8"}});
  EXPECT_FALSE(Locale::system().regionCode());
  EXPECT_EQ(Locale::system().languageCode(), "pt");
}

TEST(Locale, CurrentIsSettableForTestsAndResets) {
  timetest::ScopedEnv env({{"LC_ALL", "fr_FR.UTF-8"}});
  {
    timetest::ScopedCurrentLocale german("de_DE");
    EXPECT_EQ(Locale::current().identifier(), "de_DE");
    EXPECT_EQ(Locale::system().identifier(), "fr_FR");
  }
  EXPECT_EQ(Locale::current().identifier(), "fr_FR");
}

TEST(Locale, PreferredLanguagesAreLanguageTags) {
  {
    timetest::ScopedEnv env({{"LC_ALL", nullptr},
                             {"LC_MESSAGES", nullptr},
                             {"LANG", "en_US.UTF-8"},
                             {"LANGUAGE", "de_DE:fr"}});
    EXPECT_EQ(Locale::preferredLanguages(), QStringList({"de-DE", "fr", "en-US"}));
  }
  timetest::ScopedEnv env(
      {{"LC_ALL", nullptr}, {"LC_MESSAGES", nullptr}, {"LANG", "C"}, {"LANGUAGE", nullptr}});
  EXPECT_EQ(Locale::preferredLanguages(), QStringList({"en-US"}));
}

TEST(Locale, PartsOfIdentifiers) {
  struct Row {
    const char* identifier;
    const char* language;
    std::optional<QString> region;
    std::optional<QString> script;
  };
  const Row rows[] = {
      {"en_US", "en", "US", std::nullopt},       {"en-GB", "en", "GB", std::nullopt},
      {"zh_Hant_TW", "zh", "TW", "Hant"},        {"fr", "fr", std::nullopt, std::nullopt},
      {"en_US_POSIX", "en", "US", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.identifier);
    const Locale locale(QString::fromLatin1(row.identifier));
    EXPECT_EQ(locale.identifier(), QString::fromLatin1(row.identifier));
    EXPECT_EQ(locale.languageCode(), QString::fromLatin1(row.language));
    EXPECT_EQ(locale.regionCode(), row.region);
    EXPECT_EQ(locale.scriptCode(), row.script);
  }
}

TEST(Locale, CulturalDataComesFromTheLocale) {
  struct Row {
    const char* identifier;
    int firstWeekday;
    int minimumDays;
    bool metric;
    const char* decimal;
  };
  const Row rows[] = {
      {"en_US", 1, 1, false, "."},
      {"en_GB", 2, 4, true, "."},
      {"de_DE", 2, 4, true, ","},
      {"fr_FR", 2, 4, true, ","},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.identifier);
    const Locale locale(QString::fromLatin1(row.identifier));
    EXPECT_EQ(locale.firstWeekday(), row.firstWeekday);
    EXPECT_EQ(locale.minimumDaysInFirstWeek(), row.minimumDays);
    EXPECT_EQ(locale.usesMetricSystem(), row.metric);
    EXPECT_EQ(locale.decimalSeparator(), QString::fromLatin1(row.decimal));
  }
}

TEST(Locale, DisplayNamesAndRegionCodes) {
  const Locale en(QStringLiteral("en_US"));
  EXPECT_EQ(en.localizedStringForRegionCode("DE"), "Germany");
  EXPECT_EQ(en.localizedStringForLanguageCode("fr"), "French");
  EXPECT_EQ(en.localizedStringForIdentifier("fr_CA"), "French (Canada)");
  EXPECT_FALSE(en.localizedStringForRegionCode("QQ"));
  const auto german = Locale(QStringLiteral("de_DE")).localizedStringForRegionCode("DE");
  ASSERT_TRUE(german);
  EXPECT_EQ(*german, "Deutschland");
  const QStringList regions = Locale::isoRegionCodes();
  EXPECT_TRUE(regions.contains("FR"));
  EXPECT_FALSE(regions.contains("fr"));
  EXPECT_FALSE(regions.contains("XX"));
}
