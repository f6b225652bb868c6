#pragma once
// ui::TextField: a control that shows text and lets the user edit it through its
// window's shared field editor (text/FieldEditor.h), and its cell, ui::TextFieldCell,
// which keeps the value, draws it (or the placeholder when it is empty) and measures it.
//
// Editing: becoming first responder lends the field the window's field editor, laid
// over the cell's title rectangle with the field's text selected; the editor is then the
// window's first responder. While it edits, the field's value reads from the editor.
// The end of editing takes the editor's text into the cell and tells the delegate and
// the notification centre; then Return sends the action and selects the text again,
// Tab and Shift-Tab move along the key-view loop, and a focus change elsewhere leaves
// it there. Tab and other ends send the action too when sendsActionOnEndEditing is set.
// Notifications (the field as sender): "NSControlTextDidBeginEditingNotification",
// "NSControlTextDidChangeNotification" and "NSControlTextDidEndEditingNotification"
// (user info {"NSTextMovement": code}).
//
// Defaults as the original platform's: a plain field is editable, selectable, bezeled
// and draws a white background; a label (labelWithString) is none of these and keeps
// one line; a wrapping label wraps and is selectable.
//
// Intrinsic size: one line: the text's width and height with the cell's insets; a
// wrapping field (wraps, not single-line mode, not limited to one line) measures at
// preferredMaxLayoutWidth when set, else at its current width, and has no intrinsic
// width then. maximumNumberOfLines (0 for no limit) bounds the lines measured and drawn.
//
// Threads: main thread only.

#include "ui/accessibility/Accessibility.h"
#include "ui/controls/Cell.h"
#include "ui/controls/Control.h"
#include "ui/text/TextView.h"

namespace ui {

inline constexpr const char* kControlTextDidBeginEditingNotification =
    "NSControlTextDidBeginEditingNotification";
inline constexpr const char* kControlTextDidChangeNotification =
    "NSControlTextDidChangeNotification";
inline constexpr const char* kControlTextDidEndEditingNotification =
    "NSControlTextDidEndEditingNotification";

class TextFieldCell : public Cell {
public:
  enum class BezelStyle { square, rounded };
  TextFieldCell();
  std::unique_ptr<Cell> clone() const override { return std::make_unique<TextFieldCell>(*this); }

  QColor textColor() const { return textColor_; }
  void setTextColor(const QColor& color) { textColor_ = color; }
  bool drawsBackground() const { return drawsBackground_; }
  void setDrawsBackground(bool draws) { drawsBackground_ = draws; }
  QColor backgroundColor() const { return background_; }
  void setBackgroundColor(const QColor& color) { background_ = color; }
  BezelStyle bezelStyle() const { return bezelStyle_; }
  void setBezelStyle(BezelStyle style) { bezelStyle_ = style; }
  QString placeholderString() const { return placeholder_; }
  void setPlaceholderString(const QString& text) { placeholder_ = text; }
  // None when not set.
  const std::optional<basis::AttributedString>& placeholderAttributedString() const {
    return placeholderAttributed_;
  }
  void setPlaceholderAttributedString(const std::optional<basis::AttributedString>& text) {
    placeholderAttributed_ = text;
  }
  // Whether the end of editing by Tab or a focus change sends the action too.
  bool sendsActionOnEndEditing() const { return sendsActionOnEndEditing_; }
  void setSendsActionOnEndEditing(bool sends) { sendsActionOnEndEditing_ = sends; }
  // The colour the text is drawn in: light on an emphasized background, grey when
  // disabled.
  QColor effectiveTextColor() const;
  // The placeholder shown when the value is empty: the styled one, else the plain one
  // in the placeholder colour; none without either.
  std::optional<basis::AttributedString> effectivePlaceholder() const;
  // At most this many lines are measured and drawn (0: no limit); the field sets it.
  int maximumNumberOfLines() const { return maximumLines_; }
  void setMaximumNumberOfLines(int lines) { maximumLines_ = std::max(0, lines); }

  // Gives the field editor the cell's look: font, colour, alignment, editability, rich
  // text as allowsEditingTextAttributes says, no background of its own.
  virtual void setUpFieldEditorAttributes(TextView& editor) const;

