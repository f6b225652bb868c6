#pragma once
// For tests of interface code: the offscreen application, a fixed set of screens, the
// test clock and main loop, and screenshots for a person to look at.
//
//   ui::testing::Scene scene;                       // one 1440 × 900 screen at scale 1
//   ui::testing::Scene scene(ui::testing::loadScreensFile(path));
//   ... build windows and views ...
//   scene.advance(0.25);                            // animations and timers move on
//   scene.saveScreenshot(window, "fade");           // <screenshot folder>/fade.png
//
// Screenshots go to $ZENTACT_SCREENSHOT_DIR when set, else to "zentact-screenshots" in
// the temporary folder (the test's own home is removed when the program ends). They are for looking at: tests do not compare pixels of text.
//
// Test thread only; one Scene at a time.

#include "ui/window/Screen.h"

#include "basis/dispatch/TestLoop.h"

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

namespace ui {
class Window;
class View;
} // namespace ui

namespace ui::testing {

// A screens file: JSON {"screens": [{"frame": [x, y, w, h], "visibleFrame": [x, y, w, h],
// "scale": 2, "name": "…"}]}, frames in global y-up coordinates. Throws
// std::runtime_error when the file cannot be read or is malformed.
std::vector<Screen> loadScreensFile(const QString& path);

class Scene {
public:
  // One screen of 1440 × 900 points, visible frame without a 25-point menu bar, scale 1.
  Scene();
  explicit Scene(std::vector<Screen> screens);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  basis::TestLoop& loop() { return *loop_; }
  // Moves the test clock, running the timers and frames that fall in the span.
  void advance(double seconds) { loop_->advance(seconds); }
  void drain() { loop_->drain(); }

  // What the window's host paints now (its layout done first), at the screen's scale.
  static QImage render(Window& window);
  // A view and its subtree.
  static QImage render(View& view, double scale = 1);
  // Writes the picture as <folder>/<name>.png and answers the path.
  static QString saveScreenshot(Window& window, const QString& name);
  static QString saveScreenshot(View& view, const QString& name);
  static QString screenshotFolder();

private:
  std::unique_ptr<basis::TestLoop> loop_;
};

} // namespace ui::testing
