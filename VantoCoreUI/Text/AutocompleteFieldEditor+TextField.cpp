// AutocompleteFieldEditor: what it asks of and tells the kit's text field.

#include "VantoCoreUI/Text/AutocompleteFieldEditor.h"

#include "CorvaneAppKit/TextFields/CQInterceptingTextView.h"
#include "CorvaneAppKit/TextFields/CQTextField.h"
#include "CorvaneAppKit/TextFields/ParagraphWritingStyle.h"
#include "ui/window/Window.h"

namespace zentact {

std::optional<bool> AutocompleteFieldEditor::textFieldAcceptsTextDrops(const ui::TextField& field) {
  if (const auto* kitField = dynamic_cast<const CQTextField*>(&field))
    return kitField->acceptsTextDrops();
  return std::nullopt;
}

basis::AttributedString AutocompleteFieldEditor::removingAutomaticDirection(
    const basis::AttributedString& text) {
  return ParagraphWritingStyle::removingAutomaticDirection(text);
}

// A press in the editor reaches the field's intercepting delegate, else its mouse-down
// closure, and then its own hook; only mouse-down events count.
void AutocompleteFieldEditor::tellTextFieldAboutClick(ui::TextField& field) {
  auto* kitField = dynamic_cast<CQTextField*>(&field);
  if (!kitField || delegate() != static_cast<ui::TextViewDelegate*>(kitField)) return;
  const ui::Event* event = delegateClickEvent();
  if (!event && window()) event = window()->currentEvent();
  if (!event) return;
  using Type = ui::Event::Type;
  if (event->type != Type::leftMouseDown && event->type != Type::rightMouseDown &&
      event->type != Type::otherMouseDown)
    return;
  const ui::Event press = *event;
  if (auto intercepting = kitField->interceptingDelegate();
      intercepting && intercepting->respondsToMouseDownInFieldEditor())
    intercepting->mouseDownInFieldEditor(this, press);
  else if (const auto& callback = kitField->onMouseDownCallback())
    callback(this, press);
  kitField->onMouseDown(this, press);
}

} // namespace zentact
