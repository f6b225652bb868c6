#pragma once
// NamedColor: a colour with a display name. Tags are coloured from a fixed palette of
// twenty named colours; a tag named like a palette colour, or spelled as a hex colour,
// takes that colour, and colours outside the palette become custom named colours.
//
// Palette names are the texts of "Color 0" ... "Color 19" in the application's "Colors"
// string table. The palette is built once, thread-safely, and never changes; a colour's
// swatch image is made on first read under its own lock.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace zentact {

class NamedColor;
using NamedColorPtr = std::shared_ptr<NamedColor>;

class NamedColor {
public:
  NamedColor(QString name, QColor color, std::optional<qint64> googleColorId,
             std::optional<QString> googleEventLabelId,
             std::optional<QString> googleEventLabelCalendarId, bool isCustomColor,
             bool isPlaceholder);

  const QString& name() const { return name_; }
  const QColor& color() const { return color_; }
  const std::optional<qint64>& googleColorId() const { return googleColorId_; }
  const std::optional<QString>& googleEventLabelId() const { return googleEventLabelId_; }
  const std::optional<QString>& googleEventLabelCalendarId() const {
    return googleEventLabelCalendarId_;
  }
  bool isCustomColor() const { return isCustomColor_; }
  bool isPlaceholder() const { return isPlaceholder_; }

  // 0xRRGGBB.
  std::uint32_t rgbInt() const;
  // "#RRGGBB".
  QString hexColor() const;
  // A 12 × 12 swatch, made on first read unless one was set.
  QImage image() const;
  void setImage(QImage image);

  // Same name (exactly) and same packed colour.
  bool hasSameSelectionAs(const NamedColor& other) const;
  // "Name [#RRGGBB, custom, googleColor: 7]" with the optional parts only when they apply.
  QString description() const;

  // The twenty palette colours, in palette order.
  static const QList<NamedColorPtr>& globalNamedColors();
  // Case-insensitive.
  static NamedColorPtr namedColorFromName(const QString& name);
  // "#" and hex digits: a palette colour of that value, or whose other hex text it is.
  static NamedColorPtr namedColorFromHex(const QString& text);
  // The colour the tags stand for, the first tag that names one deciding; colours
  // assigned to tags come first. None without tags or without available colours.
  static NamedColorPtr findNamedColorFromTags(
      const std::optional<QStringList>& tags,
      const std::optional<QList<NamedColorPtr>>& availableColors,
      const std::optional<QHash<QString, QColor>>& tagColors);

private:
  QString name_;
  QColor color_;
  std::optional<qint64> googleColorId_;
  std::optional<QString> googleEventLabelId_;
  std::optional<QString> googleEventLabelCalendarId_;
  bool isCustomColor_;
  bool isPlaceholder_;
  mutable std::mutex imageMutex_;
  mutable std::optional<QImage> image_;
};

} // namespace zentact
