#include "VantoCoreUI/Utilities/ApplicationUtilities.h"

#include "ui/text/TextView.h"
#include "ui/view/View.h"
#include "ui/window/Window.h"

namespace zentact::ApplicationUtilities {

namespace {

bool worksFor(const ui::Responder* responder, const ui::View& control) {
  if (responder == &control) return true;
  const auto* text = dynamic_cast<const ui::TextView*>(responder);
  return text && text->delegateView() == &control;
}

} // namespace

bool doesFieldHaveFocus(const ui::View& control) {
  if (const ui::Window* key = ui::Window::keyWindow())
    if (worksFor(key->firstResponder(), control)) return true;
  ui::Window* window = control.window();
  if (!window) return false;
  // Asked without creating: a control that never edited has no editor to lend.
  return worksFor(window->fieldEditor(false, &control), control);
}

} // namespace zentact::ApplicationUtilities
