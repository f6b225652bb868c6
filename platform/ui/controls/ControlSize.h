#pragma once
// The sizes controls and scrollers come in (the original platform's numbers).

namespace ui {

enum class ControlSize { regular = 0, small = 1, mini = 2, large = 3 };

} // namespace ui
