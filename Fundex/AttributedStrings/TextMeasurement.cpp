#include "Fundex/AttributedStrings/TextMeasurement.h"

#include "Fundex/AttributedStrings/TextLines.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "Fundex/Font/FontStringForm.h"
#include "Fundex/String/StringConversions.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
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

enum class LineBreaking {
  words,
  characters,
  // Truncating and clipping: the paragraph stays on one line, cut to the width.
  oneLine,
};

// How the lines of one paragraph are laid out, read from its paragraph style; the
// defaults lay it out like text without a style.
struct ParagraphLayout {
  qsizetype start = 0;
  double firstLineHeadIndent = 0;
  double headIndent = 0;
  // Above 0: the lines end this far from the leading edge; below: this far in from the
  // width's end.
  double tailIndent = 0;
  double lineSpacing = 0;
  double lineHeightMultiple = 0;
  double minimumLineHeight = 0;
  double maximumLineHeight = 0;
  LineBreaking breaking = LineBreaking::words;
  // Where lines shorter than the width stand in it; the size does not depend on it.
  TextAlignment alignment = TextAlignment::natural;
  // The style's "baseWritingDirection" (0 left to right, 1 right to left), else the
  // direction of the paragraph's first strong character. It decides which edge natural
  // alignment means.
  bool rightToLeft = false;
};

double finiteOrZero(double value) {
  return std::isfinite(value) ? value : 0;
}
double lengthIn(const basis::Value& style, const char* key) {
  return std::max(0.0, finiteOrZero(style[key].toDouble().value_or(0)));
}

ParagraphLayout paragraphLayout(const basis::Value& value) {
  ParagraphLayout layout;
  const auto style = paragraphStyleFromValue(value);
  if (!style) return layout;
  layout.headIndent = std::max(0.0, finiteOrZero(style->headIndent));
  layout.lineSpacing = std::max(0.0, finiteOrZero(style->lineSpacing));
  layout.lineHeightMultiple = std::max(0.0, finiteOrZero(style->lineHeightMultiple));
  layout.alignment = style->alignment;
  layout.firstLineHeadIndent = lengthIn(value, "firstLineHeadIndent");
  layout.tailIndent = finiteOrZero(value["tailIndent"].toDouble().value_or(0));
  layout.minimumLineHeight = lengthIn(value, "minimumLineHeight");
  layout.maximumLineHeight = lengthIn(value, "maximumLineHeight");
  const QString mode = value["lineBreakMode"].toString().value_or(QString());
  if (mode == u"charWrapping") {
    layout.breaking = LineBreaking::characters;
  } else if (mode == u"clipping" || mode.startsWith(u"truncating")) {
    layout.breaking = LineBreaking::oneLine;
  }
  return layout;
}

// Whether the unit is the last of a paragraph terminator (see strings::paragraphRanges).
bool endsParagraph(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar(0x0085) || c == QChar::ParagraphSeparator;
}

// The paragraphs of text[from, to), each ending after its terminator, in the style
// styleAt gives for its first character. Text ending in a separator ends in an empty
// line, laid out in the style of the paragraph before it.
std::vector<ParagraphLayout> paragraphsOf(const QString& text, qsizetype from, qsizetype to,
                                          const std::function<basis::Value(qsizetype)>& styleAt) {
  std::vector<ParagraphLayout> paragraphs;
  for (const basis::TextRange& range :
       strings::paragraphRanges(QStringView(text).mid(from, to - from))) {
    const basis::Value style = styleAt(from + range.location);
    ParagraphLayout paragraph = paragraphLayout(style);
    paragraph.start = from + range.location;
    const std::optional<qint64> direction = style["baseWritingDirection"].toInt64();
    paragraph.rightToLeft =
        direction == 0 || direction == 1
            ? *direction == 1
            : QStringView(text).mid(from + range.location, range.length).isRightToLeft();
    paragraphs.push_back(paragraph);
  }
  if (!paragraphs.empty() && to == text.size() && endsParagraph(text.back())) {
    ParagraphLayout empty = paragraphs.back();
    empty.start = text.size();
    paragraphs.push_back(empty);
  }
  return paragraphs;
}

