#include "ui/text/LayoutManager.h"

#include "ui/text/TextStorage.h"
#include "ui/view/ViewHost.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "Fundex/AttributedStrings/TextLines.h"
#include "Fundex/Font/FontStringForm.h"
#include "Fundex/String/StringConversions.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace ui {

namespace attributed = zentact::attributed;

struct LayoutManager::Paragraph {
  Paragraph(qsizetype s, qsizetype l) : start(s), length(l) {}
  qsizetype start = 0;
  qsizetype length = 0;
  bool laid = false;
  // Laid out as the text's last paragraph (which holds the empty line after a final
  // terminator).
  bool laidAtEnd = false;
  // The fragment's x in the container and the wrapping width the lines were laid at.
  double x = 0;
  double width = 0;
  double height = 0;
  double y = 0;
  std::vector<attributed::LaidOutParagraphs> pieces;
};

struct LayoutManager::LineRef {
  std::size_t paragraph = 0;
  std::size_t piece = 0;
  std::size_t line = 0;
  const attributed::LaidOutLine* laid = nullptr;
  const attributed::LaidOutParagraphs* pieceOf = nullptr;
  // The container's x and y of the paragraph's origin.
  QPointF origin;
};

LayoutManager::LayoutManager() = default;

LayoutManager::~LayoutManager() {
  for (const auto& container : containers_) container->manager_ = nullptr;
}

void LayoutManager::addTextContainer(std::shared_ptr<TextContainer> container) {
  if (!container || container->manager_ == this) return;
  if (container->manager_) container->manager_->removeTextContainer(container.get());
  container->manager_ = this;
  containers_.push_back(std::move(container));
  invalidateAll();
}

void LayoutManager::removeTextContainer(TextContainer* container) {
  const auto it = std::find_if(containers_.begin(), containers_.end(),
                               [&](const auto& held) { return held.get() == container; });
  if (it == containers_.end()) return;
  container->manager_ = nullptr;
  containers_.erase(it);
  invalidateAll();
}

const TextContainer* LayoutManager::firstContainer() const {
  return containers_.empty() ? nullptr : containers_.front().get();
}

void LayoutManager::invalidateAll() {
  rebuildParagraphs();
  layoutDidChange();
}

void LayoutManager::rebuildParagraphs() {
  paragraphs_.clear();
  positionsValid_ = 0;
  if (!storage_) return;
  for (const basis::TextRange& range : zentact::strings::paragraphRanges(storage_->string()))
    paragraphs_.emplace_back(range.location, range.length);
}

std::size_t LayoutManager::paragraphAt(qsizetype index) const {
  const auto it = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), index,
                                   [](qsizetype i, const Paragraph& p) { return i < p.start; });
  return it == paragraphs_.begin() ? 0 : static_cast<std::size_t>(it - paragraphs_.begin()) - 1;
}

void LayoutManager::textStorageEdited(unsigned mask, basis::TextRange range, qsizetype delta) {
  if (!storage_) return;
  if (paragraphs_.empty() || !(mask & TextStorage::kEditedCharacters)) {
    if (paragraphs_.empty()) {
      rebuildParagraphs();
    } else {
      invalidateLayoutForCharacterRange(range);
    }
    layoutDidChange();
    return;
  }
  // The paragraphs the old text of the range touched, one before (a line feed typed
  // after a carriage return joins them) and the one after (a deleted terminator joins
  // it), are split again from the new text.
  const qsizetype oldLength = storage_->length() - delta;
  const qsizetype oldEnd = range.end() - delta;
  const std::size_t first = paragraphAt(std::max<qsizetype>(0, range.location - 1));
  const std::size_t last = paragraphAt(std::min(oldEnd, std::max<qsizetype>(0, oldLength - 1)));
  const qsizetype from = paragraphs_[first].start;
  const qsizetype to = paragraphs_[last].start + paragraphs_[last].length + delta;
  std::vector<Paragraph> replaced;
  for (const basis::TextRange& r :
       zentact::strings::paragraphRanges(QStringView(storage_->string()).mid(from, to - from)))
    replaced.emplace_back(from + r.location, r.length);
  for (std::size_t i = last + 1; i < paragraphs_.size(); ++i) {
    Paragraph& moved = paragraphs_[i];
    moved.start += delta;
    // Its lines stay laid out, at their new positions.
    for (auto& piece : moved.pieces) {
      piece.range.location += delta;
      for (auto& line : piece.lines) line.range.location += delta;
    }
    // The empty line after a final terminator belongs to the last paragraph alone.
    if (moved.laidAtEnd) moved.laid = false;
  }
  paragraphs_.erase(paragraphs_.begin() + static_cast<std::ptrdiff_t>(first),
                    paragraphs_.begin() + static_cast<std::ptrdiff_t>(last) + 1);
  paragraphs_.insert(paragraphs_.begin() + static_cast<std::ptrdiff_t>(first), replaced.begin(),
                     replaced.end());
  if (first > 0 && paragraphs_[first - 1].laidAtEnd) paragraphs_[first - 1].laid = false;
  positionsValid_ = std::min(positionsValid_, first);
  layoutDidChange();
}

