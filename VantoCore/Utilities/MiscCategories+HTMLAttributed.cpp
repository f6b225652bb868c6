#include "Fundex/AttributedStrings/TextAttributes.h"
#include "VantoCore/Utilities/MiscCategories+HTML.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace zentact {

namespace {

// The importer collapses white space like a browser does; to keep the source's line
// breaks, the ones in text (not inside tags, CR LF as one) become <br>.
QString withSourceNewlinesAsBreaks(const QString& html) {
  QString result;
  result.reserve(html.size());
  bool inTag = false;
  for (qsizetype i = 0; i < html.size(); ++i) {
    const QChar c = html[i];
    if (c == u'<') inTag = true;
    if (c == u'>') inTag = false;
    if (!inTag && (c == u'\n' || c == u'\r')) {
      if (c == u'\r' && i + 1 < html.size() && html[i + 1] == u'\n') ++i;
      result += QStringLiteral("<br>");
      continue;
    }
    result += c;
  }
  return result;
}

basis::Value::Dictionary attributesOf(const QTextCharFormat& format, const QColor& linkColor) {
  basis::Value::Dictionary attributes;
  attributes.insert(attributed::kFontAttribute, attributed::fontValue(format.font()));
  if (format.hasProperty(QTextFormat::ForegroundBrush))
    attributes.insert(attributed::kForegroundColorAttribute,
                      attributed::colorValue(format.foreground().color()));
  if (format.hasProperty(QTextFormat::BackgroundBrush))
    attributes.insert(attributed::kBackgroundColorAttribute,
                      attributed::colorValue(format.background().color()));
  if (format.fontUnderline())
    attributes.insert(attributed::kUnderlineStyleAttribute, attributed::kSingleLineStyle);
  if (format.fontStrikeOut())
    attributes.insert(attributed::kStrikethroughStyleAttribute, attributed::kSingleLineStyle);
  if (format.isAnchor() && !format.anchorHref().isEmpty()) {
    attributes.insert(attributed::kLinkAttribute, format.anchorHref());
    if (!format.hasProperty(QTextFormat::ForegroundBrush))
      attributes.insert(attributed::kForegroundColorAttribute, attributed::colorValue(linkColor));
  }
  return attributes;
}

} // namespace

basis::AttributedString attributedStringByTurningHTMLToPlainTextUsingCoreTextUsingFontSize(
    const QString& html, double fontSize, bool preservingSourceNewlines) {
  // Paragraph and list margins are not carried into the attributes, and the importer
  // makes every table cell a block of its own, so no style sheet is needed to get the
  // compact layout of either mode.
  QTextDocument document;
  if (fontSize > 0) {
    QFont font = document.defaultFont();
    font.setPointSizeF(fontSize);
    document.setDefaultFont(font);
  }
  document.setHtml(preservingSourceNewlines ? withSourceNewlinesAsBreaks(html) : html);

  const QColor linkColor = QGuiApplication::palette().color(QPalette::Link);
  basis::AttributedString result;
  // The importer sets empty blocks before and after a table; they hold nothing of the text.
  QTextBlock first = document.begin(), last = document.lastBlock();
  while (first.isValid() && first != last && first.text().isEmpty()) first = first.next();
  while (last.isValid() && last != first && last.text().isEmpty()) last = last.previous();
  for (QTextBlock block = first; block.isValid(); block = block.next()) {
    if (block != first) {
      const qsizetype at = result.length();
      result.append(basis::AttributedString(QStringLiteral("\n")));
      if (at > 0) result.setAttributes(result.attributes(at - 1), {at, 1});
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      // A <br> is a line separator inside the block; callers read plain line breaks.
      QString text = fragment.text();
      text.replace(QChar::LineSeparator, u'\n');
      result.append(basis::AttributedString(text, attributesOf(fragment.charFormat(), linkColor)));
    }
    if (block == last) break;
  }
  return result;
}

QString stringByTurningHTMLToPlainTextUsingCoreTextUsingFontSize(const QString& html,
                                                                 double fontSize) {
  return attributedStringByTurningHTMLToPlainTextUsingCoreTextUsingFontSize(html, fontSize, true)
      .string();
}

} // namespace zentact
