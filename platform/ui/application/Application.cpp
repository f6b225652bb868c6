#include "ui/application/Application.h"
#include "ui/application/GlobalDefaults.h"

#include "basis/notify/NotificationCenter.h"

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
  // One connection for the Qt application, however many application objects come and go.
  static QObject* reportingFor = nullptr;
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (app && reportingFor != app) {
    reportingFor = app;
    QObject::connect(app, &QGuiApplication::applicationStateChanged, app,
                     [wasActive = isApplicationActive()](Qt::ApplicationState state) mutable {
                       const bool active = state == Qt::ApplicationActive;
                       if (active == wasActive) return;
                       wasActive = active;
                       auto& center = basis::NotificationCenter::defaultCenter();
                       if (active) {
                         center.post(QLatin1String(kApplicationDidBecomeActiveNotification));
                         return;
                       }
                       center.post(QLatin1String(kApplicationWillResignActiveNotification));
                       center.post(QLatin1String(kApplicationDidResignActiveNotification));
                     });
  }
}

bool isApplicationActive() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  return QGuiApplication::applicationState() == Qt::ApplicationActive;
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
