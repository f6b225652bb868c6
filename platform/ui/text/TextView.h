#pragma once
// ui::TextView: a view that shows and edits the attributed text of its text storage,
// drawn through its layout manager into its text container. It is flipped (y down),
// the container stands at textContainerOrigin (the inset), and only the lines the
// view shows are laid out and drawn.
//
// Editing: typed and committed text replaces the selection (or the marked text) in the
// typing attributes; every user change asks shouldChangeText first (the delegate may
// refuse) and ends with didChangeText. The first change after the view became first
// responder begins editing (textDidBeginEditing); resigning first responder, or a
// field editor ending with Return, Tab or Shift-Tab, ends it (textDidEndEditing with the
// movement code). Notifications (the view as sender): "NSTextDidBeginEditingNotification",
// "NSTextDidChangeNotification", "NSTextDidEndEditingNotification" (user info
// {"NSTextMovement": code}), "NSTextViewDidChangeSelectionNotification".
//
// Input methods reach the view through its window's host (TextInputClient): marked
// text is kept in the storage with the marked-text attributes until it is committed
// or unmarked.
//
// Drops and the pasteboard: the view registers for plain text when it first moves into a
// superview (kits take the
// types away and give them back with ui/dragdrop's functions); a drop of text inserts
// it where it falls, a paste at the selection, both through shouldChangeText.
//
// Text checking: the switches (spelling, grammar, substitutions, detections,
// completion, checking types) are the view's state, for the code that configures
// editors; nothing checks text here. The toggle actions flip them; the spelling
// panel actions do nothing.
//
// A field editor (isFieldEditor) is the one text view a window lends to the control
// being edited (Window::fieldEditor, beginFieldEditing below): Return and Tab end the
// editing instead of entering a line break or tab.
//
// Main thread only. The view holds its text storage, which holds the layout manager
// and container.

#include "ui/dragdrop/DragDrop.h"
#include "ui/text/TextInputClient.h"
#include "ui/view/View.h"

#include "basis/values/AttributedString.h"

#include <QColor>
#include <QFont>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace ui {

class TextStorage;
class LayoutManager;
class TextContainer;
class TextView;

inline constexpr const char* kTextDidBeginEditingNotification = "NSTextDidBeginEditingNotification";
inline constexpr const char* kTextDidChangeNotification = "NSTextDidChangeNotification";
inline constexpr const char* kTextDidEndEditingNotification = "NSTextDidEndEditingNotification";
inline constexpr const char* kTextViewDidChangeSelectionNotification =
    "NSTextViewDidChangeSelectionNotification";
inline constexpr const char* kTextMovementUserInfoKey = "NSTextMovement";

// How editing ended (the original platform's numbers).
enum TextMovement : int {
  kTextMovementOther = 0,
  kTextMovementReturn = 16,
  kTextMovementTab = 17,
  kTextMovementBacktab = 18,
  kTextMovementCancel = 23,
};

class TextViewDelegate {
public:
  virtual ~TextViewDelegate() = default;
  virtual bool textShouldBeginEditing(TextView& textView) {
    (void)textView;
    return true;
  }
  virtual void textDidBeginEditing(TextView& textView) { (void)textView; }
  virtual void textDidChange(TextView& textView) { (void)textView; }
  virtual bool textShouldEndEditing(TextView& textView) {
    (void)textView;
    return true;
  }
  virtual void textDidEndEditing(TextView& textView, int movement) {
    (void)textView;
    (void)movement;
  }
  // replacement: none for a change of attributes only.
  virtual bool shouldChangeTextInRange(TextView& textView, basis::TextRange range,
                                       const std::optional<QString>& replacement) {
    (void)textView;
    (void)range;
    (void)replacement;
    return true;
  }
  virtual void textViewDidChangeSelection(TextView& textView) { (void)textView; }
  // A command a key asks for ("insertNewline:", "insertTab:", "insertBacktab:",
  // "cancelOperation:", "moveUp:", "moveDown:", "moveLeft:", "moveRight:",
  // "deleteBackward:", "deleteForward:"), offered before the view performs it: true
  // means the delegate did it instead.
  virtual bool doCommandBySelector(TextView& textView, const QString& selector) {
    (void)textView, (void)selector;
    return false;
  }
};

