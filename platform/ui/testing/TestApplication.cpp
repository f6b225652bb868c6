#include "ui/testing/TestApplication.h"

#include <QApplication>

#include <cstdlib>

namespace ui::testing {

void ensureApplication() {
  if (QCoreApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (const char* home = std::getenv("ZENTACT_HOME")) qputenv("XDG_CONFIG_HOME", home);
  static int argc = 1;
  static char name[] = "ui_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: among the exit-time destructors its teardown crashes in Qt's
  // input devices.
  new QApplication(argc, argv);
}

} // namespace ui::testing
