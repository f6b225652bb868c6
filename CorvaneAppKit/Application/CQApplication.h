#pragma once
// The kit's application class: the application object programs built on the kit make.
// It adds nothing of its own yet. Main thread.

#include "ui/application/Application.h"

namespace zentact {

class CQApplication : public ui::Application {};

} // namespace zentact
