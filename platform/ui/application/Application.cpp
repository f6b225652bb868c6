#include "ui/application/Application.h"
#include "ui/application/GlobalDefaults.h"

#include <QApplication>
#include <QWidget>

#include <atomic>

namespace ui {

namespace {
std::atomic<bool> restorableStateInvalidated{false};
Application* sharedApplication = nullptr;
} // namespace

Application::Application() {
  sharedApplication = this;
  watchAccessibilityDisplayOptions();
}

Application::~Application() {
  if (sharedApplication == this) sharedApplication = nullptr;
}

Application* Application::shared() {
  return sharedApplication;
}

void activateApplication() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  QWidget* front = QApplication::activeWindow();
  const auto windows = QApplication::topLevelWidgets();
  for (QWidget* window : windows) {
    if (!window->isVisible()) continue;
    window->raise();
    if (!front) front = window;
  }
  if (front) {
    front->raise();
    front->activateWindow();
  }
}

void invalidateRestorableState() {
  restorableStateInvalidated.store(true);
}

bool isRestorableStateInvalidated() {
  return restorableStateInvalidated.load();
}

} // namespace ui
