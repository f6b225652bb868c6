#include "Fundex/CALayer/EmitterLayer.h"

#include "Fundex/CALayer/FrameTicker.h"

#include <QPainter>

#include <cmath>

namespace zentact {

void EmitterLayer::setEmitterCells(std::vector<EmitterCell> cells) {
  cells_ = std::move(cells);
  owed_.assign(cells_.size(), 0);
  // Each cell's image tinted once with its colour (multiplied, keeping its alpha).
  tinted_.clear();
  for (const EmitterCell& c : cells_) {
    if (c.contents.isNull()) {
      tinted_.emplace_back();
      continue;
    }
    QImage tinted = c.contents.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
      QPainter t(&tinted);
      t.setCompositionMode(QPainter::CompositionMode_Multiply);
      t.fillRect(tinted.rect(), c.color);
      t.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      t.drawImage(0, 0, c.contents);
    }
    tinted_.push_back(tinted);
  }
  startTicking();
}

void EmitterLayer::setBirthRate(float rate) {
  birthRate_ = rate;
  startTicking();
}

double EmitterLayer::presentedBirthRate() const {
  const LayerValue value = presentedValue(QStringLiteral("birthRate"), currentMediaTime());
  return std::holds_alternative<double>(value) ? std::get<double>(value) : birthRate_;
}

LayerValue EmitterLayer::customValue(const QString& key) const {
  if (key == QLatin1String("birthRate")) return double(birthRate_);
  return Layer::customValue(key);
}

bool EmitterLayer::setCustomValue(const QString& key, const LayerValue& value) {
  if (key != QLatin1String("birthRate") || !std::holds_alternative<double>(value)) return false;
  setBirthRate(float(std::get<double>(value)));
  return true;
}

void EmitterLayer::setSeed(std::uint32_t seed) {
  seed_ = seed;
  random_.seed(seed);
}

double EmitterLayer::spread(double value, double range) {
  if (range == 0) return value;
  std::uniform_real_distribution<double> d(-range, range);
  return value + d(random_);
}

void EmitterLayer::advance(double seconds) {
  if (seconds <= 0) return;
  // Age and move what lives, then drop what has lived out.
  for (Particle& p : particles_) {
    const EmitterCell& c = cells_[p.cell];
    p.age += seconds;
    p.velocity += QPointF(c.xAcceleration, c.yAcceleration) * seconds;
    p.position += p.velocity * seconds;
    p.angle += p.spin * seconds;
    p.scale = std::max(0.0, p.scale + c.scaleSpeed * seconds);
    p.alpha = std::clamp(p.alpha + c.alphaSpeed * seconds, 0.0, 1.0);
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  const double rate = presentedBirthRate();
  if (rate <= 0) return;
  std::uniform_real_distribution<double> unit(0, 1);
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const EmitterCell& c = cells_[i];
    owed_[i] += c.birthRate * rate * seconds;
    while (owed_[i] >= 1) {
      owed_[i] -= 1;
      Particle p;
      p.cell = i;
      p.lifetime = std::max(0.0, spread(c.lifetime, c.lifetimeRange)) * lifetime_;
      if (p.lifetime <= 0) continue;
      const double u = unit(random_), v = unit(random_);
      switch (shape_) {
        case Shape::point:
          p.position = position_;
          break;
        case Shape::line:
          p.position = position_ + QPointF((u - 0.5) * size_.width(), 0);
          break;
        case Shape::rectangle:
          p.position = position_ + QPointF((u - 0.5) * size_.width(), (v - 0.5) * size_.height());
          break;
        case Shape::circle: {
          const double r = size_.width() / 2 * std::sqrt(u), a = v * 2 * 3.141592653589793;
          p.position = position_ + QPointF(r * std::cos(a), r * std::sin(a));
          break;
        }
      }
      const double speed = spread(c.velocity, c.velocityRange);
      const double direction = spread(c.emissionLongitude, c.emissionRange);
      p.velocity = QPointF(speed * std::cos(direction), speed * std::sin(direction));
      p.spin = spread(c.spin, c.spinRange);
      p.scale = std::max(0.0, spread(c.scale, c.scaleRange));
      particles_.push_back(p);
    }
  }
}

void EmitterLayer::startTicking() {
  std::weak_ptr<Layer> weak = weak_from_this();
  if (ticking_ || weak.expired() || (birthRate_ <= 0 && particles_.empty())) return;
  ticking_ = true;
  lastStep_ = currentMediaTime();
  FrameTicker::shared().add([weak](double now) {
    const auto layer = std::static_pointer_cast<EmitterLayer>(weak.lock());
    if (!layer) return false;
    layer->advance(now - layer->lastStep_);
    layer->lastStep_ = now;
    layer->changed();
    layer->ticking_ = layer->presentedBirthRate() > 0 || !layer->particles_.empty();
    return layer->ticking_;
  });
}

void EmitterLayer::drawInContext(QPainter& painter) {
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (const Particle& p : particles_) {
    const EmitterCell& c = cells_[p.cell];
    painter.save();
    painter.translate(p.position);
    painter.rotate(p.angle * 180 / 3.141592653589793);
    painter.scale(p.scale, p.scale);
    painter.setOpacity(p.alpha * c.color.alphaF());
    const QImage& tinted = tinted_[p.cell];
    if (tinted.isNull()) {
      painter.fillRect(QRectF(-2, -2, 4, 4), c.color);
    } else {
      const QSizeF s = QSizeF(tinted.size()) / tinted.devicePixelRatio();
      painter.drawImage(QRectF(QPointF(-s.width() / 2, -s.height() / 2), s), tinted);
    }
    painter.restore();
  }
  painter.restore();
}

} // namespace zentact
