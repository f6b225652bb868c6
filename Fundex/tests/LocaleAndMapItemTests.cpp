#include "DateTestFixture.h"
#include "Fundex/Locale/LocaleExtensions.h"
#include "Fundex/MapKit/MapItemText.h"

#include <gtest/gtest.h>

using namespace zentact;
using basis::Locale;

TEST(LocaleExtensions, CountryCodesAndFlags) {
  EXPECT_EQ(countryCode(Locale(QStringLiteral("de_DE"))), QStringLiteral("de"));
  EXPECT_EQ(lowercaseCountryCode(Locale(QStringLiteral("fr"))), QString());
  // The cached forms keep their first answer when the locale changes.
  const QString first = countryCode();
  const QString firstCurrent = currentCountryCode();
  Locale::setCurrent(Locale(first == u"jp" ? QStringLiteral("de_DE") : QStringLiteral("ja_JP")));
  EXPECT_EQ(countryCode(), first);
  EXPECT_EQ(currentCountryCode(), firstCurrent);
  Locale::resetCurrent();

  EXPECT_EQ(flagEmoji(QStringLiteral("FR")), QString::fromUtf8("\U0001F1EB\U0001F1F7"));
  EXPECT_FALSE(flagEmoji(QStringLiteral("fr")));
  EXPECT_FALSE(flagEmoji(QStringLiteral("XX")));
}

TEST(LocaleExtensions, KeyboardDirectionAndClock) {
  EXPECT_FALSE(isRTLKeyboardActive()); // no input context
  const struct {
    std::optional<QString> identifier;
    bool rtl;
  } rows[] = {
      {QStringLiteral("com.apple.keylayout.Hebrew"), true},
      {QStringLiteral("com.apple.keylayout.hebrew"), false},
      {QStringLiteral("xkb:ara"), false},
      {QStringLiteral("keyboard.Farsi"), true},
      {std::nullopt, false},
  };
  for (const auto& row : rows) {
    setKeyboardInputSourceProvider([&] { return row.identifier; });
    EXPECT_EQ(isRTLKeyboardActive(), row.rtl)
        << row.identifier.value_or(QStringLiteral("none")).toStdString();
  }
  setKeyboardInputSourceProvider(nullptr);

  Locale::setCurrent(Locale(QStringLiteral("de_DE")));
  EXPECT_TRUE(is24HourTimeFormat());
  Locale::setCurrent(Locale(QStringLiteral("en_US")));
  EXPECT_FALSE(is24HourTimeFormat());
  Locale::resetCurrent();
}

TEST(MapItemText, NamesAndAddresses) {
  MapItem here;
  here.isCurrentLocation = true;
  here.placemark.postalAddress = PostalAddress{.street = QStringLiteral("1 Main St")};
  EXPECT_EQ(getEffectiveName(here), QStringLiteral("Current Location"));
  EXPECT_EQ(getEffectivePostalAddress(here, true), QString());
  EXPECT_EQ(getEffectivePostalAddress(here, false), QString());

  MapItem cafe;
  cafe.placemark.name = QStringLiteral("  Café \n");
  EXPECT_EQ(getEffectiveName(cafe), QStringLiteral("Café"));
  EXPECT_EQ(getEffectivePostalAddress(cafe, true), QString()); // no address

  MapItem acme;
  acme.placemark.name = QStringLiteral("Acme");
  acme.placemark.postalAddress =
      PostalAddress{.street = QStringLiteral("1 Main St"), .city = QStringLiteral("Springfield")};
  EXPECT_EQ(getEffectivePostalAddress(acme, true), QStringLiteral("Acme, 1 Main St, Springfield"));
  EXPECT_EQ(getEffectivePostalAddress(acme, false), QStringLiteral("1 Main St, Springfield"));
  acme.placemark.name = QStringLiteral("main st");
  EXPECT_EQ(getEffectivePostalAddress(acme, true), QStringLiteral("1 Main St, Springfield"));

  MapItem nameless;
  nameless.placemark.latitude = 48.8566;
  nameless.placemark.longitude = 2.3522;
  nameless.placemark.postalAddress = PostalAddress{.street = QStringLiteral("Rue de Rivoli"),
                                                   .city = QStringLiteral("Paris"),
                                                   .postalCode = QStringLiteral("75001"),
                                                   .country = QStringLiteral("France")};
  EXPECT_EQ(getEffectivePostalAddress(nameless, true),
            QStringLiteral("48.8566:2.3522, Rue de Rivoli, Paris 75001, France"));
  nameless.placemark.latitude = 48;
  nameless.placemark.longitude = -16;
  EXPECT_TRUE(getEffectivePostalAddress(nameless, true).startsWith(QStringLiteral("48.0:-16.0, ")))
      << getEffectivePostalAddress(nameless, true).toStdString()
      << "whole coordinates keep their decimal point";
}
