#include "VantoCoreUI/Text/AutocompleteFieldEditor.h"

#include "Fundex/AttributedStrings/ArchivedText.h"
#include "Fundex/AttributedStrings/TextAttributes.h"
#include "VantoCore/Utilities/PasteboardTypeRegistry.h"
#include "basis/dispatch/DispatchQueue.h"
#include "ui/controls/SearchField.h"
#include "ui/dragdrop/DragDrop.h"
#include "ui/menus/Menu.h"
#include "ui/pasteboard/Pasteboard.h"
#include "ui/pasteboard/RichText.h"
#include "ui/text/TextStorage.h"
#include "ui/window/Window.h"

#include <QScopedValueRollback>

#include <utility>

namespace zentact {

namespace {

const QString kUTF16PlainTextType = QStringLiteral("public.utf16-external-plain-text");
const QString kFilesPromiseType = QStringLiteral("Apple files promise pasteboard type");

// A drag that carries one of the application's own objects (a list row, an event, an
// edit object) next to its text.
bool isObjectDrag(const QStringList& types) {
  for (const QString& type : PasteboardTypeRegistry::ourPasteboardTypes())
    if (types.contains(type)) return true;
  return false;
}

bool isFileDrag(const QStringList& types) {
  return types.contains(kUTTypeURL) || types.contains(kUTTypeFileURL) ||
         types.contains(QStringLiteral("com.apple.pasteboard.promised-file-url")) ||
         types.contains(kFilesPromiseType);
}

bool hasPureTextType(const QStringList& types) {
  const QSet<QString>& pure = PasteboardTypeRegistry::pureTextTypesForFieldEditor();
  for (const QString& type : types)
    if (pure.contains(type)) return true;
  return false;
}

// Whether the paste keeps the pasted text's own fonts and colours.
bool isRichPaste(const ui::ActionSender& sender) {
  if (const auto* item = std::any_cast<ui::MenuItem*>(&sender); item && *item) {
    const QString action = (*item)->action();
    return action == QLatin1String("pasteAsRichText:") ||
           action == QLatin1String("smartRichPaste:");
  }
  return false;
}

} // namespace

AutocompleteFieldEditor::AutocompleteFieldEditor(const QRectF& frame) : DefaultTextView(frame) {}

AutocompleteFieldEditor::~AutocompleteFieldEditor() {
  *alive_ = false;
  cancelPendingAutoSave();
  hasUnsavedChanges_ = false;
  autoSaveDelegate_ = nullptr;
}

std::shared_ptr<AutocompleteFieldEditor> AutocompleteFieldEditor::sharedEditor() {
  // Never destroyed: views outlive static destruction badly, and the editor is needed
  // until the process ends.
  static auto* shared = [] {
    auto editor = std::make_shared<AutocompleteFieldEditor>(QRectF(0, 0, 100, 100));
    editor->setFieldEditor(true);
    return new std::shared_ptr<AutocompleteFieldEditor>(std::move(editor));
  }();
  return *shared;
}

ui::TextView* sharedFieldEditorFor(const ui::Responder* client) {
  if (dynamic_cast<const ui::SearchField*>(client)) return nullptr;
  return AutocompleteFieldEditor::sharedEditor().get();
}

AutocompleteFieldEditorFieldDelegate* AutocompleteFieldEditor::fieldDelegate() const {
  return dynamic_cast<AutocompleteFieldEditorFieldDelegate*>(delegate());
}

ui::TextField* AutocompleteFieldEditor::fieldAsTextField() const {
  return dynamic_cast<ui::TextField*>(delegate());
}

// --- autosave

void AutocompleteFieldEditor::didChangeText() {
  DefaultTextView::didChangeText();
  if (ui::Window* w = window(); w && w->firstResponder() != this) w->makeFirstResponder(this);
  autoSaveUserChangesWithDelay();
}

void AutocompleteFieldEditor::autoSaveUserChangesWithDelay() {
  hasUnsavedChanges_ = true;
  cancelPendingAutoSave();
  pendingAutoSave_ = std::make_shared<basis::DispatchWorkItem>([this, alive = alive_] {
    if (*alive) autoSaveUserChanges();
  });
  basis::DispatchQueue::main().asyncAfter(autoSaveDelay_, pendingAutoSave_);
}

void AutocompleteFieldEditor::cancelPendingAutoSave() {
  if (pendingAutoSave_) pendingAutoSave_->cancel();
  pendingAutoSave_.reset();
}

void AutocompleteFieldEditor::clearUnsavedChanges() {
  hasUnsavedChanges_ = false;
  cancelPendingAutoSave();
}

void AutocompleteFieldEditor::autoSaveUserChanges() {
  cancelPendingAutoSave();
  if (!shouldAutoSave_ || !hasUnsavedChanges_ || isAutoSaving_) return;
  QScopedValueRollback<bool> saving(isAutoSaving_, true);
  AutocompleteFieldEditorAutoSaveDelegate* delegate = autoSaveDelegate_;
  if (delegate && !delegate->autoCompleteFieldEditorCanSave(*this)) return;
  hasUnsavedChanges_ = false;
  if (!delegate) return;
  delegate->autoCompleteFieldEditorWillAutoSave(*this);
  delegate->autoCompleteFieldEditorShouldAutoSave(*this);
  delegate->autoCompleteFieldEditorDidAutoSave(*this);
}

bool AutocompleteFieldEditor::autoSaveUserChangesIfNeeded() {
  const bool due = shouldAutoSave_ && hasUnsavedChanges_;
  autoSaveUserChanges();
  return due;
}

// --- completion

basis::TextRange AutocompleteFieldEditor::rangeForUserCompletion() const {
  const basis::TextRange safe = safeSelectedRange();
  const qsizetype length = string().size();
  return {0, std::min(safe.location + safe.length, length)};
}

void AutocompleteFieldEditor::insertCompletion(const QString& completion,
                                               basis::TextRange partialWordRange, int movement,
                                               bool isFinal) {
  (void)isFinal;
  if (movement == ui::kTextMovementCancel) {
    if (auto* field = fieldDelegate()) field->autocompleteFieldEditorDidCancelCompletion(*this);
    scheduleCommit(movement);
    return;
  }
  if (movement != ui::kTextMovementReturn && movement != ui::kTextMovementTab) return;
  {
    QScopedValueRollback<bool> inserting(insertingAutocomplete_, true);
    if (shouldChangeTextInRange(partialWordRange, completion)) {
      textStorage()->replaceCharacters(partialWordRange, completion);
      setSelectedRange({partialWordRange.location + completion.size(), 0});
      didChangeText();
    }
    if (movement == ui::kTextMovementReturn) setSelectedRange({0, string().size()});
  }
  if (auto* field = fieldDelegate())
    field->autocompleteFieldEditorDidInsertCompletion(*this, completion, movement);
  scheduleCommit(movement);
}

void AutocompleteFieldEditor::scheduleCommit(int movement) {
  basis::DispatchQueue::main().async([this, alive = alive_, movement] {
    if (*alive) commitAutoComplete(movement);
  });
}

void AutocompleteFieldEditor::commitAutoComplete(int movement) {
  // The commit stands in for the save.
  cancelPendingAutoSave();
  if (auto* field = fieldDelegate()) {
    QScopedValueRollback<bool> committing(committingAutocomplete_, true);
    field->autocompleteFieldEditorCommit(*this, movement);
  }
}

// --- selection

basis::TextRange AutocompleteFieldEditor::safeSelectedRange() const {
  const basis::TextRange range = selectedRange();
  const qsizetype length = string().size();
  if (range.location == basis::kNotFound || length == 0 || range.location > length)
    return {length, 0};
  if (range.location + range.length > length) return {range.location, length - range.location};
  return range;
}

void AutocompleteFieldEditor::normalizeSelectionIfNeeded() {
  const basis::TextRange safe = safeSelectedRange();
  const basis::TextRange current = selectedRange();
  if (safe.location != current.location || safe.length != current.length) setSelectedRange(safe);
}

// --- pasteboard

basis::AttributedString::Attributes AutocompleteFieldEditor::pasteStyle() const {
  basis::AttributedString::Attributes style = typingAttributes();
  if (!style.isEmpty()) return style;
  if (const ui::TextField* field = fieldAsTextField()) {
    style.insert(attributed::kFontAttribute, attributed::fontValue(field->font()));
    if (field->textColor().isValid())
      style.insert(attributed::kForegroundColorAttribute,
                   attributed::colorValue(field->textColor()));
  }
  return style;
}

basis::AttributedString AutocompleteFieldEditor::normalizedPastedAttributedString(
    const basis::AttributedString& text) const {
  if (text.length() == 0) return text;
  const auto style = pasteStyle();
  basis::AttributedString result = text;
  for (const QString& key : {attributed::kFontAttribute, attributed::kForegroundColorAttribute})
    if (style.contains(key)) result.addAttribute(key, style.value(key), {0, result.length()});
  return result;
}

void AutocompleteFieldEditor::copy(const ui::ActionSender& sender) {
  (void)sender;
  const basis::TextRange range = safeSelectedRange();
  if (range.length == 0) return;
  const basis::AttributedString cleaned =
      removingAutomaticDirection(attributedString().substring(range));
  ui::Pasteboard& board = ui::Pasteboard::general();
  board.clearContents();
  board.setData(archivedAttributedString(cleaned), kAttributedStringPboardType);
  const QByteArray rtf = ui::rtfFromAttributedString(cleaned);
  if (!rtf.isEmpty()) board.setData(rtf, ui::kPasteboardTypeRTF);
  board.setString(cleaned.string(), ui::kPasteboardTypeString);
}

void AutocompleteFieldEditor::cut(const ui::ActionSender& sender) {
  const basis::TextRange range = safeSelectedRange();
  if (range.length == 0) return;
  copy(sender);
  if (!shouldChangeTextInRange(range, QString())) return;
  textStorage()->replaceCharacters(range, QString());
  setSelectedRange({range.location, 0});
  didChangeText();
}

bool AutocompleteFieldEditor::replaceSelection(const basis::AttributedString& text) {
  const basis::TextRange range = safeSelectedRange();
  if (!shouldChangeTextInRange(range, text.string())) return false;
  textStorage()->replaceCharacters(range, text);
  setSelectedRange({range.location + text.length(), 0});
  didChangeText();
  return true;
}

bool AutocompleteFieldEditor::insertStyledFromPasteboard(const ui::Pasteboard& pasteboard,
                                                         bool normalize) {
  auto prepared = [&](const basis::AttributedString& text) {
    return normalize ? normalizedPastedAttributedString(text) : text;
  };
  if (auto data = pasteboard.dataForType(kAttributedStringPboardType))
    if (auto text = unarchivedAttributedString(*data))
      if (replaceSelection(prepared(*text))) return true;
  if (auto data = pasteboard.dataForType(ui::kPasteboardTypeRTF))
    if (auto text = ui::attributedStringFromRtf(*data))
      if (replaceSelection(prepared(*text))) return true;
  return false;
}

void AutocompleteFieldEditor::paste(const ui::ActionSender& sender) {
  const ui::Pasteboard& board = ui::Pasteboard::general();
  if (!insertStyledFromPasteboard(board, !isRichPaste(sender))) {
    if (auto plain = board.stringForType(ui::kPasteboardTypeString)) {
      replaceSelection(basis::AttributedString(*plain, pasteStyle()));
    } else {
      DefaultTextView::paste(sender);
    }
  }
  if (auto* field = fieldDelegate()) field->autocompleteFieldEditorDidPaste(*this);
}

const ui::ActionTable& AutocompleteFieldEditor::actionTable() const {
  static const ui::ActionTable table(
      &DefaultTextView::actionTable(),
      {
          {QStringLiteral("copy:"), ui::action(&AutocompleteFieldEditor::copy)},
          {QStringLiteral("cut:"), ui::action(&AutocompleteFieldEditor::cut)},
          {QStringLiteral("paste:"), ui::action(&AutocompleteFieldEditor::paste)},
      });
  return table;
}

// --- drops

bool AutocompleteFieldEditor::delegateAllowsTextDrops() const {
  if (const ui::TextField* field = fieldAsTextField())
    if (auto accepts = textFieldAcceptsTextDrops(*field)) return *accepts;
  if (auto* field = fieldDelegate())
    if (auto accepts = field->acceptsTextDrops()) return *accepts;
  return true;
}

std::optional<unsigned> AutocompleteFieldEditor::resolveOperationForTextDrag(
    const ui::DraggingInfo& info) const {
  const QStringList types = info.draggingPasteboard().types();
  if (!hasPureTextType(types)) return std::nullopt;
  if (isFileDrag(types) && !isObjectDrag(types)) return std::nullopt;
  const unsigned mask = info.draggingSourceOperationMask();
  const ui::Window* w = window();
  const ui::Event* event = w ? w->currentEvent() : nullptr;
  if (event && (event->modifierFlags & ui::Event::kOption) && (mask & ui::kDragOperationCopy))
    return ui::kDragOperationCopy;
  for (unsigned operation :
       {ui::kDragOperationMove, ui::kDragOperationCopy, ui::kDragOperationGeneric})
    if (mask & operation) return operation;
  return std::nullopt;
}

unsigned AutocompleteFieldEditor::draggingEntered(ui::DraggingInfo& info) {
  if (!delegateAllowsTextDrops()) return ui::kDragOperationNone;
  if (info.draggingSource() == this) return DefaultTextView::draggingEntered(info);
  if (auto operation = resolveOperationForTextDrag(info)) return *operation;
  return DefaultTextView::draggingEntered(info);
}

unsigned AutocompleteFieldEditor::draggingUpdated(ui::DraggingInfo& info) {
  return draggingEntered(info);
}

bool AutocompleteFieldEditor::performDragOperation(ui::DraggingInfo& info) {
  if (!delegateAllowsTextDrops()) return false;
  ui::Pasteboard& board = info.draggingPasteboard();
  const QStringList types = board.types();
  if (info.draggingSource() == this || !hasPureTextType(types) ||
      (isFileDrag(types) && !isObjectDrag(types)))
    return DefaultTextView::performDragOperation(info);
  if (insertStyledFromPasteboard(board, true)) return true;
  std::optional<QString> plain = board.stringForType(ui::kPasteboardTypeString);
  if (!plain)
    if (auto data = board.dataForType(kUTF16PlainTextType))
      plain = QString::fromUtf16(reinterpret_cast<const char16_t*>(data->constData()),
                                 data->size() / 2);
  if (plain && replaceSelection(basis::AttributedString(*plain, pasteStyle()))) return true;
  return DefaultTextView::performDragOperation(info);
}

void AutocompleteFieldEditor::concludeDragOperation(ui::DraggingInfo* info) {
  DefaultTextView::concludeDragOperation(info);
  if (const ui::TextField* field = fieldAsTextField()) setFont(field->font());
}

// --- clicks and focus

void AutocompleteFieldEditor::mouseDown(const ui::Event& event) {
  normalizeSelectionIfNeeded();
  clickEvent_ = event;
  DefaultTextView::mouseDown(event);
  if (ui::TextField* field = fieldAsTextField()) tellTextFieldAboutClick(*field);
  if (auto* field = fieldDelegate()) field->autoCompleteFieldEditorDidClick(*this);
  clickEvent_.reset();
}

void AutocompleteFieldEditor::pressureChange(const ui::Event& event) {
  DefaultTextView::pressureChange(event);
  if (event.stage == 2)
    if (auto* field = fieldDelegate()) field->autoCompleteFieldEditorDidForceClick(*this);
}

bool AutocompleteFieldEditor::moveFocusAfterOwnerEndedEditingToResponder(ui::Responder* responder) {
  ui::Window* w = window();
  if (!w) return false;
  QScopedValueRollback<bool> ended(ownerEndedEditing_, true);
  return w->makeFirstResponder(responder);
}

bool AutocompleteFieldEditor::resignFirstResponder() {
  autoSaveUserChangesIfNeeded();
  if (automaticallyTurnOffAutoSave_) {
    shouldAutoSave_ = false;
    autoSaveDelegate_ = nullptr;
  }
  if (ownerEndedEditing_) {
    resetFieldLocalTextCheckingStateAfterResigning();
    return true;
  }
  return DefaultTextView::resignFirstResponder();
}

} // namespace zentact
