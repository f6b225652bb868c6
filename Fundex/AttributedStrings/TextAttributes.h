#pragma once
// The attributes styled text carries in basis::AttributedString, and their stored forms
// as basis::Values, so that styled text can be archived and compared:
//   "NSFont"            the font's stored text form ("b/15", "DejaVu Sans Mono/12")
//   "NSColor"           the foreground colour as "#AARRGGBB"
//   "NSParagraphStyle"  a dictionary: "alignment" (text), "headIndent", "lineSpacing",
//                       "lineHeightMultiple" (reals)
//   "NSUnderline", "NSStrikethrough"  an integer style, 0 for none, 1 for single
//   "NSBackgroundColor" the background colour as "#AARRGGBB"
//   "NSLink"            the link's text
//   "NSCursor"          the name of the pointer shown over the text ("pointingHand")
//   "NSOriginalFont"    left beside a font the system substituted for characters the
//                       text's own font lacks: that own font, in the font's form
//   "NSAttachment"      on the attachment character U+FFFC: the image as PNG data
// Conversions to QtGui types return none for values of another shape. Fonts need the
// application's QGuiApplication (see Font/FontStringForm.h).

#include "basis/values/Value.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace zentact::attributed {

inline const QString kFontAttribute = QStringLiteral("NSFont");
inline const QString kForegroundColorAttribute = QStringLiteral("NSColor");
inline const QString kParagraphStyleAttribute = QStringLiteral("NSParagraphStyle");
inline const QString kUnderlineStyleAttribute = QStringLiteral("NSUnderline");
inline const QString kStrikethroughStyleAttribute = QStringLiteral("NSStrikethrough");
inline const QString kBackgroundColorAttribute = QStringLiteral("NSBackgroundColor");
inline const QString kLinkAttribute = QStringLiteral("NSLink");
inline const QString kCursorAttribute = QStringLiteral("NSCursor");
inline const QString kOriginalFontAttribute = QStringLiteral("NSOriginalFont");
inline const QString kAttachmentAttribute = QStringLiteral("NSAttachment");

// The character that stands for an attachment in the text.
inline constexpr char16_t kAttachmentCharacter = u'\uFFFC';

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
// The image as PNG data; empty data for the null image.
basis::Value attachmentValue(const QImage& image);
// The size of the image an attachment holds, read from its header; none for anything
// that is not an image.
std::optional<QSize> attachmentImageSize(const basis::Value& value);
basis::Value paragraphStyleValue(const ParagraphStyle& style);
std::optional<ParagraphStyle> paragraphStyleFromValue(const basis::Value& value);

} // namespace zentact::attributed
