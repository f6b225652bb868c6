#include "ZentactModel/Shared/Utilities/ThemePreferences.h"

#include "basis/notify/NotificationCenter.h"

#include <gtest/gtest.h>

namespace zentact {
namespace {

using Theme = AppearanceTheme;

class ThemePreferencesTest : public ::testing::Test {
protected:
  void SetUp() override {
    defaults_ = basis::UserDefaults::suite(QStringLiteral("zentact-theme-preferences-test"));
    ASSERT_TRUE(defaults_);
    clear();
    token_ = basis::NotificationCenter::defaultCenter().addObserver(
        ThemePreferences::kDidChangeNotification, nullptr,
        [this](const basis::Notification&) { ++posts_; });
  }
  void TearDown() override { clear(); }
  void clear() {
    for (const char* key :
         {"themeForSystemLight", "themeForSystemDark", "alwaysUseMode", "alarmsAlwaysUseMode"})
      defaults_->removeObject(QString::fromLatin1(key));
  }

  std::shared_ptr<basis::UserDefaults> defaults_;
  basis::ObservationToken token_;
  int posts_ = 0;
};

TEST_F(ThemePreferencesTest, FreshDefaultsFollowTheSystem) {
  ThemePreferences preferences(defaults_);
  EXPECT_EQ(preferences.themeForSystemAppearance(Theme::light), Theme::light);
  EXPECT_EQ(preferences.themeForSystemAppearance(Theme::dark), Theme::dark);
  EXPECT_FALSE(preferences.appearanceNameForSystemAppearance(Theme::light));
  EXPECT_FALSE(preferences.appearanceNameForSystemAppearance(Theme::dark));
  EXPECT_TRUE(preferences.matchesPreset(0));
  EXPECT_FALSE(preferences.matchesPreset(3));

  // Storing what is already in force writes the pair but announces nothing.
  preferences.setTheme(Theme::light, Theme::light);
  EXPECT_EQ(posts_, 0);
  EXPECT_EQ(defaults_->stringForKey(ThemePreferences::kDarkThemeKey), QStringLiteral("dark"));
}

TEST_F(ThemePreferencesTest, LegacyChoiceIsMigratedOnTheFirstWrite) {
  defaults_->set(QStringLiteral("alwaysUseMode"), std::int64_t{1});
  ThemePreferences preferences(defaults_);
  EXPECT_EQ(preferences.themeForSystemAppearance(Theme::light), Theme::dark);
  EXPECT_EQ(preferences.appearanceNameForSystemAppearance(Theme::light), kAppearanceNameDarkAqua);

  preferences.setTheme(Theme::light, Theme::dark);
  EXPECT_EQ(posts_, 1);
  EXPECT_EQ(defaults_->stringForKey(ThemePreferences::kLightThemeKey), QStringLiteral("dark"));
  EXPECT_EQ(preferences.themeForSystemAppearance(Theme::dark), Theme::light);
  EXPECT_EQ(preferences.appearanceNameForSystemAppearance(Theme::dark), kAppearanceNameAqua);

  clear();
  defaults_->set(QStringLiteral("alarmsAlwaysUseMode"), std::int64_t{2});
  EXPECT_EQ(preferences.themeForSystemAppearance(Theme::dark), Theme::light);
}

TEST_F(ThemePreferencesTest, StoredTextsAndPresets) {
  ThemePreferences preferences(defaults_);
  defaults_->set(QStringLiteral("alwaysUseMode"), std::int64_t{1});
  defaults_->set(ThemePreferences::kDarkThemeKey, QStringLiteral("light"));
  // Once a choice is stored the legacy keys are not read.
  EXPECT_EQ(preferences.themeForSystemAppearance(Theme::light), Theme::light);
  defaults_->set(ThemePreferences::kLightThemeKey, QStringLiteral("Dark"));
  EXPECT_EQ(preferences.themeForSystemAppearance(Theme::light), Theme::light);

  preferences.applyPreset(1);
  EXPECT_EQ(posts_, 1);
  EXPECT_TRUE(preferences.matchesPreset(1));
  EXPECT_FALSE(preferences.matchesPreset(0));
  preferences.applyPreset(1);
  EXPECT_EQ(posts_, 1);
  preferences.applyPreset(2);
  EXPECT_EQ(preferences.themeForSystemAppearance(Theme::dark), Theme::light);
  EXPECT_TRUE(preferences.matchesPreset(2));
  EXPECT_EQ(posts_, 2);
}

} // namespace
} // namespace zentact
