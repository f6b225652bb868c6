#pragma once
// CQLabel: the kit's read-only, single-line label. It never edits, draws no bezel or
// border, caches its intrinsic size, and with its cell CQLabelCell can shrink its text to
// fit: while autoScaleFontToFit is below 1, every font of the text is scaled down (never
// below that factor) so that the text fits the label's width and its superview's height.
// Setters compare before they clear the caches or invalidate the intrinsic size, so
// repeating a value costs no layout pass. Main thread only.

#include "CorvaneAppKit/Labels/ReadOnlyTextField.h"

#include <optional>

namespace zentact {

class CQLabel;

class CQLabelCell : public ui::TextFieldCell {
public:
  enum DrawingOption { kUsesLineFragmentOrigin = 1, kTruncatesLastVisibleLine = 32 };

  std::unique_ptr<ui::Cell> clone() const override { return std::make_unique<CQLabelCell>(*this); }
  // The minimum font scale factor; below 1 turns shrinking on.
  double autoScaleFontToFit() const { return autoScaleFontToFit_; }
  void drawInteriorWithFrame(const QRectF& frame, ui::View* controlView = nullptr) override;

  // The prepared text, its rectangle and options; written and cleared together.
  const std::optional<basis::AttributedString>& cachedStyledString() const { return styled_; }
  const std::optional<QRectF>& cachedDrawingRect() const { return drawingRect_; }
  const std::optional<int>& cachedDrawingOptions() const { return drawingOptions_; }

private:
  friend class CQLabel;
  // Scales the text to the label and caches it; the size of the prepared text, or a
  // zero size without a label or with a label of no width.
  QSizeF prepareScaledDrawing();
  void clearCaches();

  double autoScaleFontToFit_ = 1.0;
  std::optional<basis::AttributedString> styled_;
  std::optional<QRectF> drawingRect_;
  std::optional<int> drawingOptions_;
};

class CQLabel : public ReadOnlyTextField {
public:
  explicit CQLabel(const QRectF& frame = QRectF());
  // Reads drawsBackground under its own key when the archive has it.
  explicit CQLabel(basis::KeyedUnarchiver& coder);
  void encode(basis::KeyedArchiver& coder) const override;
  QString className() const override { return QStringLiteral("CorvaneAppKit.CQLabel"); }
  bool isKindOfClassNamed(const QString& name) const override {
    return name == className() || ReadOnlyTextField::isKindOfClassNamed(name);
  }

  double autoScaleFontToFit() const;
  // Ignored while the cell is of another kind.
  void setAutoScaleFontToFit(double factor);

  void setObjectValue(const QVariant& value) override;
  void setStringValue(const QString& text) override;
  void setAttributedStringValue(const basis::AttributedString& text) override;
  void setFont(const QFont& font) override;
  void setUsesSingleLineMode(bool single) override;
  void setBounds(const QRectF& bounds) override;
  void setFrameSize(const QSizeF& size) override;
  QSizeF intrinsicContentSize() const override;

  bool isCachedSizeValid() const { return cachedSizeValid_; }

private:
  void setUp();
  void clearLayoutCaches() const;
  // Runs a setter: clears the caches when the value will change, and invalidates the
  // intrinsic size when it did.
  template <typename T, typename Get, typename Set>
  void changeValue(const T& value, Get get, Set set);
  CQLabelCell* labelCell() const { return dynamic_cast<CQLabelCell*>(cell()); }

  mutable QSizeF cachedSize_;
  mutable bool cachedSizeValid_ = false;
};

} // namespace zentact
