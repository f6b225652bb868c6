#include "Fundex/CALayer/Layer.h"

#include "basis/time/Clock.h"

namespace zentact {

double currentMediaTime() {
  return basis::Clock::current().monotonicNow();
}

void Layer::pauseAnimation() {
  if (speed == 0) return;
  const double pausedTime = convertTime(currentMediaTime());
  speed = 0;
  timeOffset = pausedTime;
}

void Layer::resumeAnimation() {
  if (speed != 0) return;
  const double pausedTime = timeOffset;
  speed = 1;
  timeOffset = 0;
  beginTime = 0;
  beginTime = convertTime(currentMediaTime()) - pausedTime;
}

} // namespace zentact
