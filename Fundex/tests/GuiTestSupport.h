#pragma once
// Text measurement and fonts need a QGuiApplication; tests make one offscreen platform
// application for the whole test program, on first use, on the test thread.

#include <QGuiApplication>

inline void ensureGuiApplication() {
  if (QCoreApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "Fundex_tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication application(argc, argv);
}