  void drawWithFrame(const QRectF& frame, View* controlView = nullptr) override;
  void drawInteriorWithFrame(const QRectF& frame, View* controlView = nullptr) override;
  QSizeF cellSizeForBounds(const QRectF& bounds) const override;
  QRectF drawingRectForBounds(const QRectF& bounds) const override;

protected:
  basis::AttributedString::Attributes baseAttributes() const override;

private:
  // Whether the text keeps to one line.
  bool keepsOneLine() const;
  QColor textColor_;
  QColor background_;
  bool drawsBackground_ = false;
  bool sendsActionOnEndEditing_ = false;
  int maximumLines_ = 0;
  BezelStyle bezelStyle_ = BezelStyle::square;
  QString placeholder_;
  std::optional<basis::AttributedString> placeholderAttributed_;
};

class TextField;

// What a text field tells its delegate (all optional).
class TextFieldDelegate {
public:
  virtual ~TextFieldDelegate() = default;
  virtual bool controlTextShouldBeginEditing(TextField& field, TextView& editor) {
    (void)field, (void)editor;
    return true;
  }
  virtual void controlTextDidBeginEditing(TextField& field) { (void)field; }
  virtual void controlTextDidChange(TextField& field) { (void)field; }
  virtual bool controlTextShouldEndEditing(TextField& field, TextView& editor) {
    (void)field, (void)editor;
    return true;
  }
  virtual void controlTextDidEndEditing(TextField& field, int movement) {
    (void)field, (void)movement;
  }
  // A command of the field editor (TextViewDelegate::doCommandBySelector): true when the
  // delegate did it instead.
  virtual bool controlTextViewDoCommandBySelector(TextField& field, TextView& editor,
                                                  const QString& selector) {
    (void)field, (void)editor, (void)selector;
    return false;
  }
};

class TextField : public Control, public TextViewDelegate, public Accessible {
public:
  // A plain field; a subclass passes its own kind of cell.
  explicit TextField(const QRectF& frame = QRectF(), std::unique_ptr<TextFieldCell> cell = nullptr);
  // A field read from a keyed archive: the view's keys, "NSContents" (the string value),
  // "NSPlaceholderString", and the flags "NSEditable", "NSSelectable", "NSBezeled",
  // "NSBordered", "NSDrawsBackground" and "NSEnabled" (a missing flag keeps what the
  // frame constructor gives). Throws basis::ArchiveException when a value has the
  // wrong kind.
  explicit TextField(basis::KeyedUnarchiver& coder, std::unique_ptr<TextFieldCell> cell = nullptr);
  // Writes what the archive constructor reads.
  void encode(basis::KeyedArchiver& coder) const override;
  ~TextField() override;
  QString className() const override { return QStringLiteral("NSTextField"); }
  bool isKindOfClassNamed(const QString& name) const override {
    return name == QLatin1String("NSTextField") || Control::isKindOfClassNamed(name);
  }
  bool isFlipped() const override { return true; }

  // A label: not editable, not selectable, no bezel, border or background, one line
  // clipped.
  static std::shared_ptr<TextField> labelWithString(const QString& text);
  static std::shared_ptr<TextField> labelWithAttributedString(const basis::AttributedString& text);
  // A label that wraps at words and can be selected.
  static std::shared_ptr<TextField> wrappingLabelWithString(const QString& text);
  // An editable field of one line that scrolls.
  static std::shared_ptr<TextField> textFieldWithString(const QString& text);

  TextFieldCell* cell() const { return cell_.get(); }
  void setCell(std::unique_ptr<TextFieldCell> cell);

  // --- the value (read from the field editor while editing)
  QVariant objectValue() const;
  virtual void setObjectValue(const QVariant& value);
  QString stringValue() const;
  virtual void setStringValue(const QString& text);
  basis::AttributedString attributedStringValue() const;
  virtual void setAttributedStringValue(const basis::AttributedString& text);
  QString placeholderString() const { return cell_->placeholderString(); }
  virtual void setPlaceholderString(const QString& text);
  const std::optional<basis::AttributedString>& placeholderAttributedString() const {
    return cell_->placeholderAttributedString();
  }
  virtual void setPlaceholderAttributedString(const std::optional<basis::AttributedString>& text);