void LayoutManager::invalidateLayoutForCharacterRange(basis::TextRange range) {
  if (paragraphs_.empty()) return;
  const std::size_t first = paragraphAt(range.location);
  const std::size_t last = paragraphAt(std::max(range.location, range.end() - 1));
  for (std::size_t i = first; i <= last && i < paragraphs_.size(); ++i) paragraphs_[i].laid = false;
  positionsValid_ = std::min(positionsValid_, first);
}

void LayoutManager::textContainerChangedGeometry(TextContainer* container) {
  if (container != firstContainer()) return;
  for (Paragraph& paragraph : paragraphs_) paragraph.laid = false;
  positionsValid_ = 0;
  layoutDidChange();
}

double LayoutManager::estimatedLineHeight() const {
  if (estimatedLineHeight_ <= 0) {
    const QFontMetricsF metrics(zentact::fonts::systemFont(zentact::fonts::defaultFontSize()));
    estimatedLineHeight_ =
        std::ceil(metrics.ascent() + metrics.descent()) + std::max(0.0, metrics.leading());
  }
  return estimatedLineHeight_;
}

void LayoutManager::layOutParagraph(std::size_t index) {
  Paragraph& paragraph = paragraphs_[index];
  const bool atEnd = index + 1 == paragraphs_.size();
  if (paragraph.laid && paragraph.laidAtEnd == atEnd) return;
  const TextContainer* container = firstContainer();
  double x = 0;
  double width = attributed::kUnlimited;
  if (container) {
    const double padding = container->lineFragmentPadding();
    double containerWidth = container->size().width();
    if (!container->isSimpleRectangularTextContainer()) {
      const double y = index < positionsValid_ ? paragraph.y : 0;
      const QRectF fragment = container->lineFragmentRect(
          QRectF(0, y, containerWidth, estimatedLineHeight()), paragraph.start);
      x = fragment.x();
      containerWidth = fragment.width();
    }
    if (containerWidth < kGreatestFiniteMagnitude / 2)
      width = std::max(0.0, containerWidth - 2 * padding);
    x += padding;
  }
  const double oldHeight = paragraph.height;
  const bool wasLaid = paragraph.laid;
  paragraph.pieces = attributed::layOutParagraphs(storage_->attributedString(),
                                                  {paragraph.start, paragraph.length}, width);
  paragraph.x = x;
  paragraph.width = width;
  paragraph.height = 0;
  for (const auto& piece : paragraph.pieces) paragraph.height += piece.height;
  paragraph.laid = true;
  paragraph.laidAtEnd = atEnd;
  if ((!wasLaid || oldHeight != paragraph.height) && positionsValid_ > index + 1)
    positionsValid_ = index + 1;
}

void LayoutManager::updatePositions() {
  if (positionsValid_ >= paragraphs_.size()) return;
  const double estimate = estimatedLineHeight();
  double y = 0;
  if (positionsValid_ > 0) {
    const Paragraph& before = paragraphs_[positionsValid_ - 1];
    y = before.y + (before.laid ? before.height : estimate);
  }
  for (std::size_t i = positionsValid_; i < paragraphs_.size(); ++i) {
    paragraphs_[i].y = y;
    y += paragraphs_[i].laid ? paragraphs_[i].height : estimate;
  }
  positionsValid_ = paragraphs_.size();
}

void LayoutManager::ensureLayoutForTextContainer(const TextContainer* container) {
  if (!storage_ || container != firstContainer()) return;
  for (std::size_t i = 0; i < paragraphs_.size(); ++i) layOutParagraph(i);
  updatePositions();
}

