#include "ZentactModel/FieldDisplayNames/ContactFieldDisplayNames.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

TEST(ContactFieldDisplayNamesTest, LanguagesBothWays) {
  const auto& names = ContactFieldDisplayNames::languageNames();
  ASSERT_TRUE(names.contains(QStringLiteral("en")));
  const QString english = names.value(QStringLiteral("en"));
  const QString code = ContactFieldDisplayNames::languageCode(english);
  EXPECT_EQ(names.value(code), english);
  EXPECT_EQ(ContactFieldDisplayNames::languageCode(english.toUpper()), code);
  EXPECT_EQ(ContactFieldDisplayNames::languageCode(QStringLiteral("Klingonish")),
            QStringLiteral("Klingonish"));
  EXPECT_EQ(ContactFieldDisplayNames::languageCode(QString()), QString());
}

TEST(ContactFieldDisplayNamesTest, TimeZonesBothWays) {
  const auto& names = ContactFieldDisplayNames::timeZoneNames();
  ASSERT_TRUE(names.contains(QStringLiteral("Europe/Berlin")));
  EXPECT_TRUE(
      names.value(QStringLiteral("America/New_York")).endsWith(QStringLiteral("(New York)")));
  const QString berlin = names.value(QStringLiteral("Europe/Berlin"));
  const QString back = ContactFieldDisplayNames::timeZoneName(berlin);
  EXPECT_EQ(names.value(back), berlin);
  EXPECT_EQ(ContactFieldDisplayNames::timeZoneName(QStringLiteral("Europe/Paris")),
            QStringLiteral("Europe/Paris"));
  EXPECT_EQ(ContactFieldDisplayNames::timeZoneName(QStringLiteral("Mars Time")),
            QStringLiteral("Mars Time"));

  ContactFieldDisplayNames::setExchangeTimeZoneTranslator([](const QString& name) {
    return name == u"W. Europe Standard Time"
               ? std::optional<QString>(QStringLiteral("Europe/Berlin"))
               : std::nullopt;
  });
  EXPECT_EQ(ContactFieldDisplayNames::timeZoneName(QStringLiteral("W. Europe Standard Time")),
            QStringLiteral("Europe/Berlin"));
  ContactFieldDisplayNames::setExchangeTimeZoneTranslator(nullptr);
}

} // namespace
