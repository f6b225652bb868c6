#include "windowing/WindowPlacement.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Shared/Utilities/WindowFrames.h"
#include "ui/window/Window.h"

namespace zentact::windowing {

double titleBarHeight(const ui::Window& window) {
  const QRectF hundred(0, 0, 100, 100);
  return WindowFrames::titleBarHeight(window.contentRectForFrameRect(hundred).height());
}

QRectF screenFrameForFrame(const ui::Window& window, const QRectF& frame) {
  std::optional<QRectF> visible;
  if (const auto screen = window.screen()) visible = screen->visibleFrame();
  return WindowFrames::screenFrameForFrame(frame, visible);
}

void forceOnScreen(ui::Window& window) {
  const QRectF frame = window.frame();
  const QRectF onScreen = screenFrameForFrame(window, frame);
  if (onScreen != frame) window.setFrame(onScreen, true);
}

void deadCenter(ui::Window& window) {
  const auto screen = window.screen();
  if (!screen) return;
  window.setFrame(WindowFrames::deadCenterFrame(window.frame(), screen->frame()), false);
}

bool addViewToTitleBar(ui::Window& window, const std::shared_ptr<ui::View>& view, double xOffset) {
  (void)view;
  (void)xOffset;
  logWarn([&] {
    return QStringLiteral("No title bar view to hold an accessory in the window \"") +
           window.title() + QStringLiteral("\": the window manager draws its title bar");
  });
  return false;
}

} // namespace zentact::windowing