class TextView : public View, public TextInputClient, public DraggingDestination {
public:
  // A text view with a new storage, layout manager and container as wide as the frame
  // (tracking the view's width).
  explicit TextView(const QRectF& frame = QRectF());
  // A text view on the caller's container, with the layout manager and storage the
  // container already has (new ones when it has none).
  TextView(const QRectF& frame, std::shared_ptr<TextContainer> container);
  ~TextView() override;

  QString className() const override { return QStringLiteral("NSTextView"); }
  bool isKindOfClassNamed(const QString& name) const override;
  bool isFlipped() const override { return true; }

  // --- the text system
  TextStorage* textStorage() const { return storage_.get(); }
  LayoutManager* layoutManager() const;
  TextContainer* textContainer() const { return container_; }
  QSizeF textContainerInset() const { return inset_; }
  void setTextContainerInset(const QSizeF& inset);
  QPointF textContainerOrigin() const { return {inset_.width(), inset_.height()}; }
  const QString& string() const;
  void setString(const QString& text);
  const basis::AttributedString& attributedString() const;
  void setAttributedString(const basis::AttributedString& text);

  // --- state
  bool isEditable() const { return editable_; }
  void setEditable(bool editable);
  bool isSelectable() const { return selectable_ || editable_; }
  void setSelectable(bool selectable) { selectable_ = selectable; }
  bool isFieldEditor() const { return fieldEditor_; }
  virtual void setFieldEditor(bool fieldEditor) { fieldEditor_ = fieldEditor; }
  bool isRichText() const { return richText_; }
  void setRichText(bool rich) { richText_ = rich; }
  // Whether user changes register their undo with undoManager() (the responder chain's).
  bool allowsUndo() const { return allowsUndo_; }
  void setAllowsUndo(bool allows) { allowsUndo_ = allows; }
  bool drawsBackground() const { return drawsBackground_; }
  void setDrawsBackground(bool draws) { drawsBackground_ = draws; }
  // The font and colour of new text and of the whole text when set.
  QFont font() const;
  void setFont(const QFont& font);
  QColor textColor() const;
  void setTextColor(const QColor& color);
  const basis::AttributedString::Attributes& typingAttributes() const { return typing_; }
  void setTypingAttributes(const basis::AttributedString::Attributes& attributes);
  const basis::AttributedString::Attributes& markedTextAttributes() const {
    return markedAttributes_;
  }
  void setMarkedTextAttributes(const basis::AttributedString::Attributes& attributes) {
    markedAttributes_ = attributes;
  }
  // Whether the view grows and shrinks with its text (vertically by default).
  bool isVerticallyResizable() const { return verticallyResizable_; }
  void setVerticallyResizable(bool resizable) { verticallyResizable_ = resizable; }
  bool isHorizontallyResizable() const { return horizontallyResizable_; }
  void setHorizontallyResizable(bool resizable) { horizontallyResizable_ = resizable; }
  QSizeF minSize() const { return minSize_; }
  void setMinSize(const QSizeF& size) { minSize_ = size; }
  QSizeF maxSize() const { return maxSize_; }
  void setMaxSize(const QSizeF& size) { maxSize_ = size; }

  TextViewDelegate* delegate() const { return delegate_; }
  void setDelegate(TextViewDelegate* delegate) { delegate_ = delegate; }
  // The delegate as a view (a control that the editor works for), when it is one.
  View* delegateView() const;

  // --- selection
  basis::TextRange selectedRange() const override { return selection_; }
  void setSelectedRange(basis::TextRange range);
  void selectAll(const ActionSender& sender = {});
  // The insertion index for a point in the view's coordinates.
  qsizetype characterIndexForInsertionAtPoint(const QPointF& point);