void LayoutManager::ensureLayoutForCharacterRange(basis::TextRange range) {
  if (!storage_ || paragraphs_.empty()) return;
  const std::size_t first = paragraphAt(range.location);
  const std::size_t last = paragraphAt(std::max(range.location, range.end() - 1));
  for (std::size_t i = first; i <= last; ++i) layOutParagraph(i);
  updatePositions();
}

void LayoutManager::ensureLayoutForBoundingRect(const QRectF& rect,
                                                const TextContainer* container) {
  if (!storage_ || container != firstContainer()) return;
  // Laying a paragraph out may change where the ones below it stand: walk down,
  // placing each paragraph after the ones above it were laid out.
  updatePositions();
  for (std::size_t i = 0; i < paragraphs_.size(); ++i) {
    updatePositions();
    if (paragraphs_[i].y > rect.bottom()) break;
    if (paragraphs_[i].y + (paragraphs_[i].laid ? paragraphs_[i].height : estimatedLineHeight()) >=
        rect.top())
      layOutParagraph(i);
  }
  updatePositions();
}

qsizetype LayoutManager::shownTextEnd() {
  const TextContainer* container = firstContainer();
  const qsizetype unlimited = numberOfGlyphs() + 1;
  if (!container || container->maximumNumberOfLines() <= 0) return unlimited;
  qsizetype count = 0;
  qsizetype end = unlimited;
  for (std::size_t p = 0; p < paragraphs_.size() && end == unlimited; ++p) {
    layOutParagraph(p);
    for (const auto& piece : paragraphs_[p].pieces) {
      for (const auto& line : piece.lines) {
        if (++count > container->maximumNumberOfLines() && end == unlimited)
          end = line.range.location;
      }
    }
  }
  updatePositions();
  return end;
}

QRectF LayoutManager::usedRectForTextContainer(const TextContainer* container) {
  if (!storage_ || container != firstContainer() || paragraphs_.empty()) return {};
  ensureLayoutForTextContainer(container);
  const qsizetype shownEnd = shownTextEnd();
  double right = 0;
  double height = 0;
  for (const Paragraph& paragraph : paragraphs_) {
    for (const auto& piece : paragraph.pieces) {
      for (const auto& line : piece.lines) {
        if (line.range.location >= shownEnd) continue;
        right = std::max(right, paragraph.x + line.x + line.usedWidth);
        height = std::max(height, paragraph.y + line.y + line.height);
      }
    }
  }
  const double padding = container ? container->lineFragmentPadding() : 0;
  return QRectF(0, 0, right + padding, height);
}

double LayoutManager::estimatedTextHeight() {
  if (paragraphs_.empty()) return 0;
  updatePositions();
  const Paragraph& last = paragraphs_.back();
  return last.y + (last.laid ? last.height : estimatedLineHeight());
}

basis::TextRange LayoutManager::characterRangeForRect(const QRectF& rect) {
  if (!storage_ || paragraphs_.empty()) return {0, 0};
  ensureLayoutForBoundingRect(rect, firstContainer());
  const auto top = lineNearY(rect.top());
  const auto bottom = lineNearY(rect.bottom());
  if (!top || !bottom) return {0, 0};
  const qsizetype from = top->laid->range.location;
  return {from, std::max(from, bottom->laid->range.end()) - from};
}

qsizetype LayoutManager::numberOfGlyphs() const {
  return storage_ ? storage_->length() : 0;
}

qsizetype LayoutManager::characterIndexForGlyphAtIndex(qsizetype glyphIndex) const {
  return glyphIndex;
}

qsizetype LayoutManager::glyphIndexForCharacterAtIndex(qsizetype characterIndex) const {
  return characterIndex;
}

basis::TextRange LayoutManager::glyphRangeForCharacterRange(
    basis::TextRange range, basis::TextRange* actualCharacterRange) const {
  if (actualCharacterRange) *actualCharacterRange = range;
  return range;
}

basis::TextRange LayoutManager::characterRangeForGlyphRange(
    basis::TextRange range, basis::TextRange* actualGlyphRange) const {
  if (actualGlyphRange) *actualGlyphRange = range;
  return range;
}