// QTextLayout lays out one paragraph; line separators keep the UTF-16 positions.
// The carriage return of a CR LF pair stays, as part of the line the line feed ends.
QString oneParagraph(QString text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const bool crBeforeLf = text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
    if (endsParagraph(text[i]) && !crBeforeLf) text[i] = QChar::LineSeparator;
  }
  return text;
}

Qt::Alignment qtAlignment(TextAlignment alignment, bool rightToLeft) {
  switch (alignment) {
    case TextAlignment::left:
      return Qt::AlignLeft | Qt::AlignAbsolute;
    case TextAlignment::right:
      return Qt::AlignRight | Qt::AlignAbsolute;
    case TextAlignment::center:
      return Qt::AlignHCenter;
    case TextAlignment::justified:
      return Qt::AlignJustify;
    case TextAlignment::natural:
      break;
  }
  // Qt itself aligns a leading line to the left whatever its direction.
  return (rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
}

// The line's height as the paragraph sets it: the multiple scales the natural height,
// the minimum and maximum bound it (the maximum winning), the spacing follows it.
double styledLineHeight(double natural, const ParagraphLayout& paragraph) {
  double height = natural;
  if (paragraph.lineHeightMultiple > 0) height *= paragraph.lineHeightMultiple;
  if (paragraph.minimumLineHeight > 0) height = std::max(height, paragraph.minimumLineHeight);
  if (paragraph.maximumLineHeight > 0) height = std::min(height, paragraph.maximumLineHeight);
  return height + paragraph.lineSpacing;
}

// Where a line of the paragraph starts, and the width it may fill from there.
std::pair<double, double> lineExtent(const ParagraphLayout& paragraph, bool firstLine,
                                     double maxWidth) {
  const double indent = firstLine ? paragraph.firstLineHeadIndent : paragraph.headIndent;
  double end = std::min(maxWidth, kWidestLine);
  if (paragraph.tailIndent > 0) {
    end = std::min(end, paragraph.tailIndent);
  } else if (paragraph.tailIndent < 0 && maxWidth < kWidestLine) {
    end += paragraph.tailIndent;
  }
  return {indent, std::max(0.0, end - indent)};
}

// The font the formats set the character at position in.
QFont fontAt(const QList<QTextLayout::FormatRange>& formats, qsizetype position,
             const QFont& fallback) {
  QFont shownIn = fallback;
  for (const auto& range : formats) {
    if (range.start <= position && position < range.start + range.length)
      shownIn = range.format.font();
  }
  return shownIn;
}

// Lays out text[from, to), whose paragraphs all wrap the same way, its first line at y.
// The last piece of the text ends in the empty line after a final separator; the
// others end at their own separator.
LaidOutParagraphs layOutPiece(const QString& text, qsizetype from, qsizetype to, bool lastPiece,
                              const QFont& font, const QList<QTextLayout::FormatRange>& formats,
                              const std::vector<Attachment>& attachments,
                              std::vector<ParagraphLayout>::const_iterator paragraph,
                              std::vector<ParagraphLayout>::const_iterator paragraphsEnd,
                              double maxWidth, double y) {
  QString laid = oneParagraph(text.mid(from, to - from));
  QList<QTextLayout::FormatRange> pieceFormats;
  for (const auto& range : formats) {
    const qsizetype start = std::max<qsizetype>(range.start, from);
    const qsizetype end = std::min<qsizetype>(range.start + range.length, to);
    if (start < end)
      pieceFormats.append(
          {static_cast<int>(start - from), static_cast<int>(end - start), range.format});
  }
  // The empty line after a final separator is in the layout's own font: make that the
  // font of the last character, as where typing would go on, and give the stretches
  // without a font of their own the text's font explicitly.
  QFont layoutFont = font;
  if (lastPiece && endsParagraph(text.back())) {
    layoutFont = fontAt(pieceFormats, laid.size() - 1, font);
    if (layoutFont != font) {
      QTextCharFormat textFont;
      textFont.setFont(font);
      const QList<QTextLayout::FormatRange> ownFonts = pieceFormats;
      int covered = 0;
      for (const auto& range : ownFonts) {
        if (range.start > covered) pieceFormats.append({covered, range.start - covered, textFont});
        covered = std::max(covered, range.start + range.length);
      }
      if (covered < laid.size())
        pieceFormats.append({covered, static_cast<int>(laid.size()) - covered, textFont});
    }
  }
  std::vector<Attachment> pieceAttachments;
  for (const Attachment& attachment : attachments) {
    if (attachment.position < from || attachment.position >= to) continue;
    const qsizetype position = attachment.position - from;
    pieceAttachments.push_back({position, attachment.size});
    laid[position] = QChar(kAttachmentStandIn);
    const QFont shownIn = fontAt(pieceFormats, position, font);
    QTextCharFormat format;
    format.setFont(shownIn);
    format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    format.setFontLetterSpacing(attachment.size.width() -
                                QFontMetricsF(shownIn).horizontalAdvance(kAttachmentStandIn));
    pieceFormats.append({static_cast<int>(position), 1, format});
  }

  LaidOutParagraphs piece;
  piece.range = {from, to - from};
  piece.layout = std::make_shared<QTextLayout>(laid, layoutFont);
  QTextLayout& layout = *piece.layout;
  layout.setFormats(pieceFormats);
  QTextOption option = layout.textOption();
  const bool oneLine = paragraph->breaking == LineBreaking::oneLine;
  const bool bounded = maxWidth < kWidestLine;
  option.setWrapMode(oneLine                                           ? QTextOption::NoWrap
                     : paragraph->breaking == LineBreaking::characters ? QTextOption::WrapAnywhere
                                                                       : QTextOption::WordWrap);
  // Aligned within the width there is; an unlimited width has no end to align to. A
  // line kept whole is aligned too: wider than the width, it overhangs the far side.
  if (bounded) option.setAlignment(qtAlignment(paragraph->alignment, paragraph->rightToLeft));
  option.setTextDirection(paragraph->rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  layout.setTextOption(option);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    const qsizetype start = from + line.textStart();
    if (!lastPiece && start >= to) break;
    while (std::next(paragraph) != paragraphsEnd && std::next(paragraph)->start <= start)
      ++paragraph;
    const auto [indent, available] = lineExtent(*paragraph, start == paragraph->start, maxWidth);
    line.setLeadingIncluded(true);
    // Qt keeps line widths in 26.6 fixed point: "unlimited" is the widest it can hold.
    line.setLineWidth(oneLine && !bounded ? kWidestLine : available);
    line.setPosition(QPointF(indent, y));
    // An image stands on the baseline and raises the line when taller than its ascent.
    double imageHeight = 0;
    for (const Attachment& attachment : pieceAttachments) {
      if (line.textStart() <= attachment.position &&
          attachment.position < line.textStart() + line.textLength())
        imageHeight = std::max(imageHeight, attachment.size.height());
    }
    const double height =
        styledLineHeight(line.height() + std::max(0.0, imageHeight - line.ascent()), *paragraph);
    const double textWidth = line.naturalTextWidth();
    LaidOutLine laidLine;
    laidLine.range = {start, std::min<qsizetype>(line.textLength(), to - start)};
    laidLine.x = indent;
    laidLine.y = y;
    laidLine.height = height;
    laidLine.availableWidth = available;
    laidLine.usedWidth =
        paragraph->breaking == LineBreaking::oneLine ? std::min(textWidth, available) : textWidth;
    laidLine.lineNumber = line.lineNumber();
    piece.lines.push_back(laidLine);
    piece.height += height;
    y += height;
  }
  layout.endLayout();
  return piece;
}

std::vector<LaidOutParagraphs> layOut(const QString& text, qsizetype from, qsizetype to,
                                      const QFont& font,
                                      const QList<QTextLayout::FormatRange>& formats,
                                      const std::vector<Attachment>& attachments,
                                      const std::function<basis::Value(qsizetype)>& styleAt,
                                      double maxWidth) {
  std::vector<LaidOutParagraphs> pieces;
  if (from == to) return pieces;
  const std::vector<ParagraphLayout> paragraphs = paragraphsOf(text, from, to, styleAt);
  // QTextLayout wraps all its lines one way: paragraphs that break lines differently
  // are laid out in separate pieces, stacked.
  // Alignment and direction, too, are the layout's: paragraphs that differ in them are
  // separate pieces.
  const auto sameLayout = [](const ParagraphLayout& a, const ParagraphLayout& b) {
    return a.breaking == b.breaking && a.alignment == b.alignment && a.rightToLeft == b.rightToLeft;
  };
  double y = 0;
  for (auto first = paragraphs.begin(); first != paragraphs.end();) {
    auto end = std::next(first);
    while (end != paragraphs.end() && sameLayout(*end, *first)) ++end;
    const bool last = end == paragraphs.end();
    const qsizetype pieceEnd = last ? to : end->start;
    pieces.push_back(layOutPiece(text, first->start, pieceEnd, last && to == text.size(), font,
                                 formats, attachments, first, end, maxWidth, y));
    y += pieces.back().height;
    first = end;
  }
  return pieces;
}

QSizeF sizeOf(const std::vector<LaidOutParagraphs>& pieces) {
  QSizeF size(0, 0);
  for (const LaidOutParagraphs& piece : pieces) {
    size.rheight() += piece.height;
    for (const LaidOutLine& line : piece.lines)
      size.rwidth() = std::max(size.width(), line.x + line.usedWidth);
  }
  return size;
}

basis::Value noStyle(qsizetype) {
  return {};
}

bool sameFace(const QRawFont& a, const QRawFont& b) {
  return a.familyName() == b.familyName() && a.styleName() == b.styleName();
}

} // namespace

