#pragma once
// Small text controls of forms and info panels laid out with constraints:
//
// - AutoExpandingTextField: a wrapping field whose intrinsic height follows its text at
//   its current width (16 points narrower than the preferred width, the room its cell
//   takes), optionally collapsing to no height when empty or hidden.
// - AutoExpandingTextView: a text view whose intrinsic size is its laid-out text plus
//   its insets.
// - AutoSelectTextField: selects all its text once the click that focused it is
//   handled.
// - ClickableTextField: a label that acts as a button (never edits or selects).
// - FlowingTextField / FlowingHyperTextField: a wrapping label whose link runs show the
//   pointing hand and open when pressed and released on the same link, through the
//   delegate (FlowingHyperTextFieldDelegate) or else the desktop's workspace.
//
// Main thread only.

#include "ui/controls/TextField.h"
#include "ui/text/TextView.h"

#include <memory>
#include <optional>

namespace ui {
class TextStorage;
class LayoutManager;
class TextContainer;
} // namespace ui

namespace zentact {

class AutoExpandingTextFieldCell : public ui::TextFieldCell {
public:
  AutoExpandingTextFieldCell() = default;
  explicit AutoExpandingTextFieldCell(const ui::TextFieldCell& cell) : TextFieldCell(cell) {}
  std::unique_ptr<ui::Cell> clone() const override {
    return std::make_unique<AutoExpandingTextFieldCell>(*this);
  }
  // Only a drawn, fully opaque background.
  bool isOpaque() const;
  void drawWithFrame(const QRectF& frame, ui::View* controlView = nullptr) override;
};

class AutoExpandingTextField : public ui::TextField {
public:
  explicit AutoExpandingTextField(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("AutoExpandingTextField"); }

  bool zeroHeightWhenEmptyOrHidden() const { return zeroHeightWhenEmptyOrHidden_; }
  void setZeroHeightWhenEmptyOrHidden(bool zero) { zeroHeightWhenEmptyOrHidden_ = zero; }

  QSizeF intrinsicContentSize() const override;
  void setFrame(const QRectF& frame) override;
  void setFrameSize(const QSizeF& size) override;
  void textDidChange(ui::TextView& editor) override;
  bool becomeFirstResponder() override;
  double firstBaselineOffsetFromTop() const override;

private:
  void followWidth(double width);
  bool zeroHeightWhenEmptyOrHidden_ = false;
};

class AutoExpandingTextView : public ui::TextView {
public:
  using TextView::TextView;
  QString className() const override { return QStringLiteral("AutoExpandingTextView"); }
  QSizeF intrinsicContentSize() const override;
  void didChangeText() override;
};

class AutoSelectTextField : public ui::TextField {
public:
  explicit AutoSelectTextField(const QRectF& frame = QRectF());
  ~AutoSelectTextField() override;
  QString className() const override { return QStringLiteral("AutoSelectTextField"); }
  bool autoSelectTextOnClick() const { return autoSelectTextOnClick_; }
  void setAutoSelectTextOnClick(bool selects) { autoSelectTextOnClick_ = selects; }
  bool becomeFirstResponder() override;

private:
  bool autoSelectTextOnClick_ = true;
  // Answers whether the field still exists when the scheduled selection runs.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class ClickableTextField : public ui::TextField {
public:
  using TextField::TextField;
  QString className() const override { return QStringLiteral("ClickableTextField"); }
  // Sends the action; no selection, no editing.
  void mouseDown(const ui::Event& event) override;
  void resetCursorRects() override;
};

class FlowingTextField : public ui::TextField {
public:
  explicit FlowingTextField(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("FlowingTextField"); }
  // After loading from an interface file: wrap at the frame's width.
  virtual void awakeFromNib();
};

class FlowingHyperTextField;

class FlowingHyperTextFieldDelegate : public ui::TextFieldDelegate {
public:
  // True when the delegate opened the link itself.
  virtual bool openURL(FlowingHyperTextField& field, const QString& url) {
    (void)field, (void)url;
    return false;
  }
};

class FlowingHyperTextField : public FlowingTextField {
public:
  explicit FlowingHyperTextField(const QRectF& frame = QRectF());
  ~FlowingHyperTextField() override;
  QString className() const override { return QStringLiteral("FlowingHyperTextField"); }

  // The private text system follows the value.
  void setObjectValue(const QVariant& value) override;
  void resetCursorRects() override;
  void mouseDown(const ui::Event& event) override;
  void mouseUp(const ui::Event& event) override;

  // The link under the event's pointer; none off a link.
  std::optional<QString> urlAtMouse(const ui::Event& event);
  // The link under a point of the field's coordinates.
  std::optional<QString> urlAtPoint(const QPointF& point);
  const std::optional<QString>& clickedURL() const { return clickedURL_; }

private:
  // The private text system mirroring the field's text, built on first use.
  void buildTextSystemIfNeeded(const QRectF& drawingRect);
  // The rectangles (field coordinates, clipped to the drawing rectangle) of the link run
  // that holds the character.
  std::vector<QRectF> linkRects(basis::TextRange run, const QRectF& drawingRect);
  std::shared_ptr<ui::TextStorage> storage_;
  std::shared_ptr<ui::TextContainer> container_;
  ui::LayoutManager* manager_ = nullptr;
  std::optional<QString> clickedURL_;
};

} // namespace zentact
