#pragma once
// AutocompleteFieldEditor: the application's field editor, the one text view that edits
// nearly every field, list name and table cell (sharedEditor(); a window's field-editor
// hook returns it through sharedFieldEditorFor). On top of DefaultTextView's remembered
// text-checking choices it adds:
//
// - completion: the text typed so far is the partial word; a completion chosen with
//   Return or Tab is inserted (Return selects all of it) and a commit follows at the next
//   pass of the main queue; Cancel tells the field and commits as well. Every scheduled
//   commit runs (callers compare the editor with their current one).
// - autosave: every change marks unsaved changes and restarts a quiet period
//   (autoSaveDelay), after which an enabled autosave asks its delegate to save.
//   Resigning turns autosave off again while automaticallyTurnOffAutoSave is on.
// - copy, cut, paste and drops over the private type "com.ostrel.AttributedString" (the
//   keyed archive of the styled text), RTF and plain text; copied text loses the
//   paragraph directions text fields assign automatically, and pasted or dropped text
//   takes the field's font and colour (unless pasted as rich text).
// - clicks and force clicks reported to the field, and a way to move the focus after
//   the field ended editing without asking the editor to resign.
//
// "The field" is the editor's delegate (the control being edited). What it is told goes
// through AutocompleteFieldEditorFieldDelegate when it implements it; the kit's text
// field (CQTextField) answers drops and clicks itself.
//
// Main thread only. The shared editor lives for the rest of the process.

#include "VantoCoreUI/Text/DefaultTextView.h"

#include "basis/dispatch/DispatchWorkItem.h"
#include "ui/events/Event.h"

#include <memory>
#include <optional>

namespace ui {
class Pasteboard;
class DraggingInfo;
} // namespace ui

namespace zentact {

class AutocompleteFieldEditor;

// The pasteboard type of the editor's styled text.
inline const QString kAttributedStringPboardType = QStringLiteral("com.ostrel.AttributedString");

// What a field being edited may be told (all optional: the defaults do nothing).
class AutocompleteFieldEditorFieldDelegate {
public:
  virtual ~AutocompleteFieldEditorFieldDelegate() = default;
  // None: drops are allowed.
  virtual std::optional<bool> acceptsTextDrops() const { return std::nullopt; }
  virtual void autocompleteFieldEditorDidCancelCompletion(AutocompleteFieldEditor& editor) {
    (void)editor;
  }
  virtual void autocompleteFieldEditorDidInsertCompletion(AutocompleteFieldEditor& editor,
                                                          const QString& completion, int movement) {
    (void)editor, (void)completion, (void)movement;
  }
  // False: the field does not take commits (committingAutocomplete stays off).
  virtual bool autocompleteFieldEditorCommit(AutocompleteFieldEditor& editor, int movement) {
    (void)editor, (void)movement;
    return false;
  }
  virtual void autocompleteFieldEditorDidPaste(AutocompleteFieldEditor& editor) { (void)editor; }
  virtual void autoCompleteFieldEditorDidClick(AutocompleteFieldEditor& editor) { (void)editor; }
  virtual void autoCompleteFieldEditorDidForceClick(AutocompleteFieldEditor& editor) {
    (void)editor;
  }
};

class AutocompleteFieldEditorAutoSaveDelegate {
public:
  virtual ~AutocompleteFieldEditorAutoSaveDelegate() = default;
  virtual bool autoCompleteFieldEditorCanSave(AutocompleteFieldEditor& editor) {
    (void)editor;
    return true;
  }
  virtual void autoCompleteFieldEditorWillAutoSave(AutocompleteFieldEditor& editor) {
    (void)editor;
  }
  // Perform the save: read the editor's text and store it.
  virtual void autoCompleteFieldEditorShouldAutoSave(AutocompleteFieldEditor& editor) {
    (void)editor;
  }
  virtual void autoCompleteFieldEditorDidAutoSave(AutocompleteFieldEditor& editor) { (void)editor; }
};

class AutocompleteFieldEditor : public DefaultTextView {
public:
  explicit AutocompleteFieldEditor(const QRectF& frame = QRectF());
  ~AutocompleteFieldEditor() override;
  QString className() const override { return QStringLiteral("AutocompleteFieldEditor"); }

  // The one editor of the process, made on first request.
  static std::shared_ptr<AutocompleteFieldEditor> sharedEditor();

