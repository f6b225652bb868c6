#pragma once
// ui::LayoutManager: lays the text of its storage out in line fragments inside its
// text container, answers where characters are and which character is at a point,
// and draws them. Lines come from Fundex's text lines (Fundex/AttributedStrings/
// TextLines.h), the same rule as Fundex's text measurement, so a laid-out text is as
// tall and wide as measuredSize says at the container's width less the padding.
//
// Glyphs: one glyph stands for each UTF-16 unit, so glyph and character indices and
// ranges are the same numbers (the conversions are kept for callers written against
// them).
//
// Layout is by paragraph and lazy: an edit invalidates only the paragraphs it touched,
// and layout happens when someone asks (ensureLayout…, or a question that needs it).
// Paragraphs not yet laid out are counted one line tall until they are, so laying out
// the part of a long text that a view shows does not lay out the rest.
//
// Coordinates are the container's: origin at its top left, y down; a line fragment
// starts at lineFragmentPadding from the container's edge. All text flows into the
// first container (a second one gets none); lines past its maximumNumberOfLines are
// neither counted in usedRect nor drawn.
//
// Main thread only. The manager holds its containers; its storage holds it.

#include "ui/text/TextContainer.h"

#include "basis/text/TextRange.h"

#include <QPointF>
#include <QRectF>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace zentact::attributed {
struct LaidOutLine;
struct LaidOutParagraphs;
} // namespace zentact::attributed

namespace ui {

class TextStorage;

class LayoutManager : public std::enable_shared_from_this<LayoutManager> {
public:
  LayoutManager();
  virtual ~LayoutManager();
  LayoutManager(const LayoutManager&) = delete;
  LayoutManager& operator=(const LayoutManager&) = delete;

  TextStorage* textStorage() const { return storage_; }
  void addTextContainer(std::shared_ptr<TextContainer> container);
  void removeTextContainer(TextContainer* container);
  const std::vector<std::shared_ptr<TextContainer>>& textContainers() const { return containers_; }

  // Kept for callers that choose one ("latest" is -1); there is one typesetter.
  int typesetterBehavior() const { return typesetterBehavior_; }
  void setTypesetterBehavior(int behavior) { typesetterBehavior_ = behavior; }

  // --- layout
  void ensureLayoutForTextContainer(const TextContainer* container);
  void ensureLayoutForCharacterRange(basis::TextRange range);
  void ensureLayoutForBoundingRect(const QRectF& rect, const TextContainer* container);
  // The rectangle the laid-out text takes: from the container's top left, as wide as
  // the widest line with the padding on both sides, as tall as the lines. Lays out
  // everything first.
  QRectF usedRectForTextContainer(const TextContainer* container);
  // The height of the text with the paragraphs not yet laid out counted one line each:
  // what a view showing the text sizes itself by without laying it all out.
  double estimatedTextHeight();
  // The characters of the lines that meet the rectangle (laid out first).
  basis::TextRange characterRangeForRect(const QRectF& rect);
  // Marks the layout of the characters as stale.
  void invalidateLayoutForCharacterRange(basis::TextRange range);

  // --- glyphs and characters
  qsizetype numberOfGlyphs() const;
  qsizetype characterIndexForGlyphAtIndex(qsizetype glyphIndex) const;
  qsizetype glyphIndexForCharacterAtIndex(qsizetype characterIndex) const;
  basis::TextRange glyphRangeForCharacterRange(
      basis::TextRange range, basis::TextRange* actualCharacterRange = nullptr) const;
  basis::TextRange characterRangeForGlyphRange(basis::TextRange range,
                                               basis::TextRange* actualGlyphRange = nullptr) const;
  // The glyph under the point or, outside every glyph, the nearest one (the last glyph
  // of the nearest line); numberOfGlyphs() when there is none. fraction receives how far
  // across the glyph the point lies (0 … 1).
  qsizetype glyphIndexForPoint(const QPointF& point, const TextContainer* container,
                               double* fraction = nullptr);
  // Where a click at the point would put the insertion point (0 … length).
  qsizetype characterIndexForInsertionAtPoint(const QPointF& point);

  // --- rectangles
  // One rectangle per line the glyphs lie on, each from the first to the last of them
  // on that line. selectedRange (location basis::kNotFound for none) is accepted for callers
  // written against it; the rectangles are the glyphs' own either way.
  std::vector<QRectF> rectArrayForGlyphRange(basis::TextRange glyphRange,
                                             basis::TextRange selectedRange,
                                             const TextContainer* container);
  QRectF boundingRectForGlyphRange(basis::TextRange glyphRange, const TextContainer* container);
  // The line fragment holding the glyph (its whole width and height); effectiveRange
  // receives the glyphs of the line.
  QRectF lineFragmentRectForGlyphAtIndex(qsizetype glyphIndex,
                                         basis::TextRange* effectiveRange = nullptr);
  // The part of that fragment its text takes.
  QRectF lineFragmentUsedRectForGlyphAtIndex(qsizetype glyphIndex);
  // The insertion point before the character (at the end, after the last one): a
  // zero-wide rectangle as tall as its line.
  QRectF insertionPointRect(qsizetype characterIndex);
  // The number of laid-out lines (everything laid out first).
  qsizetype numberOfLines();

  // --- drawing (into ui::currentPainter(); origin is the container's top left in the
  // painter's coordinates, which must run y down)
  void drawBackgroundForGlyphRange(basis::TextRange glyphRange, const QPointF& origin);
  void drawGlyphsForGlyphRange(basis::TextRange glyphRange, const QPointF& origin);

  // Told by the storage after it processed an edit: range is in the new text, delta
  // the change in length.
  void textStorageEdited(unsigned mask, basis::TextRange range, qsizetype delta);
  // Told by a container whose size, padding or shape changed.
  void textContainerChangedGeometry(TextContainer* container);

  // Called after layout changed what the container shows (a text view sizes itself).
  virtual void layoutDidChange() {}

private:
  friend class TextStorage;
  struct Paragraph;
  struct LineRef;

  void invalidateAll();
  void rebuildParagraphs();
  // The paragraph holding the character (the last one for the end of the text).
  std::size_t paragraphAt(qsizetype index) const;
  void layOutParagraph(std::size_t index);
  void updatePositions();
  // Where the lines past the container's maximumNumberOfLines start (one past the end
  // of the text without a limit); lays out the paragraphs up to there.
  qsizetype shownTextEnd();
  double estimatedLineHeight() const;
  const TextContainer* firstContainer() const;
  // The line holding the character (laying its paragraph out); none without text.
  std::optional<LineRef> lineAt(qsizetype index);
  // The last line of the paragraph that startsBefore accepts (its first line when none).
  std::optional<LineRef> lastLineWhere(
      std::size_t paragraph,
      const std::function<bool(const zentact::attributed::LaidOutLine&)>& startsBefore);
  // The laid-out line nearest to y.
  std::optional<LineRef> lineNearY(double y);
  QRectF lineRect(const LineRef& line) const;
  void forEachLine(basis::TextRange range, const std::function<void(const LineRef&)>& visit);

  TextStorage* storage_ = nullptr;
  std::vector<std::shared_ptr<TextContainer>> containers_;
  std::vector<Paragraph> paragraphs_;
  // paragraphs_[i].y is right for i < positionsValid_.
  std::size_t positionsValid_ = 0;
  int typesetterBehavior_ = -1;
  // The height of one line of the system font (measured on first use).
  mutable double estimatedLineHeight_ = 0;
};

} // namespace ui