QSizeF measuredSize(const QString& text, const QFont& font, double maxWidth) {
  return sizeOf(layOut(text, 0, text.size(), font, {}, {}, noStyle, maxWidth));
}

QSizeF measuredSize(const basis::AttributedString& text, double maxWidth) {
  return sizeOf(layOutParagraphs(text, text.fullRange(), maxWidth));
}

std::vector<LaidOutParagraphs> layOutParagraphs(const basis::AttributedString& text,
                                                basis::TextRange range, double maxWidth) {
  QList<QTextLayout::FormatRange> formats;
  text.enumerateAttribute(
      kFontAttribute, range, [&](const basis::Value& value, basis::TextRange run, bool&) {
        if (const auto font = fontFromValue(value)) {
          QTextCharFormat format;
          format.setFont(*font);
          formats.append({static_cast<int>(run.location), static_cast<int>(run.length), format});
        }
      });
  std::vector<Attachment> attachments;
  text.enumerateAttribute(kAttachmentAttribute, range,
                          [&](const basis::Value& value, basis::TextRange run, bool&) {
                            const auto size = attachmentImageSize(value);
                            if (!size) return;
                            for (qsizetype i = run.location; i < run.location + run.length; ++i) {
                              if (text.string()[i] == kAttachmentCharacter)
                                attachments.push_back({i, QSizeF(*size)});
                            }
                          });
  const auto styleAt = [&](qsizetype index) {
    return text.attribute(kParagraphStyleAttribute, std::min(index, text.length() - 1));
  };
  return layOut(text.string(), range.location, range.end(),
                fonts::systemFont(fonts::defaultFontSize()), formats, attachments, styleAt,
                maxWidth);
}

QList<FontSpan> fontSpans(const QString& text, const QFont& font) {
  QList<FontSpan> spans;
  if (text.isEmpty()) return spans;
  QTextLayout layout(oneParagraph(text), font);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
    line.setLineWidth(kWidestLine);
  layout.endLayout();
  const QRawFont asked = QRawFont::fromFont(font);
  std::optional<QRawFont> current;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype length =
        (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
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
