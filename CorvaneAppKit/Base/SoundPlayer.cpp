#include "CorvaneAppKit/Base/SoundPlayer.h"

#include "Kitwork/NSSound+Resource.h"
#include "basis/time/Clock.h"

#include <QUrl>

namespace zentact {

SystemDNDDetector& SystemDNDDetector::shared() {
  static SystemDNDDetector detector;
  return detector;
}

bool SystemDNDDetector::isSystemDNDActive() const {
  // No focus status is reported here, so even an authorised detector sees no focus.
  return false;
}

SoundPlayer& SoundPlayer::shared() {
  static SoundPlayer player;
  return player;
}

bool SoundPlayer::playSound(const QString& name, bool skipIfInDND,
                            const QString& fallbackToDefault) {
  if (name.isEmpty()) return false;
  if (skipIfInDND && SystemDNDDetector::shared().isSystemDNDActive()) return false;
  QString fileName = QUrl::fromPercentEncoding(name.toUtf8());
  if (fileName.isEmpty()) fileName = name;
  const double now = basis::Clock::current().monotonicNow();
  if (lastSoundTime_ && lastSoundFileName_ && *lastSoundFileName_ == fileName &&
      now - *lastSoundTime_ < kSoundThreshold)
    return false;
  if (currentSound_) currentSound_->stop();
  currentSound_ = soundWithSystemOrResource(fileName);
  if (!currentSound_) {
    if (fallbackToDefault.isEmpty()) return true;
    currentSound_ = ui::Sound::named(fallbackToDefault);
    if (!currentSound_) return true;
  }
  if (!currentSound_->play()) return true;
  lastSoundTime_ = now;
  lastSoundFileName_ = fileName;
  return true;
}

void SoundPlayer::previewPlaySound(const QString& name) {
  lastSoundTime_.reset();
  lastSoundFileName_.reset();
  if (currentSound_) currentSound_->stop();
  playSound(name, false, QString());
}

} // namespace zentact
