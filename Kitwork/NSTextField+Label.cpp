#include "Kitwork/NSTextField+Label.h"

#include "ui/appearance/Appearance.h"
#include "ui/controls/TextField.h"

namespace zentact {

void makeLabel(ui::TextField& field) {
  field.setEditable(false);
  field.setSelectable(false);
  field.setTextColor(ui::Color::labelColor().cgColor());
  field.setBackgroundColor(ui::Color::controlColor().cgColor());
  field.setDrawsBackground(false);
  field.setBezeled(false);
  field.setAlignment(ui::TextAlignment::natural);
  // The control's font is the system font at its control size.
  field.setFont(field.Control::font());
  field.setLineBreakMode(ui::LineBreakMode::clipping);
  field.cell()->setScrollable(true);
  field.cell()->setWraps(false);
}

} // namespace zentact