std::optional<LayoutManager::LineRef> LayoutManager::lastLineWhere(
    std::size_t p, const std::function<bool(const attributed::LaidOutLine&)>& startsBefore) {
  layOutParagraph(p);
  updatePositions();
  const Paragraph& paragraph = paragraphs_[p];
  std::optional<LineRef> found;
  for (std::size_t k = 0; k < paragraph.pieces.size(); ++k) {
    const auto& piece = paragraph.pieces[k];
    for (std::size_t l = 0; l < piece.lines.size(); ++l) {
      const auto& line = piece.lines[l];
      if (!found || startsBefore(line))
        found = LineRef{p, k, l, &line, &piece, QPointF(paragraph.x, paragraph.y)};
    }
  }
  return found;
}

std::optional<LayoutManager::LineRef> LayoutManager::lineAt(qsizetype index) {
  if (!storage_ || paragraphs_.empty()) return std::nullopt;
  // A line holds its characters; the end of the text belongs to the last line.
  return lastLineWhere(paragraphAt(index), [&](const attributed::LaidOutLine& line) {
    return line.range.location <= index;
  });
}

std::optional<LayoutManager::LineRef> LayoutManager::lineNearY(double y) {
  if (!storage_ || paragraphs_.empty()) return std::nullopt;
  ensureLayoutForBoundingRect(QRectF(0, y, 1, 0), firstContainer());
  const auto it = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), y,
                                   [](double v, const Paragraph& p) { return v < p.y; });
  const std::size_t p =
      it == paragraphs_.begin() ? 0 : static_cast<std::size_t>(it - paragraphs_.begin()) - 1;
  return lastLineWhere(
      p, [&](const attributed::LaidOutLine& line) { return paragraphs_[p].y + line.y <= y; });
}

QRectF LayoutManager::lineRect(const LineRef& line) const {
  const TextContainer* container = firstContainer();
  const double padding = container ? container->lineFragmentPadding() : 0;
  const double width = paragraphs_[line.paragraph].width;
  const double fragmentWidth = width >= attributed::kUnlimited / 2
                                   ? (container ? container->size().width() : width)
                                   : width + 2 * padding;
  return QRectF(line.origin.x() - padding, line.origin.y() + line.laid->y, fragmentWidth,
                line.laid->height);
}

qsizetype LayoutManager::glyphIndexForPoint(const QPointF& point, const TextContainer* container,
                                            double* fraction) {
  if (fraction) *fraction = 0;
  if (container != firstContainer()) return numberOfGlyphs();
  const auto line = lineNearY(point.y());
  if (!line) return numberOfGlyphs();
  const QTextLine qtLine = line->pieceOf->layout->lineAt(line->laid->lineNumber);
  const qsizetype offset = line->pieceOf->range.location;
  const basis::TextRange range = line->laid->range;
  if (range.length == 0)
    return std::min(range.location, std::max<qsizetype>(0, numberOfGlyphs() - 1));
  const double x = point.x() - line->origin.x();
  qsizetype index = offset + qtLine.xToCursor(x, QTextLine::CursorOnCharacter);
  index = std::clamp(index, range.location, range.end() - 1);
  if (fraction) {
    const double left = qtLine.cursorToX(static_cast<int>(index - offset));
    const double right = qtLine.cursorToX(static_cast<int>(index + 1 - offset));
    if (right > left) *fraction = std::clamp((x - left) / (right - left), 0.0, 1.0);
  }
  return index;
}

qsizetype LayoutManager::characterIndexForInsertionAtPoint(const QPointF& point) {
  const auto line = lineNearY(point.y());
  if (!line) return 0;
  const QTextLine qtLine = line->pieceOf->layout->lineAt(line->laid->lineNumber);
  const qsizetype offset = line->pieceOf->range.location;
  const basis::TextRange range = line->laid->range;
  qsizetype index =
      offset + qtLine.xToCursor(point.x() - line->origin.x(), QTextLine::CursorBetweenCharacters);
  // Not after the terminator that ends the line: the insertion point stays on it.
  qsizetype end = range.end();
  if (range.length > 0 && end < numberOfGlyphs() + 1) {
    const QChar last = storage_->string()[end - 1];
    if (last == u'\n' || last == u'\r' || last == QChar(0x0085) ||
        last == QChar::ParagraphSeparator || last == QChar::LineSeparator)
      --end;
  }
  return std::clamp(index, range.location, end);
}

