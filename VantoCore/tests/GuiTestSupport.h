#pragma once
// Text layout, fonts and file panels need an application object with a window system;
// the test program makes one offscreen QApplication, on first use, on the test thread.

#include <QApplication>

inline void ensureGuiApplication() {
  if (QCoreApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "VantoCore_tests";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
}
