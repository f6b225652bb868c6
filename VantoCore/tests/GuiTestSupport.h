#pragma once
// Text layout and fonts need a QGuiApplication; the test program makes one offscreen, on
// first use, on the test thread. (VantoCore has no widgets: no QApplication here.)

#include <QGuiApplication>

#include <cstdlib>

inline void ensureGuiApplication() {
  if (QCoreApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (const char* home = std::getenv("ZENTACT_HOME")) qputenv("XDG_CONFIG_HOME", home);
  static int argc = 1;
  static char name[] = "VantoCore_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed, as Qt's exit-time teardown of its input devices would crash.
  new QGuiApplication(argc, argv);
}
