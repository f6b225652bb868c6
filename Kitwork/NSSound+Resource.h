#pragma once
// A sound by name from the application's resources, else the system's sound of that
// name. Main thread only.

#include "ui/sound/Sound.h"

namespace zentact {

// The main bundle's "<base>.caf", ".wav" or ".mp3" (the name's extension removed), first
// found; else the system sound of the full name; none when neither exists.
std::shared_ptr<ui::Sound> soundWithSystemOrResource(const QString& name);

} // namespace zentact
