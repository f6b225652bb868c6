#pragma once
// Small controls of the application's windows:
// - ClickThruTabView: the empty content area of the selected tab lets clicks through to
//   the views behind the tab view; controls inside the content still take them.
// - MenuTrackingButton: a left or right mouse-down goes at once to showMenuOnClick, with
//   the click placed at the button's centre (window coordinates) whatever its position,
//   and the press ends there (no tracking).
// - newLabel / newWrappingLabel: plain and wrapping text labels.
// - travelTimeFormatter: the shared formatter of travel times (medium units, whole
//   numbers), made once on first use.
//
// Main thread only, but for the formatter, which any thread may use.

#include "basis/time/MeasureFormatter.h"
#include "ui/containers/TabView.h"
#include "ui/controls/Control.h"
#include "ui/controls/TextField.h"

#include <functional>

namespace zentact {

class ClickThruTabView : public ui::TabView {
public:
  using ui::TabView::TabView;
  QString className() const override { return QStringLiteral("VantoCore.ClickThruTabView"); }
  ui::View* hitTest(const QPointF& pointInSuperview) override;
};

class MenuTrackingButton : public ui::Button {
public:
  using ui::Button::Button;
  QString className() const override { return QStringLiteral("VantoCore.MenuTrackingButton"); }
  std::function<void(const ui::Event&)> showMenuOnClick;
  void mouseDown(const ui::Event& event) override;
  void rightMouseDown(const ui::Event& event) override;

private:
  void report(const ui::Event& event);
};

// A plain label: not editable or selectable, label colour, no background or bezel,
// natural alignment, the system font, clipped to one line.
std::shared_ptr<ui::TextField> newLabel(const QString& text);
// The same label, wrapping its lines by word.
std::shared_ptr<ui::TextField> newWrappingLabel(const QString& text);

const basis::MeasureFormatter& travelTimeFormatter();

} // namespace zentact
