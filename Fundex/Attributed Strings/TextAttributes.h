#pragma once
// The attributes styled text carries in basis::AttributedString, and their stored forms
// as basis::Values, so that styled text can be archived and compared:
//   "NSFont"            the font's stored text form ("b/15", "DejaVu Sans Mono/12")
//   "NSColor"           the foreground colour as "#AARRGGBB"
//   "NSParagraphStyle"  a dictionary: "alignment" (text), "headIndent", "lineSpacing",
//                       "lineHeightMultiple" (reals)
//   "NSUnderline", "NSStrikethrough"  an integer style, 0 for none, 1 for single
// Conversions to QtGui types return none for values of another shape. Fonts need the
// application's QGuiApplication (see Font/FontStringForm.h).

#include "basis/values/Value.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace zentact::attributed {

inline const QString kFontAttribute = QStringLiteral("NSFont");
inline const QString kForegroundColorAttribute = QStringLiteral("NSColor");
inline const QString kParagraphStyleAttribute = QStringLiteral("NSParagraphStyle");
inline const QString kUnderlineStyleAttribute = QStringLiteral("NSUnderline");
inline const QString kStrikethroughStyleAttribute = QStringLiteral("NSStrikethrough");

// The single underline and strikethrough style.
inline constexpr int kSingleLineStyle = 1;

enum class TextAlignment { natural, left, right, center, justified };

struct ParagraphStyle {
  TextAlignment alignment = TextAlignment::natural;
  // Indent of every line of a paragraph but the first.
  double headIndent = 0;
  double lineSpacing = 0;
  // 0: no multiple.
  double lineHeightMultiple = 0;
  bool operator==(const ParagraphStyle&) const = default;
};

basis::Value fontValue(const QFont& font);
std::optional<QFont> fontFromValue(const basis::Value& value);
basis::Value colorValue(const QColor& color);
std::optional<QColor> colorFromValue(const basis::Value& value);
basis::Value paragraphStyleValue(const ParagraphStyle& style);
std::optional<ParagraphStyle> paragraphStyleFromValue(const basis::Value& value);

} // namespace zentact::attributed
