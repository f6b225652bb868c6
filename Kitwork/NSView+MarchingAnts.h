#pragma once
// Marching ants: a dashed outline (6 on, 3 off) whose dashes crawl 9 points a second
// along the view's edge, on a shape layer on top of the view's own layer. The view must
// be layer-backed already (nothing is added to a view without a layer). The outline is
// sized once, when added. Main thread only.

#include <QPainterPath>

#include <optional>

namespace ui {
class View;
class Color;
} // namespace ui

namespace zentact {

inline constexpr const char* kMarchingAntsLayerKey = "marchingAntsLayer";
inline constexpr const char* kMarchingAntsAnimationKey = "lineDashPhase";

// Views that outline themselves their own way; an absent path takes the default
// rounded rectangle on the bounds.
class MarchingAntsPathProvider {
public:
  virtual ~MarchingAntsPathProvider() = default;
  virtual std::optional<QPainterPath> marchingAntsPath() const = 0;
};

// Adds the outline (fading in over 0.1 seconds) unless one is there already.
void addMarchingAntsAnimation(ui::View& view, const ui::Color& strokeColor, double cornerRadius,
                              double borderWidth);
// Blinks the outline twice (0.32 seconds), then removes it when asked.
void pulseAnts(ui::View& view, bool andRemove);
void removeMarchingAntsAnimation(ui::View& view);

} // namespace zentact
