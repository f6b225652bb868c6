#pragma once
// ui::Screen: a display in global screen coordinates, y up, with the origin at the
// bottom-left corner of the first (primary) screen. frame() is the whole display,
// visibleFrame() what windows may cover (without panels and docks), backingScaleFactor
// the device pixels per point.
//
// The list comes from Qt's screens, converted to y up, unless a list was installed
// (the test harness installs one from a screens file, since the offscreen platform
// has no panels and one fixed screen).
//
// Main thread only.

#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace ui {

class Screen {
public:
  Screen(QRectF frame, QRectF visibleFrame, double backingScaleFactor, QString name = QString())
      : frame_(frame),
        visibleFrame_(visibleFrame),
        scale_(backingScaleFactor),
        name_(std::move(name)) {}

  QRectF frame() const { return frame_; }
  QRectF visibleFrame() const { return visibleFrame_; }
  double backingScaleFactor() const { return scale_; }
  QString localizedName() const { return name_; }

  // Every screen, the primary one first; empty without a display.
  static std::vector<Screen> screens();
  // The screen of the key window, else the primary one; none without screens.
  static std::optional<Screen> mainScreen();
  // The screen that holds most of the rectangle; none when it touches no screen.
  static std::optional<Screen> screenForRect(const QRectF& rect);

  // Installs a fixed list (none goes back to Qt's).
  static void setScreens(std::optional<std::vector<Screen>> screens);

  // Global y-up rectangles to Qt's y-down global coordinates and back (by the primary
  // screen's height).
  static QRectF toQt(const QRectF& rect);
  static QRectF fromQt(const QRectF& rect);

  bool operator==(const Screen&) const = default;

private:
  QRectF frame_;
  QRectF visibleFrame_;
  double scale_ = 1;
  QString name_;
};

} // namespace ui
