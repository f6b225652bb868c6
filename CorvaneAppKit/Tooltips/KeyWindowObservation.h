#pragma once
// Watching a view's window resign and regain key status, as the hover tooltips do: both
// handlers are delivered on the main queue and run only while the view lives and still
// sits in the window it was watching. Main thread only.

#include "basis/notify/ObservationToken.h"

#include <functional>
#include <memory>

namespace ui {
class View;
class Window;
} // namespace ui

namespace zentact {

struct KeyWindowObservation {
  basis::ObservationToken resign;
  basis::ObservationToken become;
};

template <typename V>
KeyWindowObservation observeKeyWindow(V& view, ui::Window& window, std::function<void(V&)> onResign,
                                      std::function<void(V&)> onBecome);

// The untyped form the template calls.
KeyWindowObservation observeKeyWindowOfView(ui::View& view, ui::Window& window,
                                            std::function<void(ui::View&)> onResign,
                                            std::function<void(ui::View&)> onBecome);

template <typename V>
KeyWindowObservation observeKeyWindow(V& view, ui::Window& window, std::function<void(V&)> onResign,
                                      std::function<void(V&)> onBecome) {
  return observeKeyWindowOfView(
      view, window, [onResign](ui::View& v) { onResign(static_cast<V&>(v)); },
      [onBecome](ui::View& v) { onBecome(static_cast<V&>(v)); });
}

} // namespace zentact
