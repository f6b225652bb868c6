#pragma once
// InfoTokenField: a token field that wraps its tokens onto as many lines as they need,
// reports the height that fits them at its width, scrolls itself into view when it takes
// focus, and, once coloured rendering is installed, draws each token as a rounded
// capsule in the colour its delegate names, with text that stays readable on it.
//
// InfoTokenAttachmentCell is that drawing: 16 points narrower than the plain token,
// with a title area 8 points wider on each side. A token's colour is looked up from the
// view it is drawn in: a text view asks its delegate (the field being edited), a field
// asks its delegate when that is an InfoTokenFieldDelegate, any other view its
// superview.
//
// InfoTokenFieldCell keeps the styled placeholder last set and hands it to the cell
// before every drawing.
//
// Main thread only.

#include "ui/controls/TokenField.h"

#include <optional>

namespace zentact {

class InfoTokenField;

class InfoTokenFieldDelegate : public ui::TokenFieldDelegate {
public:
  // The token's colour; none draws the plain token background.
  virtual std::optional<QColor> colorForRepresentedObject(ui::TokenAttachmentCell& cell,
                                                          const QVariant& object) {
    (void)cell, (void)object;
    return std::nullopt;
  }
  // After the field became first responder, before it scrolls into view.
  virtual void tokenFieldDidBecomeFirstResponder(InfoTokenField& field) { (void)field; }
};

class InfoTokenAttachmentCell : public ui::TokenAttachmentCell {
public:
  InfoTokenAttachmentCell() = default;
  // The converted form of a plain token cell (title, object, font, state kept).
  explicit InfoTokenAttachmentCell(const ui::TokenAttachmentCell& cell)
      : TokenAttachmentCell(cell) {}
  std::unique_ptr<ui::Cell> clone() const override {
    return std::make_unique<InfoTokenAttachmentCell>(*this);
  }

  QSizeF cellSizeForBounds(const QRectF& bounds) const override;
  QRectF titleRectForBounds(const QRectF& bounds) const override;
  void drawTokenWithFrame(const QRectF& frame, ui::View* controlView) override;
  void drawInteriorWithFrame(const QRectF& frame, ui::View* controlView = nullptr) override;

  // The colour of this token drawn in the view; none without one.
  std::optional<QColor> tokenColor(ui::View* controlView);
  // The colour the title is drawn in over a token of that colour.
  static QColor textColorForTokenColor(const std::optional<QColor>& color);
  // The capsule the background fills.
  static QRectF capsuleRectForFrame(const QRectF& frame);
};

// A plain token cell made an InfoTokenAttachmentCell; any other cell (one a delegate
// made itself) as it is.
std::shared_ptr<ui::TokenAttachmentCell> infoTokenAttachmentCellByConvertingObject(
    std::shared_ptr<ui::TokenAttachmentCell> cell);

class InfoTokenFieldCell : public ui::TextFieldCell {
public:
  InfoTokenFieldCell() = default;
  // Takes over another cell's settings.
  explicit InfoTokenFieldCell(const ui::TextFieldCell& cell) : TextFieldCell(cell) {}
  std::unique_ptr<ui::Cell> clone() const override {
    return std::make_unique<InfoTokenFieldCell>(*this);
  }
  // Copies share the placeholder.
  const std::shared_ptr<const basis::AttributedString>& placeholder() const { return placeholder_; }
  void setPlaceholder(std::shared_ptr<const basis::AttributedString> placeholder) {
    placeholder_ = std::move(placeholder);
  }
  void setPlaceholderAttributedString(const std::optional<basis::AttributedString>& text);
  void drawWithFrame(const QRectF& frame, ui::View* controlView = nullptr) override;

private:
  std::shared_ptr<const basis::AttributedString> placeholder_;
};

class InfoTokenField : public ui::TokenField {
public:
  explicit InfoTokenField(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("InfoTokenField"); }

  // Draws new tokens coloured; nothing until the field has a delegate, so it is called
  // once the delegate is set. Calling it again changes nothing.
  void installColoredTokenRendering();
  bool rendersColoredTokens() const { return coloredTokens_; }

  void setPlaceholderAttributedString(const std::optional<basis::AttributedString>& text) override;
  QSizeF intrinsicContentSize() const override;
  void setFrame(const QRectF& frame) override;
  void textDidChange(ui::TextView& editor) override;
  bool becomeFirstResponder() override;

protected:
  std::shared_ptr<ui::TokenAttachmentCell> setUpTokenAttachmentCell(
      std::shared_ptr<ui::TokenAttachmentCell> cell, const QVariant& object) override;

private:
  bool coloredTokens_ = false;
};

} // namespace zentact
