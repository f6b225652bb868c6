#include "VantoCore/Utilities/MiscUtilities.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace zentact;

TEST(MiscUtilities, URLFromUserString) {
  struct Row {
    QString typed;
    std::optional<QString> expected;
    const char* proves;
  } rows[] = {
      {u"  example.com/path \n"_qs, u"https://example.com/path"_qs, "host and path without scheme"},
      {u"anna@example.com"_qs, u"mailto:anna@example.com"_qs, "an address becomes a mailto link"},
      {u"ftp://host/x"_qs, u"ftp://host/x"_qs, "a scheme is kept"},
      {u"~/Documents"_qs, u"file://"_qs + QDir::homePath() + u"/Documents"_qs, "tilde expanded"},
      {u"   "_qs, std::nullopt, "blank text"},
  };
  for (const auto& row : rows) {
    const auto url = URLFromUserString(row.typed);
    EXPECT_EQ(url ? std::optional(url->absoluteString()) : std::nullopt, row.expected)
        << row.proves;
  }
}

TEST(MiscUtilities, RectTextSplitRangeAndConsent) {
  EXPECT_EQ(stringFromRect(QRectF(1, 2.5, 30, 40)), u"{{1.0000,2.5000},{30.0000,40.0000}}");
  basis::TextRange first, second;
  SplitRange({10, 5}, 2, first, second);
  EXPECT_EQ(first, (basis::TextRange{10, 2}));
  EXPECT_EQ(second, (basis::TextRange{12, 3}));
  EXPECT_EQ(PrivacyConsentController::sharedController().automationConsentForBundleIdentifier(
                u"x"_qs, true),
            AutomationConsent::unknown);
}
