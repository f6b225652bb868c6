#pragma once
// Handing the caller a window to present on (a sheet, an alert, a panel), also when no
// window is active at the time of the call.

#include <functional>

namespace ui {
class Window;
}

namespace zentact {

// Looks on a later turn of the main queue (also when called there) for the main window,
// else the key window. With mainOnly, that window must be miniaturisable, else the first
// miniaturisable window that is neither a floating panel nor a sheet is taken. Without
// a window the application is activated once and the search repeats every 0.2 seconds,
// taking any main or key window, until one exists. The completion runs exactly once, on
// the main thread. Any thread.
void withKeyOrMainWindow(bool mainOnly, std::function<void(ui::Window&)> completion);
void withMainWindow(std::function<void(ui::Window&)> completion);

} // namespace zentact
