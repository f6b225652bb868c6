#pragma once
// An offscreen QApplication for the update windows, and screenshots of them for a person
// to look at ($ZENTACT_SCREENSHOT_DIR, else "zentact-screenshots" in the temporary folder).

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <cstdlib>

namespace zentact::apptest {

inline void ensureApplication() {
  if (QCoreApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "updater_app_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt's teardown at exit crashes in its input devices.
  new QApplication(argc, argv);
}

inline void saveScreenshot(QWidget& window, const QString& name) {
  const char* dir = std::getenv("ZENTACT_SCREENSHOT_DIR");
  const QString folder = dir ? QString::fromLocal8Bit(dir) : QDir::tempPath() + QStringLiteral("/zentact-screenshots");
  QDir().mkpath(folder);
  window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace zentact::apptest
