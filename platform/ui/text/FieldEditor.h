#pragma once
// Lending a window's field editor to a control: the one text view that edits whichever
// text control of the window is being edited. The control gives it its text and is its
// delegate; the editor lies over the control (as its subview) and is the window's first
// responder while it edits. Return, Tab and Shift-Tab end the editing with their
// movement codes (TextView::endEditing): the control, told by textDidEndEditing, ends
// the lending with endFieldEditing.
//
// Main thread only.

#include "basis/values/AttributedString.h"

namespace ui {

class View;
class TextView;
class TextViewDelegate;

// The window's field editor for the control, given the text (selected entirely), laid
// over the control's bounds, with the delegate, made first responder. nullptr when the
// control has no window or the window would not make the editor first responder.
TextView* beginFieldEditing(View& control, TextViewDelegate* delegate,
                            const basis::AttributedString& text);
// The field editor working for the control now, if any.
TextView* currentEditor(const View& control);
// Takes the editor away from the control (its delegate cleared); the window's first
// responder becomes the control when the editor was first responder (unless the window
// is already taking the focus from the editor).
void endFieldEditing(View& control);

} // namespace ui
