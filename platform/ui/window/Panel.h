#pragma once
// ui::Panel: an auxiliary window (inspectors, pickers, palettes). It never becomes the
// main window; it may float above normal windows, become key only when a view in it
// needs the keyboard, and hide while the application is inactive. Main thread only.

#include "ui/window/Window.h"

namespace ui {

class Panel : public Window {
public:
  using Window::Window;
  QString className() const override { return QStringLiteral("NSPanel"); }
  bool isPanel() const override { return true; }
  bool canBecomeMainWindow() const override { return false; }

  bool isFloatingPanel() const { return level() == kFloatingLevel; }
  // Floating panels stay above normal windows.
  void setFloatingPanel(bool floating) { setLevel(floating ? kFloatingLevel : kNormalLevel); }
  bool becomesKeyOnlyIfNeeded() const { return becomesKeyOnlyIfNeeded_; }
  void setBecomesKeyOnlyIfNeeded(bool onlyIfNeeded) { becomesKeyOnlyIfNeeded_ = onlyIfNeeded; }
  bool hidesOnDeactivate() const { return hidesOnDeactivate_; }
  void setHidesOnDeactivate(bool hides) { hidesOnDeactivate_ = hides; }
  // Whether the panel takes events while another window runs modally.
  bool worksWhenModal() const { return worksWhenModal_; }
  void setWorksWhenModal(bool works) { worksWhenModal_ = works; }

private:
  bool becomesKeyOnlyIfNeeded_ = false;
  bool hidesOnDeactivate_ = true;
  bool worksWhenModal_ = false;
};

} // namespace ui
