#include "Kitwork/NSView+MarchingAnts.h"

#include "Fundex/CALayer/Animation.h"
#include "Fundex/CALayer/SpecialLayers.h"
#include "Fundex/CATransaction/Transaction.h"
#include "ui/appearance/Appearance.h"
#include "ui/view/View.h"

#include <limits>

namespace zentact {
namespace {

Layer* findAntsLayer(const ui::View& view) {
  Layer* layer = view.layer();
  if (!layer) return nullptr;
  for (const auto& sublayer : layer->sublayers()) {
    if (sublayer->name() == QLatin1String(kMarchingAntsLayerKey)) return sublayer.get();
  }
  return nullptr;
}

std::shared_ptr<BasicAnimation> basic(const char* keyPath, LayerValue from, LayerValue to,
                                      double duration) {
  auto animation = std::make_shared<BasicAnimation>();
  animation->keyPath = QLatin1String(keyPath);
  animation->fromValue = std::move(from);
  animation->toValue = std::move(to);
  animation->duration = duration;
  return animation;
}

} // namespace

void addMarchingAntsAnimation(ui::View& view, const ui::Color& strokeColor, double cornerRadius,
                              double borderWidth) {
  Layer* host = view.layer();
  if (!host || findAntsLayer(view)) return;
  auto ants = std::make_shared<ShapeLayer>();
  ants->setName(QLatin1String(kMarchingAntsLayerKey));
  ants->setFrame(view.bounds());
  ants->setFillColor(std::nullopt);
  ants->setStrokeColor(strokeColor.cgColor());
  ants->setLineWidth(borderWidth);
  ants->setLineDashPattern({6, 3});

  std::optional<QPainterPath> path;
  if (const auto* provider = dynamic_cast<const MarchingAntsPathProvider*>(&view))
    path = provider->marchingAntsPath();
  if (!path) {
    path.emplace();
    path->addRoundedRect(view.bounds(), cornerRadius, cornerRadius);
  }
  ants->setPath(*path);

  auto fadeIn = basic("opacity", 0.0, 1.0, 0.1);
  double patternLength = 0;
  for (double dash : ants->lineDashPattern()) patternLength += static_cast<long long>(dash);
  auto crawl = basic(kMarchingAntsAnimationKey, 0.0, -patternLength, 1.0);
  crawl->repeatCount = std::numeric_limits<double>::infinity();

  host->addSublayer(ants);
  ants->addAnimation(crawl, QLatin1String(kMarchingAntsAnimationKey));
  ants->addAnimation(fadeIn, QStringLiteral("fadeIn"));
}

void pulseAnts(ui::View& view, bool andRemove) {
  Layer* found = findAntsLayer(view);
  if (!dynamic_cast<ShapeLayer*>(found)) return;
  std::shared_ptr<Layer> ants = found->shared_from_this();
  Transaction::begin();
  auto pulse = basic("opacity", 1.0, 0.0, 0.08);
  pulse->timingFunction = TimingFunction::easeOut();
  pulse->autoreverses = true;
  pulse->isRemovedOnCompletion = false;
  pulse->repeatCount = 2;
  if (andRemove) Transaction::setCompletionBlock([ants] { ants->removeFromSuperlayer(); });
  ants->addAnimation(pulse, QStringLiteral("pulse"));
  Transaction::commit();
}

void removeMarchingAntsAnimation(ui::View& view) {
  if (Layer* ants = findAntsLayer(view)) ants->removeFromSuperlayer();
}

} // namespace zentact
