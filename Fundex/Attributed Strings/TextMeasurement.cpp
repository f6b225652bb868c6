#include "Fundex/Attributed Strings/TextMeasurement.h"

#include "Fundex/Attributed Strings/TextAttributes.h"
#include "Fundex/Font/FontStringForm.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace zentact::attributed {
namespace {

constexpr double kWidestLine = 1.0e7;
// Laid out in place of an attachment: a character of no width of its own that the
// letter spacing widens to the image's width, and after which a line may break.
constexpr char16_t kAttachmentStandIn = u'\u200B';

struct Attachment {
  qsizetype position;
  QSizeF size;
};

// Lays the text out in lines of at most maxWidth and calls back with each line.
void layOut(QTextLayout& layout, double maxWidth, const std::function<void(QTextLine&)>& eachLine) {
  layout.beginLayout();
  double height = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLeadingIncluded(true);
    // Qt keeps line widths in 26.6 fixed point: "unlimited" is the widest it can hold.
    line.setLineWidth(std::min(maxWidth, kWidestLine));
    line.setPosition(QPointF(0, height));
    height += line.height();
    eachLine(line);
  }
  layout.endLayout();
}

// QTextLayout lays out one paragraph; a line separator keeps the UTF-16 positions.
QString oneParagraph(QString text) {
  text.replace(u'\n', QChar::LineSeparator);
  return text;
}

QSizeF layoutSize(const QString& text, const QFont& font, QList<QTextLayout::FormatRange> formats,
                  const std::vector<Attachment>& attachments, double maxWidth) {
  if (text.isEmpty()) return QSizeF(0, 0);
  QString laid = oneParagraph(text);
  for (const Attachment& attachment : attachments) {
    laid[attachment.position] = QChar(kAttachmentStandIn);
    QFont shownIn = font;
    for (const auto& range : formats) {
      if (range.start <= attachment.position && attachment.position < range.start + range.length)
        shownIn = range.format.font();
    }
    QTextCharFormat format;
    format.setFont(shownIn);
    format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    format.setFontLetterSpacing(attachment.size.width() - QFontMetricsF(shownIn).horizontalAdvance(kAttachmentStandIn));
    formats.append({static_cast<int>(attachment.position), 1, format});
  }
  QTextLayout layout(laid, font);
  layout.setFormats(formats);
  double height = 0;
  double width = 0;
  layOut(layout, maxWidth, [&](QTextLine& line) {
    // An image stands on the baseline and raises the line when taller than its ascent.
    double imageHeight = 0;
    for (const Attachment& attachment : attachments) {
      if (line.textStart() <= attachment.position && attachment.position < line.textStart() + line.textLength())
        imageHeight = std::max(imageHeight, attachment.size.height());
    }
    height += line.height() + std::max(0.0, imageHeight - line.ascent());
    width = std::max(width, line.naturalTextWidth());
  });
  return QSizeF(width, height);
}

bool sameFace(const QRawFont& a, const QRawFont& b) {
  return a.familyName() == b.familyName() && a.styleName() == b.styleName();
}

} // namespace

QSizeF measuredSize(const QString& text, const QFont& font, double maxWidth) {
  return layoutSize(text, font, {}, {}, maxWidth);
}

QSizeF measuredSize(const basis::AttributedString& text, double maxWidth) {
  QList<QTextLayout::FormatRange> formats;
  text.enumerateAttribute(kFontAttribute, text.fullRange(), [&](const basis::Value& value, basis::TextRange range, bool&) {
    if (const auto font = fontFromValue(value)) {
      QTextCharFormat format;
      format.setFont(*font);
      formats.append({static_cast<int>(range.location), static_cast<int>(range.length), format});
    }
  });
  std::vector<Attachment> attachments;
  text.enumerateAttribute(kAttachmentAttribute, text.fullRange(),
                          [&](const basis::Value& value, basis::TextRange range, bool&) {
                            const auto size = attachmentImageSize(value);
                            if (!size) return;
                            for (qsizetype i = range.location; i < range.location + range.length; ++i) {
                              if (text.string()[i] == kAttachmentCharacter) attachments.push_back({i, QSizeF(*size)});
                            }
                          });
  return layoutSize(text.string(), fonts::systemFont(fonts::defaultFontSize()), formats, attachments, maxWidth);
}

QList<FontSpan> fontSpans(const QString& text, const QFont& font) {
  QList<FontSpan> spans;
  if (text.isEmpty()) return spans;
  QTextLayout layout(oneParagraph(text), font);
  layOut(layout, kUnlimited, [](QTextLine&) {});
  const QRawFont asked = QRawFont::fromFont(font);
  std::optional<QRawFont> current;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype length = (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
    std::optional<QRawFont> shownIn;
    for (const QGlyphRun& run : layout.glyphRuns(static_cast<int>(i), static_cast<int>(length))) {
      if (!run.glyphIndexes().isEmpty()) {
        shownIn = run.rawFont();
        break;
      }
    }
    if (spans.isEmpty() || (shownIn && !(current && sameFace(*shownIn, *current)))) {
      FontSpan span{i, 0, font, false};
      if (shownIn && !sameFace(*shownIn, asked)) {
        span.font = QFont(shownIn->familyName());
        span.font.setStyleName(shownIn->styleName());
        span.font.setPointSizeF(font.pointSizeF());
        span.substituted = true;
      }
      spans.append(span);
      current = shownIn ? shownIn : asked;
    }
    spans.last().length += length;
    i += length;
  }
  return spans;
}

} // namespace zentact::attributed
