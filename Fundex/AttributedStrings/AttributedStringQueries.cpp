#include "Fundex/AttributedStrings/AttributedStringQueries.h"

#include "Fundex/AttributedStrings/TextMeasurement.h"
#include "Fundex/Font/FontStringForm.h"

#include <QFontDatabase>

#include <cmath>
#include <functional>

namespace zentact::attributed {
namespace {

using basis::AttributedString;
using basis::TextRange;

TextRange resolved(const AttributedString& text, std::optional<TextRange> range) {
  return range.value_or(text.fullRange());
}

bool startsInside(const AttributedString& text, TextRange range) {
  return range.location >= 0 && range.location < text.length();
}

bool fits(const AttributedString& text, TextRange range) {
  return startsInside(text, range) && range.isWithin(text.length());
}

// The first value of the attribute in the range, run by run, that converts and passes
// the test; none when the range does not fit the text.
template <typename T>
std::optional<T> firstAttributeValue(
    const AttributedString& text, const QString& name, TextRange range,
    const std::function<std::optional<T>(const basis::Value&)>& convert,
    const std::function<bool(const T&)>& test = [](const T&) { return true; }) {
  if (!fits(text, range)) return std::nullopt;
  std::optional<T> found;
  text.enumerateAttribute(
      name, range,
      [&](const basis::Value& value, TextRange, bool& stop) {
        if (value.isNull()) return;
        auto converted = convert(value);
        if (converted && test(*converted)) {
          found = std::move(converted);
          stop = true;
        }
      },
      AttributedString::EnumerateLongestEffectiveRangeNotRequired);
  return found;
}

std::optional<int> styleFromValue(const basis::Value& value) {
  return value.toInt();
}

QString traitName(const QFont& font, const QString& fallbackFamily) {
  const QString family = font.family().isEmpty() ? fallbackFamily : font.family();
  const QString face = QFontDatabase::styleString(font);
  return face.isEmpty() ? family : family + u' ' + face;
}

bool containsNull(const basis::Value& value) {
  if (value.isNull()) return true;
  if (const auto* array = value.arrayIf()) {
    for (const auto& element : *array) {
      if (containsNull(element)) return true;
    }
  }
  if (const auto* dictionary = value.dictionaryIf()) {
    for (const auto& element : *dictionary) {
      if (containsNull(element)) return true;
    }
  }
  return false;
}

} // namespace

TextRange textRange(const AttributedString& text) {
  return text.fullRange();
}

TextRange selectionSafeRange(const AttributedString& text, TextRange range) {
  const qsizetype length = text.length();
  if (length == 0) return {0, 0};
  if (range.length == 0) return {std::min(range.location, length - 1), 1};
  if (range.location >= length) return {length, 0};
  return {range.location, std::min(range.length, length - range.location)};
}

std::optional<TextAlignment> getTextAlignment(const AttributedString& text) {
  const auto style = firstAttributeValue<ParagraphStyle>(
      text, kParagraphStyleAttribute, text.fullRange(), &paragraphStyleFromValue);
  if (!style) return std::nullopt;
  return style->alignment;
}

std::optional<QString> getFontName(const AttributedString& text, std::optional<TextRange> range) {
  const auto font =
      firstAttributeValue<QFont>(text, kFontAttribute, resolved(text, range), &fontFromValue);
  if (!font) return std::nullopt;
  return fonts::fontName(*font);
}

std::optional<double> getFontSize(const AttributedString& text, std::optional<TextRange> range) {
  const auto font =
      firstAttributeValue<QFont>(text, kFontAttribute, resolved(text, range), &fontFromValue);
  if (!font) return std::nullopt;
  return font->pointSizeF();
}

QString getFontTraits(const AttributedString& text, std::optional<TextRange> range) {
  const auto font =
      firstAttributeValue<QFont>(text, kFontAttribute, resolved(text, range), &fontFromValue);
  return font ? traitName(*font, QString()) : defaultRegularFontTrait();
}

QString defaultRegularFontTrait() {
  return traitName(fonts::systemFont(fonts::systemFontSize()), QStringLiteral("Helvetica"));
}

std::optional<QColor> getTextColor(const AttributedString& text, std::optional<TextRange> range) {
  return firstAttributeValue<QColor>(text, kForegroundColorAttribute, resolved(text, range),
                                     &colorFromValue);
}

bool isTextBold(const AttributedString& text, std::optional<TextRange> range) {
  return firstAttributeValue<QFont>(
             text, kFontAttribute, resolved(text, range), &fontFromValue,
             [](const QFont& font) { return font.weight() >= QFont::DemiBold; })
      .has_value();
}

bool isTextItalic(const AttributedString& text, std::optional<TextRange> range) {
  return firstAttributeValue<QFont>(text, kFontAttribute, resolved(text, range), &fontFromValue,
                                    [](const QFont& font) { return font.italic(); })
      .has_value();
}

bool isTextUnderline(const AttributedString& text, std::optional<TextRange> range) {
  return firstAttributeValue<int>(text, kUnderlineStyleAttribute, resolved(text, range),
                                  &styleFromValue, [](const int& style) { return style != 0; })
      .has_value();
}

bool isTextStrikethrough(const AttributedString& text, std::optional<TextRange> range) {
  return firstAttributeValue<int>(text, kStrikethroughStyleAttribute, resolved(text, range),
                                  &styleFromValue, [](const int& style) { return style != 0; })
      .has_value();
}

bool isFullyEncodable(const AttributedString& text) {
  bool encodable = true;
  text.enumerateAttributes(
      text.fullRange(), [&](const AttributedString::Attributes& attributes, TextRange, bool& stop) {
        for (const auto& value : attributes) {
          if (containsNull(value)) {
            encodable = false;
            stop = true;
            return;
          }
        }
      });
  return encodable;
}

double height(const AttributedString& text, double containerWidth) {
  return std::ceil(measuredSize(text, containerWidth).height());
}

double width(const AttributedString& text, double /*containerHeight*/) {
  // Lines never wrap in an unlimited width, so the height bound changes nothing.
  return std::ceil(measuredSize(text).width());
}

QSizeF getSize(const AttributedString& text) {
  return measuredSize(text);
}

} // namespace zentact::attributed
