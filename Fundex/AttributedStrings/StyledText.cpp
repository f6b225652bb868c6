#include "Fundex/AttributedStrings/StyledText.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "Fundex/Font/FontStringForm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPalette>

#include <cmath>

namespace zentact::attributed {
namespace {

basis::AttributedString withAttribute(const QString& text, const QString& name,
                                      const basis::Value& value) {
  return basis::AttributedString(text, basis::AttributedString::Attributes{{name, value}});
}

} // namespace

basis::AttributedString bold(const QString& text) {
  return withAttribute(
      text, kFontAttribute,
      fontValue(fonts::systemFont(fonts::systemFontSize(), fonts::SystemFontWeight::bold)));
}

basis::AttributedString underline(const QString& text) {
  return withAttribute(text, kUnderlineStyleAttribute, kSingleLineStyle);
}

basis::AttributedString strikethrough(const QString& text) {
  return withAttribute(text, kStrikethroughStyleAttribute, kSingleLineStyle);
}

basis::AttributedString colored(const QString& text, const QColor& color) {
  return withAttribute(text, kForegroundColorAttribute, colorValue(color));
}

basis::AttributedString centered(const QString& text) {
  ParagraphStyle style;
  style.alignment = TextAlignment::center;
  return withAttribute(text, kParagraphStyleAttribute, paragraphStyleValue(style));
}

basis::AttributedString toBulletedAttributedString(const QStringList& items, const QString& bullet,
                                                   const QString& lineSeparator, const QFont& font,
                                                   const std::optional<QColor>& textColor,
                                                   std::optional<double> lineSpacing) {
  QStringList lines;
  for (const QString& item : items) lines.append(bullet + item);
  ParagraphStyle style;
  style.headIndent = widthOfString(bullet, font);
  if (lineSpacing) {
    style.lineSpacing = *lineSpacing;
    style.lineHeightMultiple = 0;
  }
  const QColor color = textColor.value_or(QGuiApplication::palette().color(QPalette::WindowText));
  return basis::AttributedString(
      lines.join(lineSeparator),
      basis::AttributedString::Attributes{{kFontAttribute, fontValue(font)},
                                          {kForegroundColorAttribute, colorValue(color)},
                                          {kParagraphStyleAttribute, paragraphStyleValue(style)}});
}

double widthOfString(const QString& text, const QFont& font) {
  return measuredSize(text, font).width();
}

double heightOfString(const QString& text, const QFont& font, double constrainedWidth) {
  return std::ceil(measuredSize(text, font, constrainedWidth).height());
}

QSizeF sizeOfString(const QString& text, const QFont& font, double constrainedWidth) {
  return measuredSize(text, font, constrainedWidth);
}

void copyToPasteboard(const QString& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(text);
}

} // namespace zentact::attributed
