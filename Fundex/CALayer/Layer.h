#pragma once
// A layer of the layer model: a plain value that the interface layer paints. It holds
// what the model itself acts on: its timing (speed, time offset, begin time), which
// freezes and resumes its animations. Media time is the monotonic time of
// basis::Clock, so tests drive it with TestClock. A Layer is not shared between threads
// without the caller's own synchronisation.

namespace zentact {

// The current media time: basis::Clock's monotonic seconds.
double currentMediaTime();

class Layer {
public:
  double speed = 1;
  double timeOffset = 0;
  double beginTime = 0;

  // A global media time in the layer's own time space.
  double convertTime(double mediaTime) const {
    return (mediaTime - beginTime) * speed + timeOffset;
  }

  // Freezes the layer at the current moment; a paused layer stays as it is.
  void pauseAnimation();
  // Resumes a paused layer where it stopped; a running layer stays as it is.
  void resumeAnimation();
  bool isPaused() const { return speed == 0; }

  bool operator==(const Layer&) const = default;
};

} // namespace zentact
