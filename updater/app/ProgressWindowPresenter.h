#pragma once
// The small floating window that follows a download and install, and finally asks the
// user to confirm the hand-off ("Ready to Install").
//
// The presenter keeps nothing: the caller holds the window, and every operation finds
// the window's parts again by kind and object name (the accessibility identifiers
// below), rebuilding the content when they are gone. An absent window makes every
// operation do nothing. Main thread only.

#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace zentact {

namespace VantoUpdateProgressWindowIdentifiers {
inline const QString titleLabel = QStringLiteral("VantoUpdateProgressWindowPresenter.titleLabel");
inline const QString statusLabel = QStringLiteral("VantoUpdateProgressWindowPresenter.statusLabel");
inline const QString progressIndicator = QStringLiteral("VantoUpdateProgressWindowPresenter.progressIndicator");
inline const QString actionButton = QStringLiteral("VantoUpdateProgressWindowPresenter.actionButton");
} // namespace VantoUpdateProgressWindowIdentifiers

struct VantoUpdateProgressWindowState {
  QString title;
  std::optional<QString> statusText;
  // None: the progress is unknown (an animated, indeterminate bar).
  std::optional<double> progressFraction;

  bool operator==(const VantoUpdateProgressWindowState&) const = default;
};

// The window's one button. Pressing it disables it first, then runs the handler, so the
// handler runs at most once per showing however quickly it is pressed twice.
class VantoUpdateProgressActionButton final : public QPushButton {
public:
  explicit VantoUpdateProgressActionButton(QWidget* parent = nullptr);

  std::function<void()> actionHandler;

  void performProgressAction();
};

// The first descendant of root (depth first, children in order, each before its own
// children) of type T whose object name is identifier.
template <class T>
T* findProgressWindowPart(QWidget* root, const QString& identifier) {
  if (!root) return nullptr;
  for (QObject* child : root->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget) continue;
    if (auto* match = dynamic_cast<T*>(widget); match && widget->objectName() == identifier) return match;
    if (T* found = findProgressWindowPart<T>(widget, identifier)) return found;
  }
  return nullptr;
}

class VantoUpdateProgressWindowPresenter {
public:
  // A new window, 420 × 132, title bar only, floating, hidden while the application is
  // inactive; centred and raised. Its title bar shows windowTitle when it is not blank,
  // else "<application name> Update", else "Software Update".
  QWidget* showProgressWindow(const QString& title, const std::optional<QString>& windowTitle = std::nullopt);

  // Shows the state and hides the action button again.
  void updateProgressWindow(QWidget* window, const VantoUpdateProgressWindowState& state);

  // A full bar, the headline, and the one button with its title and action.
  void showReadyToInstallAndRelaunch(QWidget* window, const QString& title, const QString& buttonTitle,
                                     std::function<void()> action);

  // Closes the window (if any) and returns no window.
  QWidget* hideProgressWindow(QWidget* window);

  // The application's name for the title bar: CFBundleDisplayName, else CFBundleName,
  // trimmed; none when both are blank.
  static std::optional<QString> applicationName();
};

} // namespace zentact
