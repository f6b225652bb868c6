#pragma once
// The one place through which the kit's controls reach the pasteboard, with a
// pasteboard the owner may put in place of the general one (a private named pasteboard),
// and a view controller that shows a view it is given. Main thread only.

#include "ui/window/ViewController.h"

namespace ui {
class Pasteboard;
}

namespace zentact {

class CQClipboard {
public:
  // The injected pasteboard when one is set, else the general one (looked up each time).
  static ui::Pasteboard& pasteboard();
  static ui::Pasteboard* injectedPasteboard();
  // Whoever sets it clears it again (nullptr returns readers to the general pasteboard).
  static void setInjectedPasteboard(ui::Pasteboard* pasteboard);
};

class CQCustomContentViewController : public ui::ViewController {
public:
  explicit CQCustomContentViewController(std::shared_ptr<ui::View> customContent)
      : customContent_(std::move(customContent)) {}
  const std::shared_ptr<ui::View>& customContent() const { return customContent_; }
  // Shows the given view; a controller made without one stops the program.
  void loadView() override;

private:
  std::shared_ptr<ui::View> customContent_;
};

} // namespace zentact
