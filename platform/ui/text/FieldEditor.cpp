#include "ui/text/FieldEditor.h"

#include "ui/text/TextView.h"
#include "ui/window/Window.h"

namespace ui {

TextView* Window::fieldEditor(bool create, const Responder* client) {
  if (delegate_) {
    if (TextView* own = delegate_->windowWillReturnFieldEditor(*this, client)) return own;
  }
  if (!fieldEditor_ && create) {
    auto editor = std::make_shared<TextView>();
    editor->setFieldEditor(true);
    editor->setRichText(false);
    editor->setVerticallyResizable(false);
    fieldEditor_ = editor;
  }
  return static_cast<TextView*>(fieldEditor_.get());
}

TextView* beginFieldEditing(View& control, TextViewDelegate* delegate,
                            const basis::AttributedString& text) {
  Window* window = control.window();
  if (!window) return nullptr;
  TextView* editor = window->fieldEditor(true, &control);
  if (View* other = editor->superview(); other && other != &control) endFieldEditing(*other);
  editor->setDelegate(nullptr);
  editor->setAttributedString(text);
  editor->setFrame(control.bounds());
  if (editor->superview() != &control)
    control.addSubview(std::static_pointer_cast<View>(editor->shared_from_this()));
  editor->setDelegate(delegate);
  editor->setSelectedRange(text.fullRange());
  if (window->firstResponder() != editor && !window->makeFirstResponder(editor)) {
    editor->removeFromSuperview();
    editor->setDelegate(nullptr);
    return nullptr;
  }
  return editor;
}

TextView* currentEditor(const View& control) {
  Window* window = control.window();
  if (!window) return nullptr;
  TextView* editor = window->fieldEditor(false, &control);
  return editor && editor->superview() == &control ? editor : nullptr;
}

void endFieldEditing(View& control) {
  TextView* editor = currentEditor(control);
  if (!editor) return;
  Window* window = control.window();
  // Told before: ending the lending is not another end of editing.
  editor->setDelegate(nullptr);
  // While the editor resigns, the window is already moving the focus elsewhere.
  if (!window->isFirstResponderResigning()) {
    if (window->firstResponder() == editor) window->makeFirstResponder(&control);
    if (window->firstResponder() == editor) window->makeFirstResponder(nullptr);
  }
  const std::shared_ptr<View> keep = editor->shared_from_this();
  editor->removeFromSuperview();
}

} // namespace ui