  // --- editing as the user does it
  bool shouldChangeTextInRange(basis::TextRange range, const std::optional<QString>& replacement);
  virtual void didChangeText();
  void insertText(const QString& text);
  void insertText(const QString& text, basis::TextRange replacementRange) override;
  void deleteBackward(const ActionSender& sender = {});
  void deleteForward(const ActionSender& sender = {});
  void moveLeft(const ActionSender& sender = {});
  void moveRight(const ActionSender& sender = {});
  // To the nearest insertion point on the line above (below).
  void moveUp(const ActionSender& sender = {});
  void moveDown(const ActionSender& sender = {});
  // A line break, or for a field editor the end of editing (Return).
  void insertNewline(const ActionSender& sender = {});
  // A tab, or for a field editor the end of editing (Tab, Shift-Tab).
  void insertTab(const ActionSender& sender = {});
  void insertBacktab(const ActionSender& sender = {});
  // The selection to the general pasteboard as plain text (cut also deletes it), and
  // the pasteboard's text in place of the selection.
  void copy(const ActionSender& sender = {});
  void cut(const ActionSender& sender = {});
  void paste(const ActionSender& sender = {});
  void pasteAsPlainText(const ActionSender& sender = {});
  // Ends the editing session: textDidEndEditing with the movement code.
  void endEditing(int movement);
  bool isEditing() const { return editing_; }

  // --- input methods (TextInputClient)
  void setMarkedText(const QString& text, basis::TextRange selectedRange,
                     basis::TextRange replacementRange) override;
  void unmarkText() override;
  bool hasMarkedText() const override { return marked_.length > 0; }
  basis::TextRange markedRange() const override;
  QString substringForRange(basis::TextRange range) const override;
  QRectF firstRectForCharacterRange(basis::TextRange range) const override;

  // --- text checking (state only)
  virtual bool isContinuousSpellCheckingEnabled() const { return checking_.continuousSpelling; }
  virtual void setContinuousSpellCheckingEnabled(bool on) { checking_.continuousSpelling = on; }
  virtual bool isGrammarCheckingEnabled() const { return checking_.grammar; }
  virtual void setGrammarCheckingEnabled(bool on) { checking_.grammar = on; }
  virtual bool isAutomaticSpellingCorrectionEnabled() const { return checking_.correction; }
  virtual void setAutomaticSpellingCorrectionEnabled(bool on) { checking_.correction = on; }
  virtual bool isAutomaticQuoteSubstitutionEnabled() const { return checking_.quotes; }
  virtual void setAutomaticQuoteSubstitutionEnabled(bool on) { checking_.quotes = on; }
  virtual bool isAutomaticLinkDetectionEnabled() const { return checking_.links; }
  virtual void setAutomaticLinkDetectionEnabled(bool on) { checking_.links = on; }
  virtual bool isAutomaticDataDetectionEnabled() const { return checking_.data; }
  virtual void setAutomaticDataDetectionEnabled(bool on) { checking_.data = on; }
  virtual bool isAutomaticDashSubstitutionEnabled() const { return checking_.dashes; }
  virtual void setAutomaticDashSubstitutionEnabled(bool on) { checking_.dashes = on; }
  virtual bool isAutomaticTextReplacementEnabled() const { return checking_.replacement; }
  virtual void setAutomaticTextReplacementEnabled(bool on) { checking_.replacement = on; }
  virtual bool smartInsertDeleteEnabled() const { return checking_.smartInsertDelete; }
  virtual void setSmartInsertDeleteEnabled(bool on) { checking_.smartInsertDelete = on; }
  virtual bool isAutomaticTextCompletionEnabled() const { return checking_.completion; }
  virtual void setAutomaticTextCompletionEnabled(bool on) { checking_.completion = on; }
  virtual std::uint64_t enabledTextCheckingTypes() const { return checking_.types; }
  virtual void setEnabledTextCheckingTypes(std::uint64_t types) { checking_.types = types; }
  // Menu actions: each toggles its switch; the spelling-panel actions do nothing.
  virtual void toggleContinuousSpellChecking(const ActionSender& sender);
  virtual void toggleGrammarChecking(const ActionSender& sender);
  virtual void toggleAutomaticSpellingCorrection(const ActionSender& sender);
  virtual void toggleAutomaticQuoteSubstitution(const ActionSender& sender);
  virtual void toggleAutomaticLinkDetection(const ActionSender& sender);
  virtual void toggleAutomaticDataDetection(const ActionSender& sender);
  virtual void toggleAutomaticDashSubstitution(const ActionSender& sender);
  virtual void toggleAutomaticTextReplacement(const ActionSender& sender);
  virtual void toggleSmartInsertDelete(const ActionSender& sender);
  virtual void checkSpelling(const ActionSender& sender) { (void)sender; }
  virtual void showGuessPanel(const ActionSender& sender) { (void)sender; }
  virtual void ignoreSpelling(const ActionSender& sender) { (void)sender; }
  virtual void changeSpelling(const ActionSender& sender) { (void)sender; }

