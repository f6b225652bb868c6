#include "VantoCoreUI/Controls/SmallControls.h"

#include "Fundex/Font/FontStringForm.h"
#include "ui/appearance/Appearance.h"

namespace zentact {

ui::View* ClickThruTabView::hitTest(const QPointF& pointInSuperview) {
  ui::View* hit = ui::TabView::hitTest(pointInSuperview);
  const ui::TabViewItem* selected = selectedTabViewItem();
  if (hit && selected && selected->view() && hit == selected->view().get()) return nullptr;
  return hit;
}

void MenuTrackingButton::report(const ui::Event& event) {
  ui::Event centred = event;
  centred.locationInWindow = convertPointTo(bounds().center(), nullptr);
  if (showMenuOnClick) showMenuOnClick(centred);
}

void MenuTrackingButton::mouseDown(const ui::Event& event) {
  report(event);
}

void MenuTrackingButton::rightMouseDown(const ui::Event& event) {
  report(event);
}

std::shared_ptr<ui::TextField> newLabel(const QString& text) {
  auto label = std::make_shared<ui::TextField>();
  label->setEditable(false);
  label->setSelectable(false);
  label->setTextColor(ui::Color::labelColor().cgColor());
  label->setDrawsBackground(false);
  label->setBezeled(false);
  label->setAlignment(attributed::TextAlignment::natural);
  label->setFont(fonts::systemFont(fonts::systemFontSize()));
  label->setLineBreakMode(ui::LineBreakMode::clipping);
  label->setUsesSingleLineMode(true);
  label->setStringValue(text);
  return label;
}

std::shared_ptr<ui::TextField> newWrappingLabel(const QString& text) {
  auto label = newLabel(text);
  label->setLineBreakMode(ui::LineBreakMode::wordWrapping);
  label->setUsesSingleLineMode(false);
  return label;
}

const basis::MeasureFormatter& travelTimeFormatter() {
  static const basis::MeasureFormatter formatter(basis::Locale::current(),
                                                 basis::MeasureFormatter::Width::shortWidth, 0);
  return formatter;
}

} // namespace zentact
