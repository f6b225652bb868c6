#include "Hexhue/ColorHex.h"

namespace zentact::ColorHex {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

QString trimmedWithoutHash(const QString& text) {
  QString s = text.trimmed();
  if (s.startsWith(QLatin1Char('#'))) s.remove(0, 1);
  return s;
}

// c × a/255 + 255 × (1 − a/255), rounded, in integers.
std::uint8_t overWhite(std::uint8_t c, std::uint8_t a) {
  return static_cast<std::uint8_t>((c * a + 255 * (255 - a) + 127) / 255);
}

std::uint32_t pack(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
}

} // namespace

QString Components::canonicalHex() const {
  return hasExplicitAlpha ? hexString(red, green, blue, alpha) : hexString(red, green, blue);
}

QString Components::opaqueHex() const {
  return hexString(red, green, blue);
}

QString hexString(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
  return QString::asprintf("#%02X%02X%02X%02X", red, green, blue, alpha);
}

QString hexString(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return QString::asprintf("#%02X%02X%02X", red, green, blue);
}

std::optional<Components> components(const QString& text) {
  QByteArray bytes = text.trimmed().toUtf8();
  if (bytes.startsWith('#')) bytes.remove(0, 1);
  const qsizetype n = bytes.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
  int digits[8];
  for (qsizetype i = 0; i < n; ++i) {
    digits[i] = hexDigit(bytes[i]);
    if (digits[i] < 0) return std::nullopt;
  }
  std::uint8_t values[4] = {0, 0, 0, 255};
  const bool shortForm = n <= 4;
  const qsizetype count = shortForm ? n : n / 2;
  for (qsizetype i = 0; i < count; ++i) {
    values[i] = shortForm ? static_cast<std::uint8_t>(digits[i] * 17)
                          : static_cast<std::uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1]);
  }
  return Components{values[0], values[1], values[2], values[3], count == 4};
}

std::optional<RGBA> parse(const QString& text) {
  const auto c = components(text);
  if (!c || c->alpha == 0) return std::nullopt;
  return RGBA{c->red, c->green, c->blue, c->alpha};
}

bool hasAlpha(const QString& text) {
  const qsizetype n = trimmedWithoutHash(text).size();
  return n == 4 || n == 8;
}

bool representsNoColor(const QString& text) {
  if (text.trimmed().isEmpty()) return true;
  const auto c = components(text);
  return c && c->hasExplicitAlpha && c->alpha == 0;
}

std::optional<QString> canonicalize(const QString& text, AlphaPolicy alphaPolicy) {
  const auto c = components(text);
  if (!c || c->alpha == 0) return std::nullopt;
  switch (alphaPolicy) {
    case AlphaPolicy::retain:
      return hasAlpha(text) ? hexString(c->red, c->green, c->blue, c->alpha)
                            : hexString(c->red, c->green, c->blue);
    case AlphaPolicy::flatten:
      return hexString(overWhite(c->red, c->alpha), overWhite(c->green, c->alpha),
                       overWhite(c->blue, c->alpha));
    case AlphaPolicy::drop:
      return hexString(c->red, c->green, c->blue);
  }
  return std::nullopt;
}

QString hexString(std::uint32_t rgbInt, bool includingAlpha) {
  const auto r = static_cast<std::uint8_t>((rgbInt >> 16) & 0xFF);
  const auto g = static_cast<std::uint8_t>((rgbInt >> 8) & 0xFF);
  const auto b = static_cast<std::uint8_t>(rgbInt & 0xFF);
  return includingAlpha ? hexString(r, g, b, 255) : hexString(r, g, b);
}

std::optional<std::uint32_t> rgbInt(const QString& text) {
  const auto c = components(text);
  if (!c || c->alpha == 0) return std::nullopt;
  return pack(overWhite(c->red, c->alpha), overWhite(c->green, c->alpha),
              overWhite(c->blue, c->alpha));
}

std::optional<std::uint32_t> rgbIntDroppingAlpha(const QString& text) {
  const auto c = components(text);
  if (!c) return std::nullopt;
  return pack(c->red, c->green, c->blue);
}

} // namespace zentact::ColorHex
