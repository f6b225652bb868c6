#include "NamedColor.h"

#include "StringLists.h"

#include "Hexhue/ColorHex.h"
#include "Hexhue/ColorHexBridge.h"
#include "basis/bundle/Bundle.h"

#include <array>

namespace zentact {

namespace {

constexpr int kSwatchSize = 12;

struct PaletteEntry {
  std::uint8_t red, green, blue;
  const char* alternativeHex;
};

constexpr std::array<PaletteEntry, 20> kPalette = {{
    {128, 0, 0, "#882111"},     {255, 34, 7, "#eb4e27"},    {255, 0, 128, "#eb4691"},
    {176, 39, 174, "#b24db7"},  {255, 105, 0, "#ef8632"},   {255, 102, 102, "#ef857d"},
    {248, 216, 0, "#f5de4a"},   {0, 199, 26, "#5cc944"},    {0, 128, 128, "#3f8f92"},
    {128, 128, 0, "#92902c"},   {147, 91, 38, "#9d703d"},   {47, 122, 255, "#538ff7"},
    {0, 0, 128, "#06178d"},     {102, 102, 255, "#7b81f7"}, {208, 108, 228, "#cf8be3"},
    {128, 0, 255, "#893df6"},   {255, 102, 255, "#ef8bf9"}, {128, 0, 128, "#882b8d"},
    {102, 102, 102, "#797979"}, {0, 0, 0, "#000000"},
}};

NamedColorPtr customColor(const QString& name, const QColor& color) {
  return std::make_shared<NamedColor>(name, color, std::nullopt, std::nullopt, std::nullopt, true,
                                      false);
}

std::optional<QColor> hexTagColor(const QString& text) {
  if (!text.startsWith(QLatin1Char('#'))) return std::nullopt;
  return ColorHex::colorFromSRGBHex(text, ColorHex::AlphaPolicy::drop);
}

} // namespace

NamedColor::NamedColor(QString name, QColor color, std::optional<qint64> googleColorId,
                       std::optional<QString> googleEventLabelId,
                       std::optional<QString> googleEventLabelCalendarId, bool isCustomColor,
                       bool isPlaceholder)
    : name_(std::move(name)),
      color_(std::move(color)),
      googleColorId_(googleColorId),
      googleEventLabelId_(std::move(googleEventLabelId)),
      googleEventLabelCalendarId_(std::move(googleEventLabelCalendarId)),
      isCustomColor_(isCustomColor),
      isPlaceholder_(isPlaceholder) {}

std::uint32_t NamedColor::rgbInt() const {
  return rgbIntFromColor(color_);
}

QString NamedColor::hexColor() const {
  return ColorHex::hexString(rgbInt(), false);
}

QImage NamedColor::image() const {
  std::lock_guard lock(imageMutex_);
  if (!image_) {
    QImage swatch(kSwatchSize, kSwatchSize, QImage::Format_ARGB32);
    swatch.fill(color_);
    image_ = swatch;
  }
  return *image_;
}

void NamedColor::setImage(QImage image) {
  std::lock_guard lock(imageMutex_);
  image_ = std::move(image);
}

bool NamedColor::hasSameSelectionAs(const NamedColor& other) const {
  return name_ == other.name_ && rgbInt() == other.rgbInt();
}

QString NamedColor::description() const {
  QString text = name_ + QStringLiteral(" [") + hexColor();
  if (isCustomColor_) text += QStringLiteral(", custom");
  if (googleColorId_) text += QStringLiteral(", googleColor: ") + QString::number(*googleColorId_);
  return text + QLatin1Char(']');
}

const QList<NamedColorPtr>& NamedColor::globalNamedColors() {
  static const QList<NamedColorPtr> palette = [] {
    const basis::Bundle bundle = basis::Bundle::main();
    QList<NamedColorPtr> colors;
    for (std::size_t index = 0; index < kPalette.size(); ++index) {
      const PaletteEntry& entry = kPalette[index];
      const QString key = QStringLiteral("Color %1").arg(index);
      colors.append(std::make_shared<NamedColor>(
          bundle.localizedString(key, key, QStringLiteral("Colors")),
          QColor::fromRgbF(entry.red / 255.0f, entry.green / 255.0f, entry.blue / 255.0f),
          std::nullopt, std::nullopt, std::nullopt, false, false));
    }
    return colors;
  }();
  return palette;
}

NamedColorPtr NamedColor::namedColorFromName(const QString& name) {
  const QString lowered = name.toLower();
  for (const NamedColorPtr& color : globalNamedColors())
    if (color->name().toLower() == lowered) return color;
  return nullptr;
}

NamedColorPtr NamedColor::namedColorFromHex(const QString& text) {
  const auto parsed = hexTagColor(text);
  if (!parsed) return nullptr;
  const std::uint32_t packed = rgbIntFromColor(*parsed);
  const QString lowered = text.toLower();
  const auto& palette = globalNamedColors();
  for (const NamedColorPtr& color : palette)
    if (color->hexColor().toLower() == lowered || color->rgbInt() == packed) return color;
  for (std::size_t index = 0; index < kPalette.size(); ++index)
    if (lowered == QLatin1String(kPalette[index].alternativeHex))
      return palette[static_cast<qsizetype>(index)];
  return nullptr;
}

NamedColorPtr NamedColor::findNamedColorFromTags(
    const std::optional<QStringList>& tags,
    const std::optional<QList<NamedColorPtr>>& availableColors,
    const std::optional<QHash<QString, QColor>>& tagColors) {
  if (!tags || tags->isEmpty() || !availableColors) return nullptr;
  const QHash<QString, QColor> assigned = tagColors.value_or(QHash<QString, QColor>());
  for (const QString& tag : *tags) {
    NamedColorPtr named = namedColorFromName(tag);
    if (!named) named = namedColorFromHex(tag);
    const auto assignedColor = assigned.contains(tag) ? std::optional(assigned.value(tag))
                               : assigned.contains(tag.toLower())
                                   ? std::optional(assigned.value(tag.toLower()))
                                   : std::nullopt;
    if (assignedColor) {
      const std::uint32_t packed = rgbIntFromColor(*assignedColor);
      if (NamedColorPtr palette = namedColorFromHex(ColorHex::hexString(packed, false).toLower()))
        return palette;
      if (named && (named->rgbInt() == packed || tag.startsWith(QLatin1Char('#')))) return named;
      return customColor(tag, *assignedColor);
    }
    if (named) return named;
    if (const auto color = hexTagColor(tag)) return customColor(tag, *color);
    for (const NamedColorPtr& available : *availableColors)
      if (available && available->name() == tag) return available;
  }
  return nullptr;
}

} // namespace zentact