void LayoutManager::forEachLine(basis::TextRange range,
                                const std::function<void(const LineRef&)>& visit) {
  if (!storage_ || paragraphs_.empty()) return;
  const std::size_t first = paragraphAt(range.location);
  const std::size_t last = paragraphAt(std::max(range.location, range.end() - 1));
  for (std::size_t p = first; p <= last; ++p) layOutParagraph(p);
  updatePositions();
  // Lines past the container's line limit are not shown.
  const qsizetype shownEnd = shownTextEnd();
  for (std::size_t p = first; p <= last; ++p) {
    const Paragraph& paragraph = paragraphs_[p];
    for (std::size_t k = 0; k < paragraph.pieces.size(); ++k) {
      const auto& piece = paragraph.pieces[k];
      for (std::size_t l = 0; l < piece.lines.size(); ++l) {
        const auto& line = piece.lines[l];
        const bool overlaps =
            range.length == 0
                ? line.range.location <= range.location && range.location <= line.range.end()
                : line.range.location < range.end() && range.location < line.range.end();
        if (overlaps && line.range.location < shownEnd)
          visit(LineRef{p, k, l, &line, &piece, QPointF(paragraph.x, paragraph.y)});
      }
    }
  }
}

std::vector<QRectF> LayoutManager::rectArrayForGlyphRange(basis::TextRange glyphRange,
                                                          basis::TextRange selectedRange,
                                                          const TextContainer* container) {
  (void)selectedRange;
  std::vector<QRectF> rects;
  if (container != firstContainer() || glyphRange.length == 0) return rects;
  forEachLine(glyphRange, [&](const LineRef& line) {
    const QTextLine qtLine = line.pieceOf->layout->lineAt(line.laid->lineNumber);
    const qsizetype offset = line.pieceOf->range.location;
    const qsizetype from = std::max(glyphRange.location, line.laid->range.location);
    const qsizetype to = std::min(glyphRange.end(), line.laid->range.end());
    const double a = qtLine.cursorToX(static_cast<int>(from - offset));
    const double b = qtLine.cursorToX(static_cast<int>(to - offset));
    const double top = line.origin.y() + line.laid->y;
    rects.emplace_back(line.origin.x() + std::min(a, b), top, std::abs(b - a), line.laid->height);
  });
  return rects;
}

QRectF LayoutManager::boundingRectForGlyphRange(basis::TextRange glyphRange,
                                                const TextContainer* container) {
  QRectF bounds;
  for (const QRectF& rect : rectArrayForGlyphRange(glyphRange, {basis::kNotFound, 0}, container))
    bounds = bounds.isNull() ? rect : bounds.united(rect);
  return bounds;
}

QRectF LayoutManager::lineFragmentRectForGlyphAtIndex(qsizetype glyphIndex,
                                                      basis::TextRange* effectiveRange) {
  const auto line = lineAt(glyphIndex);
  if (!line) return {};
  if (effectiveRange) *effectiveRange = line->laid->range;
  return lineRect(*line);
}

QRectF LayoutManager::lineFragmentUsedRectForGlyphAtIndex(qsizetype glyphIndex) {
  const auto line = lineAt(glyphIndex);
  if (!line) return {};
  const TextContainer* container = firstContainer();
  const double padding = container ? container->lineFragmentPadding() : 0;
  return QRectF(line->origin.x() - padding, line->origin.y() + line->laid->y,
                line->laid->x + line->laid->usedWidth + 2 * padding, line->laid->height);
}

QRectF LayoutManager::insertionPointRect(qsizetype characterIndex) {
  const auto line = lineAt(characterIndex);
  if (!line) {
    const TextContainer* container = firstContainer();
    return QRectF(container ? container->lineFragmentPadding() : 0, 0, 0, estimatedLineHeight());
  }
  const QTextLine qtLine = line->pieceOf->layout->lineAt(line->laid->lineNumber);
  const double x =
      qtLine.cursorToX(static_cast<int>(characterIndex - line->pieceOf->range.location));
  return QRectF(line->origin.x() + x, line->origin.y() + line->laid->y, 0, line->laid->height);
}

qsizetype LayoutManager::numberOfLines() {
  ensureLayoutForTextContainer(firstContainer());
  qsizetype count = 0;
  for (const Paragraph& paragraph : paragraphs_)
    for (const auto& piece : paragraph.pieces) count += static_cast<qsizetype>(piece.lines.size());
  return count;
}

