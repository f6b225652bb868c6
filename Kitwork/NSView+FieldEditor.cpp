#include "Kitwork/NSView+FieldEditor.h"

#include "ui/text/FieldEditor.h"
#include "ui/text/TextView.h"
#include "ui/window/Window.h"

namespace zentact {
namespace {

ui::TextView* windowEditorFor(const ui::View& view) {
  return view.window() ? view.window()->fieldEditor(false, &view) : nullptr;
}

ui::Responder* keyFirstResponder() {
  ui::Window* key = ui::Window::keyWindow();
  return key ? key->firstResponder() : nullptr;
}

} // namespace

bool isShowingFieldEditor(const ui::View& view) {
  ui::Responder* first = keyFirstResponder();
  if (!first) return false;
  const auto* editor = dynamic_cast<const ui::TextView*>(first);
  if (editor && editor->delegateView() == &view) return true;
  if (first == &view) return true;
  const ui::TextView* windowEditor = windowEditorFor(view);
  if (windowEditor && static_cast<const ui::View*>(windowEditor) == &view) return true;
  const ui::TextView* current = ui::currentEditor(view);
  return current && (current == first || current == windowEditor);
}

ui::TextView* getFieldEditor(const ui::View& view) {
  if (ui::TextView* current = ui::currentEditor(view)) return current;
  if (ui::TextView* editor = windowEditorFor(view); editor && editor->delegateView() == &view)
    return editor;
  auto* first = dynamic_cast<ui::TextView*>(keyFirstResponder());
  if (first && first->delegateView() == &view) return first;
  return nullptr;
}

bool isHiddenOrAncestorInvisible(const ui::View& view) {
  for (const ui::View* v = &view; v; v = v->superview())
    if (v->isHidden() || v->alphaValue() == 0) return true;
  return false;
}

bool windowIsMain(const ui::View& view) {
  return view.window() && view.window()->isMainWindow();
}

bool windowIsKey(const ui::View& view) {
  return view.window() && view.window()->isKeyWindow();
}

bool windowIsOnActiveSpace(const ui::View& view) {
  return view.window() && view.window()->isVisible();
}

} // namespace zentact
