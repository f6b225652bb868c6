#pragma once
// Whether a view is being edited through its window's field editor, the editor that
// works for it, and a few state questions: effectively invisible, window main, key or on
// the active space. Main thread only.

namespace ui {
class View;
class TextView;
} // namespace ui

namespace zentact {

// True when the key window's first responder is this view or an editor working for it,
// or when the view's own window reports the view itself, or the view's current editor,
// as its field editor. False for every view while no window is key.
bool isShowingFieldEditor(const ui::View& view);
// The editor the view lent (a control being edited), else its window's field editor
// when that works for the view, else the key window's first responder when that is a
// text view working for it; none otherwise. Creates nothing.
ui::TextView* getFieldEditor(const ui::View& view);

// Hidden, fully transparent (alpha exactly 0), or inside such a view.
bool isHiddenOrAncestorInvisible(const ui::View& view);
bool windowIsMain(const ui::View& view);
bool windowIsKey(const ui::View& view);
// Without workspaces, a window that is on screen is on the active space.
bool windowIsOnActiveSpace(const ui::View& view);

} // namespace zentact
