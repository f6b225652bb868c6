#pragma once
// Applying the user's theme choice (ThemePreferences) to the running application: reads
// whether the system shows its dark appearance, sets or clears the application-wide
// appearance override, and publishes isSystemAppearanceDark and isAppearanceDark, which
// every themed colour reads when it is asked for.
//
// The model links no interface: the application binds its appearance
// (ApplicationAppearance) at launch, before the first use of shared(). The manager
// follows the application's effective appearance, the system's theme-change signal, the
// application becoming active, "ThemePreferencesDidChange", and windows becoming key or
// main (the last four as notifications of the default centre).
//
// Main thread only: its start-up step, every handler and every public call run there.

#include "basis/notify/ObservationToken.h"
#include "basis/notify/Signal.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zentact {

class ThemePreferences;

// What the manager needs of the application's appearance; the interface layer
// implements it.
class ApplicationAppearance {
public:
  virtual ~ApplicationAppearance() = default;
  // The name of the application's own appearance; none when it follows the system.
  virtual std::optional<QString> appearanceOverride() const = 0;
  // Sets the application's appearance by name, or clears it with none.
  virtual void setAppearanceOverride(const std::optional<QString>& name) = 0;
  // The first of the names that matches the effective appearance; empty when none does.
  virtual QString effectiveAppearanceBestMatch(const QStringList& names) const = 0;
  // Calls the handler on the main thread after each change of the effective appearance.
  [[nodiscard]] virtual basis::ObservationToken observeEffectiveAppearance(
      std::function<void()> handler) = 0;
  // Calls the handler on the main thread when the system's light/dark setting changed.
  [[nodiscard]] virtual basis::ObservationToken observeSystemAppearanceChanges(
      std::function<void()> handler) = 0;
};

// A status item's button, whose appearance can differ from the application's.
class StatusItemAppearance {
public:
  virtual ~StatusItemAppearance() = default;
  virtual bool hasButton() const = 0;
  // Calls the handler on the main thread after each change of the button's appearance.
  [[nodiscard]] virtual basis::ObservationToken observeButtonEffectiveAppearance(
      std::function<void()> handler) = 0;
};

class ThemeManager : public std::enable_shared_from_this<ThemeManager> {
public:
  inline static const QString kApplicationDidBecomeActiveNotification =
      QStringLiteral("NSApplicationDidBecomeActiveNotification");
  inline static const QString kWindowDidBecomeKeyNotification =
      QStringLiteral("NSWindowDidBecomeKeyNotification");
  inline static const QString kWindowDidBecomeMainNotification =
      QStringLiteral("NSWindowDidBecomeMainNotification");

  // Binds the application's appearance for shared(); call once at launch.
  static void setApplicationAppearance(std::shared_ptr<ApplicationAppearance> appearance);
  // Made on first use; schedules one applyPreferredAppearance() on the main queue.
  // Stops the program when no appearance was bound.
  static ThemeManager& shared();
  // A manager of its own over the appearance and the choices (the shared one uses the
  // shared preferences).
  static std::shared_ptr<ThemeManager> make(std::shared_ptr<ApplicationAppearance> appearance,
                                            ThemePreferences& preferences);
  ~ThemeManager();

  bool isSystemAppearanceDark() const { return isSystemAppearanceDark_; }
  void setIsSystemAppearanceDark(bool dark);
  bool isAppearanceDark() const { return isAppearanceDark_; }
  void setIsAppearanceDark(bool dark);
  // The new value after each set of the flag.
  basis::Signal<bool>& isSystemAppearanceDarkChanges() { return systemDarkChanges_; }
  basis::Signal<bool>& isAppearanceDarkChanges() { return appearanceDarkChanges_; }

  void applyPreferredAppearance();
  // Re-reads isAppearanceDark unless the appearance is being applied.
  void validateEffectiveAppearance();
  // Follows the status item button's appearance, replacing any earlier status item.
  void overrideObserverForStatusItem(StatusItemAppearance& item);

private:
  ThemeManager(std::shared_ptr<ApplicationAppearance> appearance, ThemePreferences& preferences);
  void refreshIsAppearanceDark();
  void startObserving();
  bool isDark(const QString& bestMatch) const;
  template <typename Step>
  std::function<void()> weakly(Step step);

  std::shared_ptr<ApplicationAppearance> appearance_;
  ThemePreferences& preferences_;
  std::optional<basis::ObservationToken> observer_;
  basis::ObservationToken statusBarItemObserver_;
  basis::ObservationToken systemAppearanceObserver_;
  std::vector<basis::ObservationToken> macLifecycleObservers_;
  bool isResolvingMacAppearance_ = false;
  bool isSystemAppearanceDark_ = false;
  bool isAppearanceDark_ = false;
  basis::Signal<bool> systemDarkChanges_;
  basis::Signal<bool> appearanceDarkChanges_;
};

} // namespace zentact
