#pragma once
// A particle emitter layer: while its birth rate is above zero, each cell gives birth
// to particles along the emitter's shape (a point, a line, a rectangle or a circle
// around emitterPosition, emitterSize wide), which fly off with the cell's velocity
// and acceleration, spin, scale and fade until their lifetime ends. The frame ticker
// steps the particles while any live or are being born, and the layer repaints each
// frame; particles draw as the cell's image (or a small square) tinted with its colour.
//
// Random spreads come from a generator seeded with seed(), so a run is repeatable.
// Main thread only, like every layer.

#include "Fundex/CALayer/Layer.h"

#include <QImage>

#include <cstdint>
#include <random>
#include <vector>

namespace zentact {

struct EmitterCell {
  QString name;
  QImage contents;
  QColor color{255, 255, 255};
  // Particles per second, and each one's seconds to live (± range).
  double birthRate = 0;
  double lifetime = 0;
  double lifetimeRange = 0;
  // Points per second (± range), in the direction of emissionLongitude (radians from
  // +x, towards +y) spread by ± emissionRange.
  double velocity = 0;
  double velocityRange = 0;
  double emissionLongitude = 0;
  double emissionRange = 0;
  double xAcceleration = 0;
  double yAcceleration = 0;
  // Radians per second (± range).
  double spin = 0;
  double spinRange = 0;
  double scale = 1;
  double scaleRange = 0;
  double scaleSpeed = 0;
  double alphaSpeed = 0;
};

class EmitterLayer : public Layer {
public:
  enum class Shape { point, line, rectangle, circle };
  struct Particle {
    std::size_t cell;
    QPointF position;
    QPointF velocity;
    double age = 0;
    double lifetime = 0;
    double angle = 0;
    double spin = 0;
    double scale = 1;
    double alpha = 1;
  };

  QString className() const override { return QStringLiteral("CAEmitterLayer"); }

  const std::vector<EmitterCell>& emitterCells() const { return cells_; }
  void setEmitterCells(std::vector<EmitterCell> cells);
  QPointF emitterPosition() const { return position_; }
  void setEmitterPosition(const QPointF& position) { position_ = position; }
  QSizeF emitterSize() const { return size_; }
  void setEmitterSize(const QSizeF& size) { size_ = size; }
  Shape emitterShape() const { return shape_; }
  void setEmitterShape(Shape shape) { shape_ = shape; }
  // Multiplies every cell's birth rate; 0 stops new births (live particles finish).
  // Animatable under the key "birthRate": births follow the presented rate.
  float birthRate() const { return birthRate_; }
  void setBirthRate(float rate);
  // The rate that births follow now: the model's, or what its animations show.
  double presentedBirthRate() const;
  // Multiplies every particle's lifetime.
  float lifetime() const { return lifetime_; }
  void setLifetime(float lifetime) { lifetime_ = lifetime; }
  std::uint32_t seed() const { return seed_; }
  void setSeed(std::uint32_t seed);

  const std::vector<Particle>& particles() const { return particles_; }
  // Moves the simulation on by seconds (the frame ticker calls it).
  void advance(double seconds);

  bool drawsContent() const override { return !particles_.empty(); }
  void drawInContext(QPainter& painter) override;

protected:
  LayerValue customValue(const QString& key) const override;
  bool setCustomValue(const QString& key, const LayerValue& value) override;

private:
  void startTicking();
  double spread(double value, double range);

  std::vector<EmitterCell> cells_;
  std::vector<double> owed_; // fractional births carried to the next step, per cell
  std::vector<QImage> tinted_;
  QPointF position_;
  QSizeF size_;
  Shape shape_ = Shape::point;
  float birthRate_ = 1;
  float lifetime_ = 1;
  std::uint32_t seed_ = 0;
  std::mt19937 random_;
  std::vector<Particle> particles_;
  bool ticking_ = false;
  double lastStep_ = 0;
};

} // namespace zentact
