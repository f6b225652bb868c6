#pragma once
// Whether a text control is being edited: the question a control asks before it lets the
// platform handle a click or a key, so that a field in the middle of an edit keeps it.
//
// Main thread only (it reads windows and their first responders).

namespace ui {
class View;
}

namespace zentact::ApplicationUtilities {

// True when the key window's first responder is a text object working for the control
// (its delegate is the control) or the control itself; otherwise true when the
// control's window already has a field editor for it (none is made) that is the control
// or works for it.
bool doesFieldHaveFocus(const ui::View& control);

} // namespace zentact::ApplicationUtilities
