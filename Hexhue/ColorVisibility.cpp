#include "Hexhue/ColorVisibility.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace zentact {

namespace {

struct Rgba {
  double r = 0, g = 0, b = 0, a = 1;
};

std::optional<Rgba> rgba(const QColor& color) {
  if (!color.isValid()) return std::nullopt;
  const QColor c = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
  float r, g, b, a;
  c.getRgbF(&r, &g, &b, &a);
  return Rgba{r, g, b, a};
}

QColor makeColor(const Rgba& c) {
  QColor out = QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
  if (!out.isValid())
    out = QColor::fromRgbF(float(std::clamp(c.r, 0.0, 1.0)), float(std::clamp(c.g, 0.0, 1.0)),
                           float(std::clamp(c.b, 0.0, 1.0)), float(std::clamp(c.a, 0.0, 1.0)));
  return out;
}

// The colour mixed with `other` by the fraction; the colour itself when it has no
// components.
QColor blended(const QColor& color, double fraction, const QColor& other) {
  const auto a = rgba(color);
  const auto b = rgba(other);
  if (!a || !b) return color;
  const double f = fraction, k = 1 - fraction;
  return makeColor(
      {a->r * k + b->r * f, a->g * k + b->g * f, a->b * k + b->b * f, a->a * k + b->a * f});
}

double backgroundLuminance(const std::optional<QColor>& background, bool inDarkMode) {
  if (background) return luminanceValue(*background);
  return inDarkMode ? 0.0 : 1.0;
}

QColor blendTowards(const QColor& color, double fg, double target, bool towardsWhite) {
  const double divisor = towardsWhite ? 1 - fg : 0 - fg;
  if (divisor == 0) return color;
  const double fraction = std::max(std::min((target - fg) / divisor + 0.0001, 1.0), 0.0);
  return blended(color, fraction, towardsWhite ? QColor(Qt::white) : QColor(Qt::black));
}

QColor blendToWhite(const QColor& color, double fg, double bg, double d) {
  return blendTowards(color, fg, std::min(bg + d, 1.0), true);
}

QColor blendToBlack(const QColor& color, double fg, double bg, double d) {
  return blendTowards(color, fg, std::max(bg - d, 0.0), false);
}

} // namespace

double luminanceValue(const QColor& color) {
  const auto c = rgba(color);
  if (!c) return 0;
  return 0.299 * c->r + 0.587 * c->g + 0.114 * c->b;
}

QColor visibleColorAgainst(const QColor& color, const std::optional<QColor>& backgroundColor,
                           bool inDarkMode, double minimumLuminanceDiff) {
  const double bg = backgroundLuminance(backgroundColor, inDarkMode);
  const double fg = luminanceValue(color);
  double d = minimumLuminanceDiff;
  if (d <= std::abs(bg - fg)) return color;
  if (bg >= 0.98 && fg >= 0.98) d = std::min(d + 0.3, 1.0);
  return bg > 0.5 ? blendToBlack(color, fg, bg, d) : blendToWhite(color, fg, bg, d);
}

QColor visibleColorPreservingDepth(const QColor& color, const std::optional<QColor>& against,
                                   bool inDarkMode, double minimumLuminanceDiff) {
  const double bg = backgroundLuminance(against, inDarkMode);
  const double fg = luminanceValue(color);
  const double d = minimumLuminanceDiff;
  if (d <= std::abs(bg - fg)) return color;
  if (fg > bg) {
    return bg + d <= 1.0 ? blendToWhite(color, fg, bg, d) : blendToBlack(color, fg, bg, d);
  }
  return bg >= d ? blendToBlack(color, fg, bg, d) : blendToWhite(color, fg, bg, d);
}

QColor adjustColorForVisibility(const QColor& color, double backgroundLuminance,
                                double byPercentage, bool inDarkMode) {
  return backgroundLuminance > 0.5
             ? makeDarker(color, backgroundLuminance, byPercentage, inDarkMode)
             : makeLighter(color, backgroundLuminance, byPercentage, inDarkMode);
}

QColor makeLighter(const QColor& color, double, double byPercentage, bool) {
  return blended(color, byPercentage, QColor(Qt::white));
}

QColor makeDarker(const QColor& color, double, double byPercentage, bool) {
  return blended(color, byPercentage, QColor(Qt::black));
}

QColor opaqueColorBlended(const QColor& color, const std::optional<QColor>& backgroundColor,
                          bool appInDarkAppearance) {
  const auto c = rgba(color);
  if (!c || c->a == 1 || c->a == 0) return color;
  const QColor background =
      backgroundColor ? *backgroundColor : QColor(appInDarkAppearance ? Qt::black : Qt::white);
  const Rgba bg = rgba(background).value_or(Rgba{0, 0, 0, 1});
  const double a = c->a;
  return makeColor(
      {c->r * a + bg.r * (1 - a), c->g * a + bg.g * (1 - a), c->b * a + bg.b * (1 - a), 1});
}

ColorComponents colorComponents(const QColor& color) {
  const auto c = rgba(color);
  if (!c) return {};
  return {c->r, c->g, c->b, c->a};
}

QColor adjustingBrightness(const QColor& color, double amount) {
  float hf = 0, sf = 0, bf = 0, af = 1;
  if (color.isValid()) color.toHsv().getHsvF(&hf, &sf, &bf, &af);
  double h = std::max<double>(hf, 0), s = sf, b = bf;
  const double l = b * (2 - s) / 2;
  if (l != 0) {
    if (l == 1) {
      s = 0;
    } else if (s > 0.01) {
      s = std::clamp(b * s / (l < 0.5 ? 2 * l : 2 - 2 * l) + std::tan(amount), 0.0, 1.0);
    }
  }
  b = std::clamp(b + amount, 0.0, 1.0);
  return QColor::fromHsvF(float(h), float(s), float(b), af);
}

std::uint32_t rgbInt(const QColor& color) {
  auto c = rgba(color);
  if (!c) return 0;
  const auto outside = [](double v) { return v < 0 || v > 1; };
  if (outside(c->r) || outside(c->g) || outside(c->b) || outside(c->a)) {
    const QColorTransform toP3 =
        QColorSpace(QColorSpace::SRgb).transformationToColorSpace(QColorSpace::DisplayP3);
    if (const auto p3 = rgba(toP3.map(color))) c = p3;
  }
  const auto channel = [](double v) {
    return static_cast<std::uint32_t>(std::clamp(v, 0.0, 1.0) * 255);
  };
  return (channel(c->r) << 16) | (channel(c->g) << 8) | channel(c->b);
}

QColor colorFromRgbInt(std::uint32_t rgbInt) {
  return QColor::fromRgbF(((rgbInt >> 16) & 0xFF) / 255.0f, ((rgbInt >> 8) & 0xFF) / 255.0f,
                          (rgbInt & 0xFF) / 255.0f, 1.0f);
}

QColor randomColor() {
  auto* random = QRandomGenerator::global();
  const int r = int(random->bounded(256)), g = int(random->bounded(256)),
            b = int(random->bounded(256));
  return QColor::fromRgbF(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
}

} // namespace zentact
