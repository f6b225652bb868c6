#include "Hexhue/ColorHexBridge.h"

#include <cmath>

namespace zentact::ColorHex {

namespace {

std::optional<std::uint8_t> toByte(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  if (v > 1) return 255;
  return static_cast<std::uint8_t>(std::lround(std::max(v, 0.0) * 255));
}

struct Bytes {
  std::uint8_t r, g, b, a;
};

std::optional<Bytes> bytesOf(const QColor& color) {
  if (!color.isValid()) return std::nullopt;
  // Extended components survive the conversion; they clamp to a byte below.
  const QColor c = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
  float r, g, b, a;
  c.getRgbF(&r, &g, &b, &a);
  const auto rb = toByte(r), gb = toByte(g), bb = toByte(b), ab = toByte(a);
  if (!rb || !gb || !bb || !ab) return std::nullopt;
  return Bytes{*rb, *gb, *bb, *ab};
}

QColor fromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  return QColor::fromRgbF(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

} // namespace

std::optional<QColor> colorFromSRGBHex(const QString& text, AlphaPolicy alphaPolicy) {
  const auto canonical = canonicalize(text, alphaPolicy);
  if (!canonical) return std::nullopt;
  const auto c = components(*canonical);
  if (!c) return std::nullopt;
  return fromBytes(c->red, c->green, c->blue, c->alpha);
}

std::optional<QString> srgbHexString(const QColor& color, AlphaPolicy alphaPolicy) {
  const auto b = bytesOf(color);
  if (!b) return std::nullopt;
  if (alphaPolicy == AlphaPolicy::retain) {
    if (b->a == 0) return std::nullopt;
    return b->a == 255 ? hexString(b->r, b->g, b->b) : hexString(b->r, b->g, b->b, b->a);
  }
  return canonicalize(hexString(b->r, b->g, b->b, b->a), alphaPolicy);
}

std::optional<QColor> srgbOpaqueColor(const QString& text) {
  const auto canonical = canonicalize(text, AlphaPolicy::flatten);
  if (!canonical) return std::nullopt;
  const auto c = components(*canonical);
  if (!c) return std::nullopt;
  return fromBytes(c->red, c->green, c->blue, 255);
}

QString hex(const QColor& color) {
  const auto b = bytesOf(color);
  if (!b || b->a == 0) return {};
  return b->a == 255 ? hexString(b->r, b->g, b->b) : hexString(b->r, b->g, b->b, b->a);
}

std::optional<QColor> colorFromHex(const QString& text) {
  const auto c = components(text);
  if (!c || c->alpha == 0) return std::nullopt;
  return fromBytes(c->red, c->green, c->blue, c->alpha);
}

} // namespace zentact::ColorHex

namespace zentact {

std::optional<std::uint32_t> ColorHexBridge::rgbIntDroppingAlpha(
    const std::optional<QString>& hex) {
  if (!hex) return std::nullopt;
  return ColorHex::rgbIntDroppingAlpha(*hex);
}

QString ColorHexBridge::hexString(std::uint32_t rgbInt, bool includingAlpha) {
  return ColorHex::hexString(rgbInt, includingAlpha);
}

std::optional<QColor> ColorHexBridge::color(const std::optional<QString>& srgbHex,
                                            bool preservingAlpha) {
  if (!srgbHex) return std::nullopt;
  return ColorHex::colorFromSRGBHex(
      *srgbHex, preservingAlpha ? ColorHex::AlphaPolicy::retain : ColorHex::AlphaPolicy::drop);
}

std::optional<QString> ColorHexBridge::srgbHexString(const QColor& color, bool preservingAlpha) {
  return ColorHex::srgbHexString(
      color, preservingAlpha ? ColorHex::AlphaPolicy::retain : ColorHex::AlphaPolicy::drop);
}

} // namespace zentact
