#include "ZentactModel/Shared/Utilities/ThemeManager.h"

#include "ZentactModel/Shared/Utilities/ThemePreferences.h"
#include "basis/dispatch/TestLoop.h"
#include "basis/notify/NotificationCenter.h"

#include <gtest/gtest.h>

#include <map>

namespace zentact {
namespace {

// The application's appearance as the interface layer keeps it: the override wins over
// the system's setting, and every change of the effective appearance is announced.
class FakeAppearance : public ApplicationAppearance {
public:
  bool systemDark = false;
  std::optional<QString> override;
  int overrideWrites = 0;

  std::optional<QString> appearanceOverride() const override { return override; }
  void setAppearanceOverride(const std::optional<QString>& name) override {
    ++overrideWrites;
    const QString before = effective();
    override = name;
    if (effective() != before) announce(effectiveObservers_);
  }
  QString effectiveAppearanceBestMatch(const QStringList& names) const override {
    return names.contains(effective()) ? effective() : QString();
  }
  basis::ObservationToken observeEffectiveAppearance(std::function<void()> handler) override {
    return add(effectiveObservers_, std::move(handler));
  }
  basis::ObservationToken observeSystemAppearanceChanges(std::function<void()> handler) override {
    return add(systemObservers_, std::move(handler));
  }

  // The desktop switched its setting.
  void setSystemDark(bool dark) {
    const QString before = effective();
    systemDark = dark;
    if (effective() != before) announce(effectiveObservers_);
    announce(systemObservers_);
  }
  size_t observerCount() const { return effectiveObservers_.size() + systemObservers_.size(); }

private:
  using Observers = std::map<int, std::function<void()>>;
  QString effective() const {
    return override.value_or(systemDark ? kAppearanceNameDarkAqua : kAppearanceNameAqua);
  }
  basis::ObservationToken add(Observers& observers, std::function<void()> handler) {
    const int id = nextId_++;
    observers[id] = std::move(handler);
    return basis::ObservationToken([&observers, id] { observers.erase(id); });
  }
  static void announce(const Observers& observers) {
    const Observers copy = observers;
    for (const auto& [id, handler] : copy) handler();
  }
  Observers effectiveObservers_, systemObservers_;
  int nextId_ = 0;
};

class ThemeManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    defaults_ = basis::UserDefaults::suite(QStringLiteral("zentact-theme-manager-test"));
    ASSERT_TRUE(defaults_);
    for (const char* key :
         {"themeForSystemLight", "themeForSystemDark", "alwaysUseMode", "alarmsAlwaysUseMode"})
      defaults_->removeObject(QString::fromLatin1(key));
    preferences_ = std::make_unique<ThemePreferences>(defaults_);
    appearance_ = std::make_shared<FakeAppearance>();
  }
  std::shared_ptr<ThemeManager> start() {
    auto manager = ThemeManager::make(appearance_, *preferences_);
    loop_.drain();
    return manager;
  }

  basis::TestLoop loop_;
  std::shared_ptr<basis::UserDefaults> defaults_;
  std::unique_ptr<ThemePreferences> preferences_;
  std::shared_ptr<FakeAppearance> appearance_;
};

TEST_F(ThemeManagerTest, FollowsTheSystemWithoutAChoice) {
  appearance_->systemDark = true;
  auto manager = start();
  EXPECT_TRUE(manager->isSystemAppearanceDark());
  EXPECT_TRUE(manager->isAppearanceDark());
  EXPECT_FALSE(appearance_->override);

  std::vector<bool> published;
  auto token =
      manager->isAppearanceDarkChanges().subscribe([&](bool dark) { published.push_back(dark); });
  appearance_->setSystemDark(false);
  loop_.drain();
  EXPECT_FALSE(manager->isSystemAppearanceDark());
  EXPECT_FALSE(manager->isAppearanceDark());
  EXPECT_EQ(published, std::vector<bool>{false});
}

TEST_F(ThemeManagerTest, OverridesTheSystemWithTheChosenTheme) {
  preferences_->setTheme(AppearanceTheme::light, AppearanceTheme::dark);
  appearance_->systemDark = true;
  auto manager = start();
  EXPECT_EQ(appearance_->override, kAppearanceNameAqua);
  EXPECT_TRUE(manager->isSystemAppearanceDark());
  EXPECT_FALSE(manager->isAppearanceDark());

  // While overridden, the system's change leaves the effective appearance alone, but the
  // system signal re-evaluates everything.
  appearance_->setSystemDark(false);
  loop_.drain();
  EXPECT_FALSE(appearance_->override);
  EXPECT_FALSE(manager->isSystemAppearanceDark());
  EXPECT_FALSE(manager->isAppearanceDark());

  // A new choice applies through the preferences' notification.
  preferences_->setTheme(AppearanceTheme::dark, AppearanceTheme::light);
  loop_.drain();
  EXPECT_EQ(appearance_->override, kAppearanceNameDarkAqua);
  EXPECT_TRUE(manager->isAppearanceDark());
}

TEST_F(ThemeManagerTest, WindowsBecomingKeyOnlyReReadTheAppearance) {
  auto manager = start();
  const int writes = appearance_->overrideWrites;
  appearance_->override = kAppearanceNameDarkAqua; // changed behind the manager's back
  basis::NotificationCenter::defaultCenter().post(ThemeManager::kWindowDidBecomeKeyNotification);
  loop_.drain();
  EXPECT_TRUE(manager->isAppearanceDark());
  EXPECT_EQ(appearance_->overrideWrites, writes);

  appearance_->override = std::nullopt;
  manager->validateEffectiveAppearance();
  EXPECT_FALSE(manager->isAppearanceDark());
}

// A status item whose button's appearance the test announces.
class FakeStatusItem : public StatusItemAppearance {
public:
  bool button = true;
  std::function<void()> handler;
  bool hasButton() const override { return button; }
  basis::ObservationToken observeButtonEffectiveAppearance(std::function<void()> h) override {
    handler = std::move(h);
    return basis::ObservationToken([this] { handler = nullptr; });
  }
};

TEST_F(ThemeManagerTest, StatusItemButtonsReReadTheAppearance) {
  auto manager = start();
  FakeStatusItem item;
  manager->overrideObserverForStatusItem(item);
  ASSERT_TRUE(item.handler);
  appearance_->override = kAppearanceNameDarkAqua;
  item.handler();
  EXPECT_TRUE(manager->isAppearanceDark());

  // An item without a button replaces the observation with none.
  FakeStatusItem buttonless;
  buttonless.button = false;
  manager->overrideObserverForStatusItem(buttonless);
  EXPECT_FALSE(item.handler);
  EXPECT_FALSE(buttonless.handler);
}

TEST_F(ThemeManagerTest, AGoneManagerObservesNothing) {
  auto manager = ThemeManager::make(appearance_, *preferences_);
  manager.reset(); // before its start-up step ran
  loop_.drain();
  EXPECT_EQ(appearance_->observerCount(), 0u);

  manager = start();
  EXPECT_EQ(appearance_->observerCount(), 2u);
  manager.reset();
  EXPECT_EQ(appearance_->observerCount(), 0u);
  basis::NotificationCenter::defaultCenter().post(ThemePreferences::kDidChangeNotification);
  loop_.drain();
}

} // namespace
} // namespace zentact
