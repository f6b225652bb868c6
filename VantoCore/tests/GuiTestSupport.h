#pragma once
// Text layout, fonts and file panels need an application object with a window system;
// the test program makes one offscreen QApplication, on first use, on the test thread.

#include "ui/testing/TestApplication.h"

inline void ensureGuiApplication() {
  ui::testing::ensureApplication();
}
