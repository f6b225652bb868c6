#include "Kitwork/NSView+Confetti.h"

#include "Fundex/CALayer/Animation.h"
#include "Fundex/CALayer/EmitterLayer.h"
#include "Fundex/CATransaction/Transaction.h"
#include "basis/bundle/Bundle.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/dispatch/DispatchWorkItem.h"
#include "ui/view/View.h"

#include <cmath>
#include <numbers>
#include <unordered_map>

namespace zentact {
namespace {

const char* imageName(ConfettiType type) {
  switch (type) {
    case ConfettiType::confetti:
      return "confetti";
    case ConfettiType::star:
      return "star";
    case ConfettiType::diamond:
      return "diamond";
    case ConfettiType::triangle:
      return "triangle";
    case ConfettiType::percentage:
      return "percentage";
  }
  return "confetti";
}

const QColor kColors[] = {
    QColor::fromRgbF(0.95f, 0.40f, 0.27f), QColor::fromRgbF(1.00f, 0.78f, 0.36f),
    QColor::fromRgbF(0.48f, 0.78f, 0.64f), QColor::fromRgbF(0.30f, 0.76f, 0.85f),
    QColor::fromRgbF(0.58f, 0.39f, 0.55f),
};

// What a view's confetti keeps between calls: the pending restart, and a generation
// that a stop moves on, so a fade that ends after the stop schedules nothing.
struct ConfettiState {
  basis::WorkItemPtr pendingStart;
  std::uint64_t generation = 0;
};

std::unordered_map<const ui::View*, ConfettiState>& states() {
  static std::unordered_map<const ui::View*, ConfettiState> map;
  return map;
}

std::vector<EmitterLayer*> emitters(const ui::View& view) {
  std::vector<EmitterLayer*> found;
  if (Layer* layer = view.layer()) {
    for (const auto& sublayer : layer->sublayers())
      if (auto* emitter = dynamic_cast<EmitterLayer*>(sublayer.get())) found.push_back(emitter);
  }
  return found;
}

void placeEmitter(EmitterLayer& emitter, const QSizeF& frameSize, double emitterWidth) {
  const double w = frameSize.width(), h = frameSize.height();
  emitter.setAnchorPoint(QPointF(w * 0.5, h * 0.5));
  emitter.setEmitterSize(QSizeF(emitterWidth, 0));
  emitter.setEmitterShape(EmitterLayer::Shape::line);
  emitter.setEmitterPosition(QPointF(w * 0.5, -h));
}

EmitterCell makeCell(const std::optional<QColor>& color, ConfettiType type, double birthRate) {
  EmitterCell cell;
  cell.birthRate = float(birthRate * 0.5);
  cell.lifetime = 8.0;
  cell.lifetimeRange = 0;
  if (color) cell.color = *color;
  cell.velocity = 150;
  cell.velocityRange = 45;
  cell.emissionLongitude = std::numbers::pi;
  cell.emissionRange = std::numbers::pi / 4;
  cell.spin = 1.75;
  cell.spinRange = 5.0;
  cell.scaleRange = 0.5;
  cell.scaleSpeed = -0.05;
  cell.contents = confettiImage(type);
  return cell;
}

// After a burst has faded: schedule the next one when asked and not stopped since.
void checkRestart(std::weak_ptr<ui::View> weakView, std::weak_ptr<Layer> weakEmitter, bool repeats,
                  std::uint64_t generation) {
  const auto view = weakView.lock();
  if (!view) return;
  const auto emitter = std::static_pointer_cast<EmitterLayer>(weakEmitter.lock());
  const double rate = emitter ? emitter->presentedBirthRate() : 0;
  ConfettiState& state = states()[view.get()];
  if (int(rate) != 0 || !repeats || state.generation != generation) return;
  if (state.pendingStart) state.pendingStart->cancel();
  state.pendingStart = std::make_shared<basis::DispatchWorkItem>([weakView] {
    if (const auto v = weakView.lock()) startConfetti(*v);
  });
  basis::DispatchQueue::main().asyncAfter(kConfettiRestartDelay, state.pendingStart);
}

} // namespace

std::optional<ConfettiType> confettiTypeFromRawValue(int rawValue) {
  if (rawValue < 0 || rawValue > 4) return std::nullopt;
  return static_cast<ConfettiType>(rawValue);
}

QImage confettiImage(ConfettiType type) {
  const auto bundle =
      basis::Bundle::main().pathForResource(QStringLiteral("Confetti"), QStringLiteral("bundle"));
  if (!bundle) return QImage();
  return QImage(*bundle + QLatin1Char('/') + QLatin1String(imageName(type)) +
                QLatin1String(".png"));
}

void addConfetti(ui::View& view, ConfettiType type, double birthRate) {
  Layer* layer = view.layer();
  if (!layer) return;
  auto emitter = std::make_shared<EmitterLayer>();
  const QSizeF size = view.frame().size();
  placeEmitter(*emitter, size, size.width());
  emitter->setBirthRate(0);
  emitter->beginTime = currentMediaTime();
  emitter->setTransform(geometry::Transform3D::makeRotation(std::numbers::pi, 1, 0, 0));
  std::vector<EmitterCell> cells;
  for (const QColor& color : kColors) cells.push_back(makeCell(color, type, birthRate));
  emitter->setEmitterCells(std::move(cells));
  layer->addSublayer(emitter);
}

void startConfetti(ui::View& view, bool repeats) {
  const auto found = emitters(view);
  if (found.empty()) return;
  const std::uint64_t generation = states()[&view].generation;
  bool first = true;
  for (EmitterLayer* emitter : found) {
    emitter->beginTime = currentMediaTime();
    emitter->setBirthRate(1.0f);
    emitter->removeAllAnimations();
    Transaction::begin();
    if (first) {
      std::weak_ptr<ui::View> weakView = view.weak_from_this();
      std::weak_ptr<Layer> weakEmitter = emitter->weak_from_this();
      Transaction::setCompletionBlock([=] {
        basis::DispatchQueue::main().async(
            [=] { checkRestart(weakView, weakEmitter, repeats, generation); });
      });
      first = false;
    }
    auto extinguish = std::make_shared<BasicAnimation>();
    extinguish->keyPath = QStringLiteral("birthRate");
    extinguish->duration = kConfettiFadeDuration;
    extinguish->fromValue = 1.0;
    extinguish->toValue = 0.0;
    extinguish->repeatCount = 0;
    extinguish->autoreverses = false;
    extinguish->fillMode = Animation::FillMode::forwards;
    extinguish->isRemovedOnCompletion = false;
    emitter->addAnimation(extinguish, QStringLiteral("extinguish"));
    Transaction::commit();
  }
}

void stopConfetti(ui::View& view, bool delayRestart) {
  if (auto it = states().find(&view); it != states().end()) {
    if (it->second.pendingStart) it->second.pendingStart->cancel();
    it->second.pendingStart.reset();
    ++it->second.generation;
  }
  for (EmitterLayer* emitter : emitters(view)) {
    emitter->setBirthRate(0);
    if (delayRestart) emitter->beginTime = currentMediaTime() + 2.0;
    emitter->removeAllAnimations();
  }
}

void removeConfetti(ui::View& view) {
  stopConfetti(view, true);
  for (EmitterLayer* emitter : emitters(view)) emitter->removeFromSuperlayer();
  states().erase(&view);
}

void repositionConfetti(ui::View& view) {
  for (EmitterLayer* emitter : emitters(view))
    placeEmitter(*emitter, view.frame().size(), view.bounds().width());
}

} // namespace zentact
