#pragma once
// Cells: lightweight drawers of one value, used by controls (a text field draws and
// measures through its TextFieldCell) and by cell-based tables. A cell has an object
// value (a string, a number, an image, or styled text as basis::AttributedString), a
// highlight (its row is selected), a background style that tells it whether it sits on
// an emphasized selection (light text) or the normal background, and the text settings
// of the original platform's cells: font, alignment, line breaking, wrapping, single-line
// mode, editable, selectable, bordered and bezeled.
//
// Frames are in top-down coordinates (the cell draws into the current painter as a
// flipped view would).
//
// Threads: main thread only.

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "basis/values/AttributedString.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QVariant>

#include <memory>
#include <optional>

namespace ui {

class View;

enum class BackgroundStyle { normal, emphasized };

// The original platform's numbers.
enum class LineBreakMode {
  wordWrapping = 0,
  charWrapping = 1,
  clipping = 2,
  truncatingHead = 3,
  truncatingTail = 4,
  truncatingMiddle = 5,
};
enum class WritingDirection { natural = -1, leftToRight = 0, rightToLeft = 1 };

using TextAlignment = zentact::attributed::TextAlignment;

class Cell {
public:
  Cell() = default;
  virtual ~Cell() = default;
  virtual std::unique_ptr<Cell> clone() const = 0;

  // --- the value
  QVariant objectValue() const { return value_; }
  virtual void setObjectValue(const QVariant& value) { value_ = value; }
  // The value as text (the text of styled text; empty without a value).
  QString stringValue() const;
  void setStringValue(const QString& text) { setObjectValue(text); }
  // Styled text as it was set, or the string value in the cell's font, colour and
  // alignment.
  basis::AttributedString attributedStringValue() const;
  void setAttributedStringValue(const basis::AttributedString& text);
  bool hasAttributedValue() const;

  // --- state
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
  BackgroundStyle backgroundStyle() const { return style_; }
  void setBackgroundStyle(BackgroundStyle style) { style_ = style; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  // The control the cell works for, if any.
  View* controlView() const { return controlView_; }
  void setControlView(View* view) { controlView_ = view; }

  // --- text settings
  QFont font() const { return font_; }
  void setFont(const QFont& font) { font_ = font; }
  TextAlignment alignment() const { return alignment_; }
  void setAlignment(TextAlignment alignment) { alignment_ = alignment; }
  LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  // Wrapping modes also make the cell wrap; the others make it keep one line.
  void setLineBreakMode(LineBreakMode mode);
  bool wraps() const { return wraps_; }
  void setWraps(bool wraps) { wraps_ = wraps; }
  bool truncatesLastVisibleLine() const { return truncatesLastVisibleLine_; }
  void setTruncatesLastVisibleLine(bool truncates) { truncatesLastVisibleLine_ = truncates; }
  bool usesSingleLineMode() const { return singleLine_; }
  void setUsesSingleLineMode(bool single) { singleLine_ = single; }
  bool isScrollable() const { return scrollable_; }
  void setScrollable(bool scrollable) { scrollable_ = scrollable; }
  WritingDirection baseWritingDirection() const { return direction_; }
  void setBaseWritingDirection(WritingDirection direction) { direction_ = direction; }
  bool isEditable() const { return editable_; }
  // An editable cell is selectable too.
  void setEditable(bool editable) { editable_ = editable; }
  bool isSelectable() const { return selectable_ || editable_; }
  void setSelectable(bool selectable) { selectable_ = selectable; }
  // Bordered and bezeled exclude each other: turning one on turns the other off.
  bool isBordered() const { return bordered_; }
  void setBordered(bool bordered);
  bool isBezeled() const { return bezeled_; }
  void setBezeled(bool bezeled);
  bool allowsEditingTextAttributes() const { return allowsEditingTextAttributes_; }
  void setAllowsEditingTextAttributes(bool allows) { allowsEditingTextAttributes_ = allows; }

  // --- drawing and measuring (frames top-down)
  // The border or bezel, then the interior.
  virtual void drawWithFrame(const QRectF& frame, View* controlView = nullptr);
  virtual void drawInteriorWithFrame(const QRectF& frame, View* controlView = nullptr);
  // The size the content needs within the bounds: a width of 0 (or less) leaves the
  // width free, a height of 0 the height.
  virtual QSizeF cellSizeForBounds(const QRectF& bounds) const;
  QSizeF cellSize() const { return cellSizeForBounds({}); }
  // Where the content goes inside the bounds (within the border or bezel).
  virtual QRectF drawingRectForBounds(const QRectF& bounds) const;
  virtual QRectF titleRectForBounds(const QRectF& bounds) const {
    return drawingRectForBounds(bounds);
  }

protected:
  Cell(const Cell&) = default;
  Cell& operator=(const Cell&) = default;
  // The attributes plain text is shown in (font, alignment and line breaking).
  virtual basis::AttributedString::Attributes baseAttributes() const;

private:
  QVariant value_;
  View* controlView_ = nullptr;
  QFont font_;
  bool highlighted_ = false;
  bool enabled_ = true;
  BackgroundStyle style_ = BackgroundStyle::normal;
  TextAlignment alignment_ = TextAlignment::natural;
  LineBreakMode lineBreakMode_ = LineBreakMode::wordWrapping;
  WritingDirection direction_ = WritingDirection::natural;
  bool wraps_ = true;
  bool truncatesLastVisibleLine_ = false;
  bool singleLine_ = false;
  bool scrollable_ = false;
  bool editable_ = false;
  bool selectable_ = false;
  bool bordered_ = false;
  bool bezeled_ = false;
  bool allowsEditingTextAttributes_ = false;
};

class ImageCell : public Cell {
public:
  std::unique_ptr<Cell> clone() const override { return std::make_unique<ImageCell>(*this); }
  // The object value is a QImage; it is drawn scaled down proportionally to fit.
  void drawInteriorWithFrame(const QRectF& frame, View* controlView = nullptr) override;
  QSizeF cellSizeForBounds(const QRectF& bounds) const override;
};

// A check box: the object value is its state (0 off, 1 on, -1 mixed).
class ButtonCell : public Cell {
public:
  std::unique_ptr<Cell> clone() const override { return std::make_unique<ButtonCell>(*this); }
  QString title() const { return title_; }
  void setTitle(const QString& title) { title_ = title; }
  int state() const { return objectValue().toInt(); }
  void drawInteriorWithFrame(const QRectF& frame, View* controlView = nullptr) override;
  QSizeF cellSizeForBounds(const QRectF& bounds) const override;

private:
  QString title_;
};

} // namespace ui