  // --- look
  QFont font() const override { return cell_->font(); }
  virtual void setFont(const QFont& font);
  QColor textColor() const { return cell_->textColor(); }
  virtual void setTextColor(const QColor& color);
  QColor backgroundColor() const { return cell_->backgroundColor(); }
  void setBackgroundColor(const QColor& color);
  bool drawsBackground() const { return cell_->drawsBackground(); }
  virtual void setDrawsBackground(bool draws);
  bool isBordered() const { return cell_->isBordered(); }
  void setBordered(bool bordered);
  bool isBezeled() const { return cell_->isBezeled(); }
  void setBezeled(bool bezeled);
  TextFieldCell::BezelStyle bezelStyle() const { return cell_->bezelStyle(); }
  void setBezelStyle(TextFieldCell::BezelStyle style);
  TextAlignment alignment() const { return cell_->alignment(); }
  void setAlignment(TextAlignment alignment);
  LineBreakMode lineBreakMode() const { return cell_->lineBreakMode(); }
  void setLineBreakMode(LineBreakMode mode);
  WritingDirection baseWritingDirection() const { return cell_->baseWritingDirection(); }
  void setBaseWritingDirection(WritingDirection direction);
  int maximumNumberOfLines() const { return cell_->maximumNumberOfLines(); }
  void setMaximumNumberOfLines(int lines);
  double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
  void setPreferredMaxLayoutWidth(double width);
  bool usesSingleLineMode() const { return cell_->usesSingleLineMode(); }
  virtual void setUsesSingleLineMode(bool single);

  // --- behaviour
  bool isEditable() const { return cell_->isEditable(); }
  virtual void setEditable(bool editable);
  bool isSelectable() const { return cell_->isSelectable(); }
  void setSelectable(bool selectable);
  bool allowsEditingTextAttributes() const { return cell_->allowsEditingTextAttributes(); }
  void setAllowsEditingTextAttributes(bool allows) {
    cell_->setAllowsEditingTextAttributes(allows);
  }
  // Whether the field editor completes words while this field edits.
  bool isAutomaticTextCompletionEnabled() const { return completion_; }
  void setAutomaticTextCompletionEnabled(bool enabled);
  TextFieldDelegate* delegate() const { return delegate_; }
  void setDelegate(TextFieldDelegate* delegate) { delegate_ = delegate; }

  // --- editing
  // The field editor working for the field now, if any.
  TextView* currentEditor() const;
  // Starts editing (or selecting) with the whole text selected; nothing for a field that
  // is not selectable or has no window.
  void selectText(const ActionSender& sender = {});
  // Takes the editor's text into the cell now; editing goes on.
  void validateEditing();
  // Ends editing without taking the editor's text; false when the field was not editing.
  bool abortEditing();

  // --- view and responder
  bool acceptsFirstResponder() const override { return isSelectable(); }
  bool becomeFirstResponder() override;
  void mouseDown(const Event& event) override;
  void draw(const QRectF& dirtyRect) override;
  QSizeF cellSizeForBounds(const QRectF& bounds) const override;
  QSizeF intrinsicContentSize() const override;
  void setFrameSize(const QSizeF& size) override;
  void setEnabled(bool enabled) override;

  // --- the field editor's delegate
  bool textShouldBeginEditing(TextView& editor) override;
  void textDidBeginEditing(TextView& editor) override;
  void textDidChange(TextView& editor) override;
  bool textShouldEndEditing(TextView& editor) override;
  void textDidEndEditing(TextView& editor, int movement) override;
  bool doCommandBySelector(TextView& editor, const QString& selector) override;

  // --- accessibility: a text field, or static text for a label
  QString accessibilityRole() const override;
  QString accessibilityValue() const override { return stringValue(); }
  QString accessibilityLabel() const override { return placeholderString(); }
  bool isAccessibilityElement() const override { return !isHidden(); }
  bool isAccessibilityFocused() const override { return currentEditor() != nullptr; }

protected:
  // Whether the field wraps: the cell wraps, and neither single-line mode nor a limit of
  // one line keeps it to one.
  bool wrapsText() const;
  // A change of value or look: a new intrinsic size and a redraw.
  void contentChanged();

private:
  void takeEditorText(const TextView& editor);
  std::unique_ptr<TextFieldCell> cell_;
  TextFieldDelegate* delegate_ = nullptr;
  double preferredMaxLayoutWidth_ = 0;
  bool completion_ = false;
  // Set while the field gives the focus back after editing: becoming first responder
  // then does not lend the editor again.
  bool endingEditing_ = false;
};

} // namespace ui
