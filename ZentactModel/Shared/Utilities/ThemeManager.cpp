#include "ThemeManager.h"

#include "ZentactModel/Shared/Utilities/ThemePreferences.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/notify/NotificationCenter.h"

#include <mutex>

namespace zentact {

namespace {

std::mutex& bindingMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<ApplicationAppearance>& boundAppearance() {
  static std::shared_ptr<ApplicationAppearance> appearance;
  return appearance;
}

const QStringList& appearanceNames() {
  static const QStringList names{kAppearanceNameAqua, kAppearanceNameDarkAqua};
  return names;
}

} // namespace

void ThemeManager::setApplicationAppearance(std::shared_ptr<ApplicationAppearance> appearance) {
  std::lock_guard lock(bindingMutex());
  boundAppearance() = std::move(appearance);
}

ThemeManager& ThemeManager::shared() {
  static const std::shared_ptr<ThemeManager> manager = [] {
    std::shared_ptr<ApplicationAppearance> appearance;
    {
      std::lock_guard lock(bindingMutex());
      appearance = boundAppearance();
    }
    if (!appearance) qFatal("ThemeManager used before the application bound its appearance");
    return make(std::move(appearance), ThemePreferences::shared());
  }();
  return *manager;
}

std::shared_ptr<ThemeManager> ThemeManager::make(std::shared_ptr<ApplicationAppearance> appearance,
                                                 ThemePreferences& preferences) {
  std::shared_ptr<ThemeManager> manager(new ThemeManager(std::move(appearance), preferences));
  basis::DispatchQueue::main().async(
      manager->weakly([](ThemeManager& m) { m.applyPreferredAppearance(); }));
  return manager;
}

ThemeManager::ThemeManager(std::shared_ptr<ApplicationAppearance> appearance,
                           ThemePreferences& preferences)
    : appearance_(std::move(appearance)), preferences_(preferences) {}

// The tokens end every observation; the notification centre's are removed with them.
ThemeManager::~ThemeManager() = default;

template <typename Step>
std::function<void()> ThemeManager::weakly(Step step) {
  return [weak = weak_from_this(), step = std::move(step)] {
    if (const auto self = weak.lock()) step(*self);
  };
}

void ThemeManager::setIsSystemAppearanceDark(bool dark) {
  isSystemAppearanceDark_ = dark;
  systemDarkChanges_.send(dark);
}

void ThemeManager::setIsAppearanceDark(bool dark) {
  isAppearanceDark_ = dark;
  appearanceDarkChanges_.send(dark);
}

bool ThemeManager::isDark(const QString& bestMatch) const {
  return bestMatch == kAppearanceNameDarkAqua;
}

void ThemeManager::applyPreferredAppearance() {
  if (isResolvingMacAppearance_) return;
  isResolvingMacAppearance_ = true;
  startObserving();
  if (appearance_->appearanceOverride()) appearance_->setAppearanceOverride(std::nullopt);
  const bool systemDark = isDark(appearance_->effectiveAppearanceBestMatch(appearanceNames()));
  if (const auto name = preferences_.appearanceNameForSystemAppearance(
          systemDark ? AppearanceTheme::dark : AppearanceTheme::light)) {
    appearance_->setAppearanceOverride(name);
  }
  if (isSystemAppearanceDark_ != systemDark) setIsSystemAppearanceDark(systemDark);
  refreshIsAppearanceDark();
  isResolvingMacAppearance_ = false;
}

void ThemeManager::validateEffectiveAppearance() {
  if (!isResolvingMacAppearance_) refreshIsAppearanceDark();
}

void ThemeManager::refreshIsAppearanceDark() {
  const bool dark = isDark(appearance_->effectiveAppearanceBestMatch(appearanceNames()));
  if (dark != isAppearanceDark_) setIsAppearanceDark(dark);
}

void ThemeManager::overrideObserverForStatusItem(StatusItemAppearance& item) {
  statusBarItemObserver_ = basis::ObservationToken();
  if (!item.hasButton()) return;
  statusBarItemObserver_ = item.observeButtonEffectiveAppearance(weakly([](ThemeManager& m) {
    if (!m.isResolvingMacAppearance_) m.refreshIsAppearanceDark();
  }));
}

void ThemeManager::startObserving() {
  if (observer_) return;
  observer_ = appearance_->observeEffectiveAppearance(weakly([](ThemeManager& m) {
    if (m.isResolvingMacAppearance_) return;
    if (m.appearance_->appearanceOverride()) {
      m.refreshIsAppearanceDark();
    } else {
      m.applyPreferredAppearance();
    }
  }));
  const auto apply = weakly([](ThemeManager& m) { m.applyPreferredAppearance(); });
  systemAppearanceObserver_ = appearance_->observeSystemAppearanceChanges(apply);

  auto& center = basis::NotificationCenter::defaultCenter();
  const auto main = basis::DispatchQueue::main();
  for (const QString& name :
       {kApplicationDidBecomeActiveNotification, ThemePreferences::kDidChangeNotification}) {
    macLifecycleObservers_.push_back(
        center.addObserver(name, nullptr, main, [apply](const basis::Notification&) { apply(); }));
  }
  const auto refresh = weakly([](ThemeManager& m) {
    if (!m.isResolvingMacAppearance_) m.refreshIsAppearanceDark();
  });
  for (const QString& name : {kWindowDidBecomeKeyNotification, kWindowDidBecomeMainNotification}) {
    macLifecycleObservers_.push_back(center.addObserver(
        name, nullptr, main, [refresh](const basis::Notification&) { refresh(); }));
  }
}

} // namespace zentact
