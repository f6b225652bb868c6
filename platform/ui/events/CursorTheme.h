#pragma once
// Cursors of the X cursor theme, read from its files: Qt names the theme's cursors only
// for its own shapes, and the one-way resize arrows are not among them.
//
// The theme is $XCURSOR_THEME (else "default"), looked up along $XCURSOR_PATH (else
// ~/.local/share/icons, ~/.icons, /usr/share/icons, /usr/share/pixmaps) and through the
// themes its index.theme inherits. Of the images in the cursor file the one nearest the
// wanted size is taken, the larger on a tie. Main thread only.

#include <QImage>
#include <QPoint>
#include <QString>

#include <optional>

namespace ui::detail {

struct ThemeCursor {
  QImage image;   // premultiplied ARGB
  QPoint hotSpot; // in pixels from the top left corner
};

// The named cursor (such as "w-resize") at about size pixels; nullopt when no theme on
// the path has it or its file is malformed.
std::optional<ThemeCursor> loadThemeCursor(const QString& name, int size);

// The theme's nominal cursor size: $XCURSOR_SIZE, else 24.
int themeCursorSize();

} // namespace ui::detail
