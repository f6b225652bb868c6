#include "Fundex/AttributedStrings/TextAttributes.h"

#include "Fundex/Font/FontStringForm.h"

#include <QBuffer>
#include <QImageReader>

namespace zentact::attributed {
namespace {

constexpr struct {
  TextAlignment alignment;
  const char* name;
} kAlignments[] = {
    {TextAlignment::natural, "natural"},     {TextAlignment::left, "left"},
    {TextAlignment::right, "right"},         {TextAlignment::center, "center"},
    {TextAlignment::justified, "justified"},
};

} // namespace

basis::Value fontValue(const QFont& font) {
  return fonts::stringRepresentation(font);
}

std::optional<QFont> fontFromValue(const basis::Value& value) {
  const QString* text = value.stringIf();
  if (!text) return std::nullopt;
  return fonts::fontWithStringRepresentation(*text);
}

basis::Value colorValue(const QColor& color) {
  return color.name(QColor::HexArgb);
}

std::optional<QColor> colorFromValue(const basis::Value& value) {
  const QString* text = value.stringIf();
  if (!text) return std::nullopt;
  const QColor color = QColor::fromString(*text);
  if (!color.isValid()) return std::nullopt;
  return color;
}

basis::Value attachmentValue(const QImage& image) {
  QByteArray png;
  if (!image.isNull()) {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
  }
  return png;
}

std::optional<QSize> attachmentImageSize(const basis::Value& value) {
  const QByteArray* data = value.dataIf();
  if (!data || data->isEmpty()) return std::nullopt;
  QBuffer buffer;
  buffer.setData(*data);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (!size.isValid()) return std::nullopt;
  return size;
}

basis::Value paragraphStyleValue(const ParagraphStyle& style) {
  QString alignment;
  for (const auto& entry : kAlignments) {
    if (entry.alignment == style.alignment) alignment = QString::fromLatin1(entry.name);
  }
  return basis::Value::Dictionary{{QStringLiteral("alignment"), alignment},
                                  {QStringLiteral("headIndent"), style.headIndent},
                                  {QStringLiteral("lineSpacing"), style.lineSpacing},
                                  {QStringLiteral("lineHeightMultiple"), style.lineHeightMultiple}};
}

std::optional<ParagraphStyle> paragraphStyleFromValue(const basis::Value& value) {
  if (!value.isDictionary()) return std::nullopt;
  ParagraphStyle style;
  const QString alignment = value["alignment"].toString().value_or(QString());
  for (const auto& entry : kAlignments) {
    if (alignment == QLatin1String(entry.name)) style.alignment = entry.alignment;
  }
  style.headIndent = value["headIndent"].toDouble().value_or(0);
  style.lineSpacing = value["lineSpacing"].toDouble().value_or(0);
  style.lineHeightMultiple = value["lineHeightMultiple"].toDouble().value_or(0);
  return style;
}

} // namespace zentact::attributed
