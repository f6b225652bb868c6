#include "Kitwork/NSApplication+Windows.h"

#include "basis/dispatch/DispatchQueue.h"
#include "ui/application/Application.h"
#include "ui/window/Panel.h"
#include "ui/window/Window.h"

#include <memory>

namespace zentact {
namespace {

constexpr double kRetryInterval = 0.2;

using Completion = std::shared_ptr<std::function<void(ui::Window&)>>;

bool isMiniaturizable(const ui::Window& window) {
  return window.styleMask() & ui::Window::kMiniaturizable;
}

bool isFloatingPanel(const ui::Window& window) {
  const auto* panel = dynamic_cast<const ui::Panel*>(&window);
  return panel && panel->isFloatingPanel();
}

ui::Window* findWindow(bool mainOnly) {
  ui::Window* candidate = ui::Window::mainWindow();
  if (!candidate) candidate = ui::Window::keyWindow();
  if (!mainOnly) return candidate;
  if (candidate && isMiniaturizable(*candidate)) return candidate;
  for (ui::Window* window : ui::Window::allWindows()) {
    if (isMiniaturizable(*window) && !isFloatingPanel(*window) && !window->isSheet()) return window;
  }
  return nullptr;
}

void search(bool mainOnly, bool activated, Completion completion) {
  basis::DispatchQueue::main().async([=] {
    if (ui::Window* window = findWindow(mainOnly)) {
      (*completion)(*window);
      return;
    }
    // Activating once is enough: activating at every retry would pull the user back to
    // the application five times a second while no window exists.
    if (!activated) ui::activateApplication();
    basis::DispatchQueue::main().asyncAfter(kRetryInterval,
                                            [=] { search(false, true, completion); });
  });
}

} // namespace

void withKeyOrMainWindow(bool mainOnly, std::function<void(ui::Window&)> completion) {
  search(mainOnly, false,
         std::make_shared<std::function<void(ui::Window&)>>(std::move(completion)));
}

void withMainWindow(std::function<void(ui::Window&)> completion) {
  withKeyOrMainWindow(true, std::move(completion));
}

} // namespace zentact