namespace {

// The text's colours and lines as formats over the piece, for drawing: the layout holds
// only the fonts, which decide where glyphs go.
QList<QTextLayout::FormatRange> drawingFormats(const basis::AttributedString& text,
                                               basis::TextRange range) {
  QList<QTextLayout::FormatRange> formats;
  if (range.length == 0) return formats;
  text.enumerateAttributes(range, [&](const basis::AttributedString::Attributes& attributes,
                                      basis::TextRange run, bool&) {
    QTextCharFormat format;
    bool any = false;
    if (const auto color =
            attributed::colorFromValue(attributes.value(attributed::kForegroundColorAttribute))) {
      format.setForeground(*color);
      any = true;
    }
    if (const auto color =
            attributed::colorFromValue(attributes.value(attributed::kBackgroundColorAttribute))) {
      format.setBackground(*color);
      any = true;
    }
    if (attributes.value(attributed::kUnderlineStyleAttribute).toInt64().value_or(0) != 0 ||
        attributes.contains(attributed::kLinkAttribute)) {
      format.setFontUnderline(true);
      any = true;
    }
    if (attributes.contains(attributed::kLinkAttribute) &&
        !attributes.contains(attributed::kForegroundColorAttribute)) {
      format.setForeground(QColor(0, 0x66, 0xcc));
      any = true;
    }
    if (attributes.value(attributed::kStrikethroughStyleAttribute).toInt64().value_or(0) != 0) {
      format.setFontStrikeOut(true);
      any = true;
    }
    if (any)
      formats.append(
          {static_cast<int>(run.location - range.location), static_cast<int>(run.length), format});
  });
  return formats;
}

} // namespace

void LayoutManager::drawBackgroundForGlyphRange(basis::TextRange glyphRange,
                                                const QPointF& origin) {
  QPainter* painter = currentPainter();
  if (!painter || !storage_) return;
  const basis::AttributedString& text = storage_->attributedString();
  forEachLine(glyphRange, [&](const LineRef& line) {
    text.enumerateAttribute(attributed::kBackgroundColorAttribute, line.laid->range,
                            [&](const basis::Value& value, basis::TextRange run, bool&) {
                              const auto color = attributed::colorFromValue(value);
                              if (!color) return;
                              for (const QRectF& rect : rectArrayForGlyphRange(
                                       run, {basis::kNotFound, 0}, firstContainer()))
                                painter->fillRect(rect.translated(origin), *color);
                            });
  });
}

void LayoutManager::drawGlyphsForGlyphRange(basis::TextRange glyphRange, const QPointF& origin) {
  QPainter* painter = currentPainter();
  if (!painter || !storage_ || glyphRange.length == 0) return;
  const basis::AttributedString& text = storage_->attributedString();
  const attributed::LaidOutParagraphs* drawnPiece = nullptr;
  QRectF clip;
  QPointF pieceOrigin;
  const auto flush = [&] {
    if (!drawnPiece) return;
    drawnPiece->layout->draw(painter, pieceOrigin, drawingFormats(text, drawnPiece->range), clip);
    drawnPiece = nullptr;
    clip = QRectF();
  };
  forEachLine(glyphRange, [&](const LineRef& line) {
    if (line.pieceOf != drawnPiece) flush();
    drawnPiece = line.pieceOf;
    pieceOrigin = origin + line.origin;
    // QTextLayout clips in the painter's coordinates.
    const QRectF rect(-1e6, pieceOrigin.y() + line.laid->y, 2e6, line.laid->height);
    clip = clip.isNull() ? rect : clip.united(rect);
    // Attachments are drawn by their images, standing on the baseline.
    text.enumerateAttribute(
        attributed::kAttachmentAttribute, line.laid->range,
        [&](const basis::Value& value, basis::TextRange run, bool&) {
          const auto data = value.toData();
          if (!data) return;
          const QImage image = QImage::fromData(*data);
          if (image.isNull()) return;
          const QTextLine qtLine = line.pieceOf->layout->lineAt(line.laid->lineNumber);
          for (qsizetype i = run.location; i < run.end(); ++i) {
            if (text.string()[i] != attributed::kAttachmentCharacter) continue;
            const double x = qtLine.cursorToX(static_cast<int>(i - line.pieceOf->range.location));
            const double baseline =
                line.laid->y + std::max(qtLine.ascent(), static_cast<double>(image.height()));
            painter->drawImage(
                QRectF(pieceOrigin.x() + x, pieceOrigin.y() + baseline - image.height(),
                       image.width(), image.height()),
                image);
          }
        });
  });
  flush();
}

} // namespace ui
