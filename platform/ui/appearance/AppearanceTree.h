#pragma once
// Inside ui: how a change of the application's appearance reaches the views. Every
// window registers itself; the change walks each window's view tree.

namespace ui::detail {

void applicationAppearanceChanged();

} // namespace ui::detail
