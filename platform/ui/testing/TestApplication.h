#pragma once
// For tests: the one QApplication of a test program, made offscreen on first use, on
// the test thread. Qt's own settings (the file dialog remembers its last folder) go
// under the test's private home, not the user's.

namespace ui::testing {

void ensureApplication();

} // namespace ui::testing