  // --- responder
  bool acceptsFirstResponder() const override { return isSelectable(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void keyDown(const Event& event) override;
  // A press places the insertion point; dragging selects from there.
  void mouseDown(const Event& event) override;
  void mouseDragged(const Event& event) override;
  const ActionTable& actionTable() const override;
  // Toggle items show their switch's state; every item of an action the view performs
  // is enabled (editing actions only while editable).
  bool validateMenuItem(const MenuItem& item) const override;

  // --- drops (DraggingDestination)
  unsigned draggingEntered(DraggingInfo& info) override;
  bool performDragOperation(DraggingInfo& info) override;

  // --- view
  void draw(const QRectF& dirtyRect) override;
  void setFrameSize(const QSizeF& size) override;
  void viewDidMoveToSuperview() override;
  // Sizes the view to its text when it is resizable (within min and max size).
  void sizeToFit();

private:
  struct Checking {
    bool continuousSpelling = false;
    bool grammar = false;
    bool correction = false;
    bool quotes = false;
    bool links = false;
    bool data = false;
    bool dashes = false;
    bool replacement = false;
    bool smartInsertDelete = true;
    bool completion = false;
    std::uint64_t types = 0;
  };
  void adoptContainer(std::shared_ptr<TextContainer> container);
  void replaceUserText(basis::TextRange range, const QString& text);
  // With allowsUndo, registers with the responder chain's undo manager how to put the
  // text of range back once it has become newLength units long.
  void registerUndoOfReplacing(basis::TextRange range, qsizetype newLength);
  void beginEditingIfNeeded();
  void trackContainerWidth();
  void selectionChanged();
  void tellInputMethod() const;
  basis::TextRange clampedRange(basis::TextRange range) const;

  std::shared_ptr<TextStorage> storage_;
  TextContainer* container_ = nullptr;
  QSizeF inset_;
  bool editable_ = true;
  bool selectable_ = true;
  bool fieldEditor_ = false;
  bool richText_ = true;
  bool allowsUndo_ = false;
  bool drawsBackground_ = true;
  bool verticallyResizable_ = true;
  bool horizontallyResizable_ = false;
  QSizeF minSize_;
  QSizeF maxSize_;
  bool editing_ = false;
  bool firstResponder_ = false;
  bool registeredTextTypes_ = false;
  // Where the selection a drag makes starts.
  qsizetype dragAnchor_ = 0;
  basis::AttributedString::Attributes typing_;
  basis::AttributedString::Attributes markedAttributes_;
  basis::TextRange selection_{0, 0};
  basis::TextRange marked_{0, 0};
  Checking checking_;
  TextViewDelegate* delegate_ = nullptr;
};

} // namespace ui
