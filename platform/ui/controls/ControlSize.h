#pragma once
// The sizes of controls and scrollers, shared by both.

namespace ui {

enum class ControlSize { regular = 0, small = 1, mini = 2, large = 3 };

} // namespace ui
