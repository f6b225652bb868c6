#pragma once
// Turning a text field into a label. Main thread only.

namespace ui {
class TextField;
}

namespace zentact {

// Not editable or selectable; label colour on no background, without a bezel; natural
// alignment; the system font at the field's control size; one clipped line.
void makeLabel(ui::TextField& field);

} // namespace zentact
