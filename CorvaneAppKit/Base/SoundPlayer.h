#pragma once
// Audible feedback: one short named sound at a time, the same sound not again within
// two seconds, silent during Focus when asked, with a fallback sound. The Focus state
// comes from the Do Not Disturb detector; this system reports no Focus status, so its
// authorisation stays undetermined and sounds play. Main thread only.

#include "ui/sound/Sound.h"

#include <optional>

namespace zentact {

class SystemDNDDetector {
public:
  static SystemDNDDetector& shared();
  // True only when the user authorised reading the Focus state and is focused.
  bool isSystemDNDActive() const;
};

class SoundPlayer {
public:
  static constexpr double kSoundThreshold = 2.0;
  static SoundPlayer& shared();

  // False when skipped (empty name, Focus on with skipIfInDND, or the same sound within
  // the threshold); true otherwise, also when no sound could be loaded or started.
  bool playSound(const QString& name, bool skipIfInDND, const QString& fallbackToDefault);
  // Plays the sound at once, whatever played before and whatever Focus says.
  void previewPlaySound(const QString& name);

private:
  std::optional<double> lastSoundTime_;
  std::optional<QString> lastSoundFileName_;
  std::shared_ptr<ui::Sound> currentSound_;
};

} // namespace zentact
