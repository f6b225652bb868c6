#include "VantoCore/Utilities/ColorValues.h"

#include <algorithm>
#include <atomic>

namespace zentact {

namespace {

struct NamedColor {
  const char* name; // nullptr: no symbolic name
  std::uint32_t rgb;
};

constexpr NamedColor gStandardColors[20] = {
    {nullptr, 0x800000},  {"red", 0xFF2207},   {nullptr, 0xFF0080},  {nullptr, 0xB027AE},
    {"orange", 0xFF6900}, {nullptr, 0xFF6666}, {"yellow", 0xF8D800}, {"green", 0x00C71A},
    {nullptr, 0x008080},  {nullptr, 0x808000}, {"brown", 0x935B26},  {"blue", 0x2F7AFF},
    {nullptr, 0x000080},  {nullptr, 0x6666FF}, {"purple", 0xD06CE4}, {nullptr, 0x8000FF},
    {nullptr, 0xFF66FF},  {nullptr, 0x800080}, {nullptr, 0x666666},  {nullptr, 0x000000},
};

constexpr int kPrimaryOrder[6] = {11, 1, 7, 14, 3, 19};

constexpr NamedColor iCloudColorMap[31] = {
    {nullptr, 0x800000},  {"red", 0xFF2207},     {"red", 0xFF3B30},    {"red", 0xB90E28},
    {nullptr, 0xFF0080},  {"magenta", 0xB027AE}, {"orange", 0xFF6900}, {"orange", 0xF64F00},
    {"orange", 0xFF9500}, {nullptr, 0xFF6666},   {"yellow", 0xF8D800}, {"yellow", 0xE6C800},
    {"green", 0x00C71A},  {"green", 0x44A703},   {"green", 0x28CD41},  {nullptr, 0x008080},
    {nullptr, 0x808000},  {"brown", 0x935B26},   {"brown", 0x882F00},  {"blue", 0x2F7AFF},
    {"blue", 0xE61B9F},   {"blue", 0x007AFF},    {nullptr, 0x000080},  {nullptr, 0x6666FF},
    {"purple", 0xD06CE4}, {"purple", 0x711A76},  {nullptr, 0x8000FF},  {nullptr, 0xFF66FF},
    {nullptr, 0x800080},  {nullptr, 0x666666},   {nullptr, 0x000000},
};

std::atomic<int> g_paletteCursor{0};
std::atomic<int> g_primaryCursor{0};

std::uint32_t component(float value) {
  return static_cast<std::uint32_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f);
}

} // namespace

std::uint32_t rgbIntFromColor(const QColor& color) {
  if (!color.isValid()) return 0;
  const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
  return (component(rgb.redF()) << 16) | (component(rgb.greenF()) << 8) | component(rgb.blueF());
}

QColor colorFromRGBInt(std::uint32_t rgb) {
  return QColor::fromRgbF(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                          static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                          static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f);
}

QColor nextStandardColor() {
  int cursor = g_paletteCursor.load();
  while (!g_paletteCursor.compare_exchange_weak(cursor, (cursor + 1) % 20)) {}
  return colorFromRGBInt(gStandardColors[cursor].rgb);
}

QColor nextPrimaryColor() {
  const int cursor = g_primaryCursor.fetch_add(1);
  if (cursor < 6) return colorFromRGBInt(gStandardColors[kPrimaryOrder[cursor]].rgb);
  g_primaryCursor.store(6);
  return nextStandardColor();
}

QString symbolicColorNameFromRGB(std::uint32_t rgb) {
  for (const auto& entry : iCloudColorMap)
    if (entry.rgb == rgb) return entry.name ? QString::fromLatin1(entry.name) : u"custom"_qs;
  return u"custom"_qs;
}

std::uint32_t rgbFromSymbolicColorName(const QString& name) {
  for (const auto& entry : gStandardColors)
    if (entry.name && name == QLatin1String(entry.name)) return entry.rgb;
  return 0xFFFFFF;
}

bool getHSVFromColor(const QColor& color, float& hue, float& saturation, float& value) {
  if (!color.isValid()) return false;
  const QColor hsv = color.toRgb().toHsv();
  hue = std::max(0.0f, hsv.hsvHueF()); // achromatic colours have no hue: 0
  saturation = hsv.hsvSaturationF();
  value = hsv.valueF();
  return true;
}

} // namespace zentact
