#pragma once
// Confetti on a layer-backed view: a particle emitter added as a sublayer of the view's
// layer, started at full rate and tapering to nothing over five seconds, optionally
// started again twelve seconds after each burst, stopped and removed. Every emitter
// sublayer of the view counts, whoever added it. A view without a layer gets nothing.
//
// The particle images are "<name>.png" in the "Confetti" resource bundle of the main
// bundle; without them particles draw as small squares. Main thread only.

#include <QImage>

#include <optional>

namespace ui {
class View;
}

namespace zentact {

enum class ConfettiType { confetti = 0, star = 1, diamond = 2, triangle = 3, percentage = 4 };
// None for a raw value outside 0 to 4.
std::optional<ConfettiType> confettiTypeFromRawValue(int rawValue);
// The particle image of a type; a null image when the bundle or file is missing.
QImage confettiImage(ConfettiType type);

inline constexpr double kConfettiFadeDuration = 5.0;
inline constexpr double kConfettiRestartDelay = 12.0;

// Adds an emitter of five coloured cells (each at half the birth rate), not emitting yet.
void addConfetti(ui::View& view, ConfettiType type, double birthRate);
// Starts every emitter; with `repeats`, the next burst follows 12 seconds after this one
// has faded, until stopped.
void startConfetti(ui::View& view, bool repeats = true);
// Cancels a pending restart (and one a fade still running would schedule) and stops
// every emitter; `delayRestart` also holds their next particles back two seconds.
void stopConfetti(ui::View& view, bool delayRestart);
void removeConfetti(ui::View& view);
// Lays the emitters out again for the view's current frame.
void repositionConfetti(ui::View& view);

} // namespace zentact