  // --- autosave
  bool automaticallyTurnOffAutoSave() const { return automaticallyTurnOffAutoSave_; }
  void setAutomaticallyTurnOffAutoSave(bool turnOff) { automaticallyTurnOffAutoSave_ = turnOff; }
  bool shouldAutoSave() const { return shouldAutoSave_; }
  void setShouldAutoSave(bool autoSave) { shouldAutoSave_ = autoSave; }
  double autoSaveDelay() const { return autoSaveDelay_; }
  void setAutoSaveDelay(double seconds) { autoSaveDelay_ = seconds; }
  AutocompleteFieldEditorAutoSaveDelegate* autoSaveDelegate() const { return autoSaveDelegate_; }
  // Not owned; the owner clears it before it goes away.
  void setAutoSaveDelegate(AutocompleteFieldEditorAutoSaveDelegate* delegate) {
    autoSaveDelegate_ = delegate;
  }
  bool hasUnsavedChanges() const { return hasUnsavedChanges_; }
  void autoSaveUserChangesWithDelay();
  void autoSaveUserChanges();
  // Whether a save was due (autosave on and unsaved changes), whatever the delegate did.
  bool autoSaveUserChangesIfNeeded();
  void cancelPendingAutoSave();
  void clearUnsavedChanges();

  // --- completion
  bool insertingAutocomplete() const { return insertingAutocomplete_; }
  bool committingAutocomplete() const { return committingAutocomplete_; }
  // The text from the start to the end of the selection: all that was typed so far.
  basis::TextRange rangeForUserCompletion() const;
  // Acts on Return, Tab and Cancel; other movements (browsing the list) change nothing.
  void insertCompletion(const QString& completion, basis::TextRange partialWordRange, int movement,
                        bool isFinal);
  void commitAutoComplete(int movement);

  // --- selection
  // The selection kept inside the text (a location past the end is an insertion point
  // at the end).
  basis::TextRange safeSelectedRange() const;
  void normalizeSelectionIfNeeded();

  // --- pasteboard
  // Pasted text with the typing font and colour (or the field's).
  basis::AttributedString normalizedPastedAttributedString(
      const basis::AttributedString& text) const;
  void copy(const ui::ActionSender& sender);
  void cut(const ui::ActionSender& sender);
  void paste(const ui::ActionSender& sender);
  const ui::ActionTable& actionTable() const override;

  // --- drops
  bool delegateAllowsTextDrops() const;
  // The operation a text drag gets; none when the drag is no text or is left to the
  // text view (a file drag that carries no object).
  std::optional<unsigned> resolveOperationForTextDrag(const ui::DraggingInfo& info) const;
  unsigned draggingEntered(ui::DraggingInfo& info) override;
  unsigned draggingUpdated(ui::DraggingInfo& info) override;
  bool performDragOperation(ui::DraggingInfo& info) override;
  void concludeDragOperation(ui::DraggingInfo* info) override;

  // --- clicks and focus
  // The press being handled; set only while mouseDown runs.
  const ui::Event* delegateClickEvent() const { return clickEvent_ ? &*clickEvent_ : nullptr; }
  void mouseDown(const ui::Event& event) override;
  void pressureChange(const ui::Event& event) override;
  // Makes the responder first responder without asking the editor whether it may resign.
  bool moveFocusAfterOwnerEndedEditingToResponder(ui::Responder* responder);
  bool resignFirstResponder() override;

  // --- editing
  void didChangeText() override;

private:
  AutocompleteFieldEditorFieldDelegate* fieldDelegate() const;
  ui::TextField* fieldAsTextField() const;
  // The typing attributes, or the field's font and colour.
  basis::AttributedString::Attributes pasteStyle() const;
  // Puts the text in place of the safe selection when the editor agrees; false when it
  // does not.
  bool replaceSelection(const basis::AttributedString& text);
  // The first readable styled representation on the pasteboard that goes in.
  bool insertStyledFromPasteboard(const ui::Pasteboard& pasteboard, bool normalize);
  void scheduleCommit(int movement);
  // The kit's text field (AutocompleteFieldEditor+TextField.cpp): what it does with a
  // click in its editor, whether it takes drops (none for other fields), and the text
  // without the paragraph directions it assigned automatically.
  void tellTextFieldAboutClick(ui::TextField& field);
  static std::optional<bool> textFieldAcceptsTextDrops(const ui::TextField& field);
  static basis::AttributedString removingAutomaticDirection(const basis::AttributedString& text);

  bool automaticallyTurnOffAutoSave_ = true;
  bool shouldAutoSave_ = false;
  double autoSaveDelay_ = 6;
  AutocompleteFieldEditorAutoSaveDelegate* autoSaveDelegate_ = nullptr;
  bool hasUnsavedChanges_ = false;
  bool isAutoSaving_ = false;
  bool ownerEndedEditing_ = false;
  bool insertingAutocomplete_ = false;
  bool committingAutocomplete_ = false;
  std::optional<ui::Event> clickEvent_;
  std::shared_ptr<basis::DispatchWorkItem> pendingAutoSave_;
  // Answers whether the editor still exists when a scheduled commit runs.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// What a window's field-editor hook returns for a client: the shared editor for every
// client but search fields (nullptr: the window's own editor).
ui::TextView* sharedFieldEditorFor(const ui::Responder* client);

} // namespace zentact
