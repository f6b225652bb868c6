#pragma once
// Bringing a field that just took focus into view inside its scroll view: its focus
// area (the focus-ring mask bounds, or its bounds when those are empty) grown by 5
// points on every side, scrolled as little as needed. Main thread only.

namespace ui {
class View;
}

namespace zentact {

// Nothing when the view lies in no scroll view.
void scrollFocusAreaIntoView(ui::View& view);

} // namespace zentact
