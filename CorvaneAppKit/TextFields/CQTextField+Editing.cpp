// Edit mode, first responder and the field editor's configuration while the field edits.

#include "CorvaneAppKit/TextFields/CQTextField+Internal.h"

#include "Kitwork/NSView+FieldEditor.h"

#include "basis/dispatch/DispatchQueue.h"
#include "basis/undo/UndoManager.h"
#include "ui/dragdrop/DragDrop.h"
#include "ui/window/Window.h"

namespace zentact {

using textfield::flag;

namespace {

// Whether the field editor reads its text from the field (its delegate is the field).
bool worksFor(const ui::TextView* editor, const CQTextField& field) {
  return editor && editor->delegate() == static_cast<const ui::TextViewDelegate*>(&field);
}

ui::TextView* textViewOf(ui::Responder* responder) {
  return dynamic_cast<ui::TextView*>(responder);
}

template <typename T>
T* liveView(const std::weak_ptr<ui::View>& weak) {
  return dynamic_cast<T*>(weak.lock().get());
}

} // namespace

void CQTextField::later(double delay, std::function<void(CQTextField&)> step) {
  std::weak_ptr<ui::View> weak = weak_from_this();
  auto run = [weak, step = std::move(step)] {
    if (const auto view = weak.lock()) step(static_cast<CQTextField&>(*view));
  };
  if (delay > 0)
    basis::DispatchQueue::main().asyncAfter(delay, std::move(run));
  else
    basis::DispatchQueue::main().async(std::move(run));
}

ui::TextView* CQTextField::activeFieldEditor() const {
  ui::TextView* editor = currentEditor();
  return worksFor(editor, *this) ? editor : nullptr;
}

bool CQTextField::ownsActiveFieldEditor() const {
  ui::Window* w = window();
  return w && worksFor(textViewOf(w->firstResponder()), *this);
}

ui::TextView* CQTextField::wrappingFieldEditor(bool includingFirstResponder) const {
  if (ui::TextView* editor = currentEditor()) return editor;
  if (!includingFirstResponder || !window()) return nullptr;
  ui::TextView* first = textViewOf(window()->firstResponder());
  return first && first->isFieldEditor() ? first : nullptr;
}

void CQTextField::activateWindowForEditing(const std::optional<ui::Event>& event) {
  ui::Window* w = window();
  if (!w) return;
  AppKitInputEnvironment& env = *inputEnvironment_;
  const bool isPress = event && (event->type == ui::Event::Type::leftMouseDown ||
                                 event->type == ui::Event::Type::rightMouseDown ||
                                 event->type == ui::Event::Type::otherMouseDown);
  if (!env.isApplicationActive() && env.isWindowVisible(*w) && w->canBecomeKeyWindow() && isPress &&
      event->window == w)
    env.activateApplication(true);
  if (env.isWindowVisible(*w) && !env.isKeyWindow(*w) && w->canBecomeKeyWindow()) {
    env.makeKeyAndOrderFront(*w, this);
    env.orderFrontRegardless(*w);
  }
}

void CQTextField::configureFieldEditorForEditing() {
  configureFieldEditorForWrapping();
  updateAutomaticWritingDirection();
  updateDropAcceptance();
  updateTextCheckingSuppression();
  applyCompletionSuppressionToFieldEditor();
}

void CQTextField::logEditingEvent(const QString& event, const QString& message) const {
  logwell.verboseLog([&] {
    const auto size = [](QSizeF s) {
      return QStringLiteral("(%1, %2)").arg(s.width(), 0, 'f', 1).arg(s.height(), 0, 'f', 1);
    };
    const auto number = [](double n) { return QString::number(n, 'f', 1); };
    QSizeF editorFrame, editorUsed;
    if (ui::TextView* editor = currentEditor()) {
      editorFrame = editor->frame().size();
      if (editor->layoutManager() && editor->textContainer())
        editorUsed =
            editor->layoutManager()->usedRectForTextContainer(editor->textContainer()).size();
    }
    return QStringLiteral("CQTextField: ") + event + QStringLiteral(" - ") + message +
           QStringLiteral(" | frame=") + size(frame().size()) + QStringLiteral(" bounds=") +
           size(bounds().size()) + QStringLiteral(" editorFrame=") + size(editorFrame) +
           QStringLiteral(" editorUsed=") + size(editorUsed) + QStringLiteral(" wraps=") +
           flag(cell() && cell()->wraps()) + QStringLiteral(" isEditing=") + flag(isEditing_) +
           QStringLiteral(" preferredMin=") + number(preferredMinLayoutWidth) +
           QStringLiteral(" preferredMax=") + number(preferredMaxLayoutWidth());
  });
}

void CQTextField::beginEditing(bool selectAll, bool placeCursorAtClickLocation,
                               bool makeFirstResponder) {
  if (isBeginningEditing_) return;
  isBeginningEditing_ = true;
  if (!isEditable()) {
    logwell.verboseLog(
        "CQTextField: beginEditing - Ignoring begin-edit request because field is non-editable");
    isBeginningEditing_ = false;
    return;
  }
  const bool hadEditor = getFieldEditor(*this) != nullptr;
  logwell.debugLog([&] {
    return QStringLiteral("CQTextField: beginEditing - Starting edit mode (selectAll: ") +
           flag(selectAll) + QStringLiteral(", placeCursorAtClick: ") +
           flag(placeCursorAtClickLocation) + QStringLiteral(", makeFirstResponder: ") +
           flag(makeFirstResponder) + QStringLiteral(")");
  });
  setInEditMode(true, true);
  editingByUserRequest_ = true;
  if (makeFirstResponder) {
    activateWindowForEditing(std::nullopt);
    if (ownsActiveFieldEditor()) {
      logwell.verboseLog("CQTextField: beginEditing - Field already owns active field editor");
    } else if (ui::Window* w = window()) {
      w->makeFirstResponder(this);
      logwell.verboseLog("CQTextField: beginEditing - Made field first responder");
    }
  }
  configureFieldEditorForEditing();
  if (makeFirstResponder || hadEditor) {
    const bool needsConfiguredEditor = !acceptsTextDrops_ || alignsToDirection_ ||
                                       disablesTextChecking_ || completionControlSnapshot_;
    ui::TextView* editor = currentEditor();
    if (needsConfiguredEditor && !editor)
      later(0, [](CQTextField& field) { field.configureFieldEditorForEditing(); });
    if (editor) {
      if (selectAll) {
        editor->selectAll(this);
        logwell.verboseLog("CQTextField: beginEditing - Selected all text");
      } else if (placeCursorAtClickLocation && window()) {
        const QPointF inWindow = inputEnvironment_->mouseLocation(*window());
        const qsizetype index =
            editor->characterIndexForInsertionAtPoint(editor->convertPointFrom(inWindow, nullptr));
        editor->setSelectedRange({index, 0});
        logwell.verboseLog([&] {
          return QStringLiteral(
                     "CQTextField: beginEditing - Placed cursor at click location (index: ") +
                 QString::number(index) + QStringLiteral(")");
        });
      }
    }
  }
  isBeginningEditing_ = false;
}

bool CQTextField::setInEditMode(bool editing, bool clearUndoManager) {
  if (editing == isEditing_) return false;
  logwell.debugLog([&] {
    return QStringLiteral("CQTextField: setInEditMode - Changing edit mode from ") +
           flag(isEditing_) + QStringLiteral(" to ") + flag(editing);
  });
  isEditing_ = editing;
  editingByUserRequest_ = false;
  invalidateIntrinsicContentSize();
  if (isEditingChanged_) isEditingChanged_(editing);
  updateEditingHighliter();
  if (editing) {
    if (clearUndoManager && clearsUndoActionsWhenEnteringEditMode) {
      internalUndoManager_->removeAllActions();
      logwell.verboseLog("CQTextField: setInEditMode - Cleared undo manager");
    }
    logwell.verboseLog("CQTextField: setInEditMode - Starting edit mode");
    beginCompletionSuppressionForEditActivation();
    if (textDidBeginEditing_) textDidBeginEditing_();
  } else {
    logwell.verboseLog(
        "CQTextField: setInEditMode - Ending edit mode, calling responder status change callbacks");
    restoreDropAcceptance();
    releaseTextCheckingSuppression();
    endCompletionSuppressionForEditActivation();
    firstResponderStatusDidChange(false);
    if (firstResponderStatusChanged_) firstResponderStatusChanged_(false);
    if (textDidEndEditing_) textDidEndEditing_();
  }
  return true;
}

bool CQTextField::acceptsFirstResponder() const {
  return isEditable() && (allowsUserInteraction || editingByUserRequest_);
}

bool CQTextField::canBecomeKeyView() const {
  if (!isEditable() || !TextField::canBecomeKeyView()) return false;
  if (canBecomeKeyViewCallback) return canBecomeKeyViewCallback();
  if (const std::optional<bool> answer = canBecomeKeyViewOverride()) return *answer;
  return true;
}

bool CQTextField::becomeFirstResponder() {
  if (isBecomingFirstResponder_ || isHandingBackFieldEditor_)
    return TextField::becomeFirstResponder();
  if (isEditing_ && ownsActiveFieldEditor()) {
    activateWindowForEditing(std::nullopt);
    logwell.debugLog("CQTextField: becomeFirstResponder - Already owns active field editor");
    return true;
  }
  logwell.debugLog([&] {
    return QStringLiteral(
               "CQTextField: becomeFirstResponder - Attempting to become first "
               "responder (allowsUserInteraction: ") +
           flag(allowsUserInteraction) + QStringLiteral(", editingByUserRequest: ") +
           flag(editingByUserRequest_) + QStringLiteral(")");
  });
  isBecomingFirstResponder_ = true;
  bool result = false;
  if (allowsUserInteraction || editingByUserRequest_) {
    activateWindowForEditing(std::nullopt);
    beginCompletionSuppressionForEditActivation();
    result = TextField::becomeFirstResponder();
  }
  logwell.debugLog([&] {
    return QStringLiteral("CQTextField: becomeFirstResponder - Result: ") + flag(result);
  });
  if (result) {
    beginEditing(false, false, false);
    if (!isResigningFirstResponder_) {
      firstResponderStatusDidChange(true);
      if (firstResponderStatusChanged_) firstResponderStatusChanged_(true);
    }
  }
  logwell.verboseLog([&] {
    return QStringLiteral("CQTextField: becomeFirstResponder - Set edit mode to ") + flag(result);
  });
  isBecomingFirstResponder_ = false;
  return result;
}

bool CQTextField::resignFirstResponder() {
  if (isBecomingFirstResponder_ || isResigningFirstResponder_ || isHandingBackFieldEditor_)
    return TextField::resignFirstResponder();
  const bool involved =
      isEditing_ || (window() && window()->firstResponder() == this) || ownsActiveFieldEditor();
  if (involved)
    logwell.debugLog("CQTextField: resignFirstResponder - Attempting to resign first responder");
  isResigningFirstResponder_ = true;
  const bool result = TextField::resignFirstResponder();
  if (involved)
    logwell.debugLog([&] {
      return QStringLiteral("CQTextField: resignFirstResponder - Result: ") + flag(result);
    });
  if (result) setInEditMode(false, true);
  isResigningFirstResponder_ = false;
  return result;
}

bool CQTextField::abortEditing() {
  const bool result = TextField::abortEditing();
  if (result) setInEditMode(false, true);
  return result;
}

void CQTextField::textDidBeginEditing(ui::TextView& editor) {
  TextField::textDidBeginEditing(editor);
  logEditingEvent(QStringLiteral("textDidBeginEditing"), QStringLiteral("Field started editing"));
  if (!isEditing_) beginEditing(false, false, false);
  configureFieldEditorForEditing();
  requestWrappedLayoutUpdate();
}

void CQTextField::textDidChange(ui::TextView& editor) {
  updateAutomaticWritingDirection();
  TextField::textDidChange(editor);
  if (linkTextSystem_) linkTextSystem_->cacheKey.reset();
  logEditingEvent(QStringLiteral("textDidChange"),
                  QStringLiteral("Text changed to: '") + stringValue() + QStringLiteral("'"));
  if (textDidChange_) textDidChange_();
  requestWrappedLayoutUpdate();
}

void CQTextField::textDidEndEditing(ui::TextView& editor, int movement) {
  const std::shared_ptr<CQTextField> keep = strongSelf();
  logEditingEvent(
      QStringLiteral("textDidEndEditing"),
      QStringLiteral("Field ended editing, final text: '") + stringValue() + QStringLiteral("'"));
  tearDownEditorScrollGuard();
  std::weak_ptr<ui::View> remembered;
  basis::TextRange rememberedSelection{0, 0};
  if (preservesEditingSessionOnReturnCommit && movement == ui::kTextMovementReturn) {
    if (ui::TextView* current = activeFieldEditor()) {
      remembered = current->weak_from_this();
      rememberedSelection = current->selectedRange();
    }
  }
  const bool changed = setInEditMode(false, true);
  // The windowing layer's field gives the focus back and, after Return, lends the editor
  // again; those responder moves belong to the commit, not to the field's edit mode.
  isHandingBackFieldEditor_ = true;
  TextField::textDidEndEditing(editor, movement);
  isHandingBackFieldEditor_ = false;
  if (alignsToDirection_) {
    if (!cell()->hasAttributedValue()) writingDirectionSourceIsPlainText_ = true;
    refreshWritingDirectionPresentation();
  }
  auto* kept = liveView<ui::TextView>(remembered);
  if (kept && !(kept == currentEditor() && worksFor(kept, *this)) &&
      !(window() && textViewOf(window()->firstResponder()) == kept && worksFor(kept, *this)))
    kept = nullptr;
  if (kept) kept->setSelectedRange(rememberedSelection);
  if (changed && resetSelectionWhenEndingEditing) {
    if (ui::TextView* current = currentEditor()) {
      if (kept) {
        logwell.verboseLog(
            "CQTextField: textDidEndEditing - Preserved selection for continued editing");
      } else if (worksFor(current, *this)) {
        current->setSelectedRange({0, 0});
        logwell.verboseLog("CQTextField: textDidEndEditing - Reset selection to start");
      } else {
        logwell.verboseLog(
            "CQTextField: textDidEndEditing - Skipped selection "
            "reset because editor ownership moved");
      }
    }
  }
  if (textDidEndEditingPostCommit_) textDidEndEditingPostCommit_();
  if (preservesEditingSessionOnReturnCommit) {
    const bool restore =
        movement == ui::kTextMovementReturn ||
        ((movement == ui::kTextMovementTab || movement == ui::kTextMovementOther) &&
         preservesEditingSessionOnConsumedTabCommit);
    if (restore)
      later(0, [](CQTextField& field) { field.restoreEditModeIfFieldEditorRemainedActive(); });
  }
  requestWrappedLayoutUpdate();
}

void CQTextField::restoreEditModeIfFieldEditorRemainedActive() {
  if (isEditing_) return;
  if (isEnabled() && isEditable()) {
    if (ownsActiveFieldEditor()) {
      logwell.debugLog(
          "CQTextField: restoring edit mode because owned field editor remained active");
      if (setInEditMode(true, false)) {
        firstResponderStatusDidChange(true);
        if (firstResponderStatusChanged_) firstResponderStatusChanged_(true);
        return;
      }
    }
    updateEditingHighliter();
    return;
  }
  if (ownsActiveFieldEditor()) abortEditing();
  logwell.verboseLog(
      "CQTextField: skipping edit-mode restore because the field is disabled or read-only");
}

bool CQTextField::shouldChangeTextInRange(ui::TextView& editor, basis::TextRange range,
                                          const std::optional<QString>& replacement) {
  return shouldChangeTextCallback ? shouldChangeTextCallback(editor, range, replacement) : true;
}

bool CQTextField::textViewClickedOnLink(ui::TextView& editor, const basis::Value& link,
                                        qsizetype index) {
  (void)editor;
  return onAttributedLinkClicked_ ? onAttributedLinkClicked_(link, index) : true;
}

void CQTextField::textViewDidPasteAsPlainText(ui::TextView& editor,
                                              const std::optional<basis::Value>& value) {
  if (onDidPasteAsPlainText) onDidPasteAsPlainText(editor, value);
}

void CQTextField::autocompleteFieldEditorDidPerformTextDrop(ui::View* sender) {
  if (onFieldEditorTextDrop_) onFieldEditorTextDrop_(dynamic_cast<ui::TextView*>(sender));
}

// --- text checking

void CQTextField::setDisablesAutomaticTextChecking(bool disables) {
  if (disables == disablesTextChecking_) return;
  disablesTextChecking_ = disables;
  if (disables) {
    endCompletionSuppressionForEditActivation();
    updateTextCheckingSuppression();
    if (!textCheckingControlConfigurationSnapshot_) {
      textCheckingControlConfigurationSnapshot_ = ControlCheckingSnapshot{
          allowsEditingTextAttributes(), isAutomaticTextCompletionEnabled()};
      setAllowsEditingTextAttributes(false);
      setAutomaticTextCompletionEnabled(false);
    }
    updateTextCheckingSuppression();
  } else {
    if (textCheckingControlConfigurationSnapshot_) {
      setAllowsEditingTextAttributes(
          textCheckingControlConfigurationSnapshot_->allowsEditingTextAttributes);
      setAutomaticTextCompletionEnabled(
          textCheckingControlConfigurationSnapshot_->automaticTextCompletionEnabled);
      textCheckingControlConfigurationSnapshot_.reset();
    }
    releaseTextCheckingSuppression();
  }
}

void CQTextField::updateTextCheckingSuppression() {
  const bool active = isEditing_ || isBeginningEditing_ || isBecomingFirstResponder_;
  ui::TextView* editor = wrappingFieldEditor(active);
  if (!editor) return;
  if (disablesTextChecking_) {
    if (liveView<ui::TextView>(textCheckingFieldEditor_) != editor) {
      releaseTextCheckingSuppression();
      textCheckingFieldEditor_ = editor->weak_from_this();
      textCheckingFieldEditorSnapshot_ =
          FieldEditorTextCheckingSuppression::suppressTextChecking(*editor);
    }
    FieldEditorTextCheckingSuppression::disableTextChecking(*editor);
  } else {
    releaseTextCheckingSuppression();
  }
}

void CQTextField::releaseTextCheckingSuppression() {
  auto* editor = liveView<ui::TextView>(textCheckingFieldEditor_);
  if (editor && textCheckingFieldEditorSnapshot_) {
    if (!FieldEditorTextCheckingSuppression::endTextCheckingSuppression(*editor))
      FieldEditorTextCheckingSuppression::apply(*textCheckingFieldEditorSnapshot_, *editor, true);
  }
  textCheckingFieldEditor_.reset();
  textCheckingFieldEditorSnapshot_.reset();
}

void CQTextField::beginCompletionSuppressionForEditActivation() {
  if (!suppressesAutomaticTextCompletionDuringEditActivation || disablesTextChecking_) return;
  const unsigned token = ++completionSuppressionToken_;
  if (!completionControlSnapshot_) completionControlSnapshot_ = isAutomaticTextCompletionEnabled();
  applyCompletionSuppressionToFieldEditor();
  TextField::setAutomaticTextCompletionEnabled(false);
  applyCompletionSuppressionToFieldEditor();
  later(0, [token](CQTextField& field) {
    if (field.completionSuppressionToken_ != token) return;
    field.applyCompletionSuppressionToFieldEditor();
    field.later(0.1, [token](CQTextField& field) {
      if (field.completionSuppressionToken_ != token) return;
      if (!field.completionControlSnapshot_ && !field.completionFieldEditorSnapshot_) return;
      ++field.completionSuppressionToken_;
      field.restoreCompletionSuppressedFieldEditor();
      if (field.completionControlSnapshot_) {
        field.TextField::setAutomaticTextCompletionEnabled(*field.completionControlSnapshot_);
        field.completionControlSnapshot_.reset();
      }
    });
  });
}

void CQTextField::applyCompletionSuppressionToFieldEditor() {
  if (!suppressesAutomaticTextCompletionDuringEditActivation || disablesTextChecking_ ||
      !completionControlSnapshot_)
    return;
  ui::TextView* editor = wrappingFieldEditor(true);
  if (!editor) return;
  if (liveView<ui::TextView>(completionFieldEditor_) != editor) {
    restoreCompletionSuppressedFieldEditor();
    completionFieldEditor_ = editor->weak_from_this();
    completionFieldEditorSnapshot_ =
        FieldEditorTextCheckingSuppression::suppressAutomaticTextCompletion(*editor);
  }
  editor->setAutomaticTextCompletionEnabled(false);
}

void CQTextField::restoreCompletionSuppressedFieldEditor() {
  auto* editor = liveView<ui::TextView>(completionFieldEditor_);
  if (editor && completionFieldEditorSnapshot_) {
    if (FieldEditorTextCheckingSuppression::endAutomaticTextCompletionSuppression(*editor) ==
        FieldEditorTextCheckingSuppression::CompletionOutcome::noneRecorded)
      editor->setAutomaticTextCompletionEnabled(*completionFieldEditorSnapshot_);
  }
  completionFieldEditor_.reset();
  completionFieldEditorSnapshot_.reset();
}

void CQTextField::endCompletionSuppressionForEditActivation() {
  if (!completionControlSnapshot_ && !completionFieldEditorSnapshot_) return;
  ++completionSuppressionToken_;
  restoreCompletionSuppressedFieldEditor();
  if (completionControlSnapshot_) {
    TextField::setAutomaticTextCompletionEnabled(*completionControlSnapshot_);
    completionControlSnapshot_.reset();
  }
}

// --- drops on the field editor

void CQTextField::updateDropAcceptance() {
  if (!window()) return;
  ui::TextView* editor = currentEditor();
  if (!editor) {
    ui::TextView* first = textViewOf(window()->firstResponder());
    editor = first && first->isFieldEditor() ? first : nullptr;
  }
  if (!editor) return;
  if (acceptsTextDrops_) {
    restoreDropAcceptance();
    return;
  }
  if (liveView<ui::TextView>(dropAcceptanceFieldEditor_) != editor) {
    if (!dropAcceptanceFieldEditor_.expired()) restoreDropAcceptance();
    dropAcceptanceFieldEditor_ = editor->weak_from_this();
    dropAcceptanceFieldEditorRegisteredTypes_ = ui::registeredDraggedTypes(*editor);
  }
  ui::unregisterDraggedTypes(*editor);
}

void CQTextField::restoreDropAcceptance() {
  auto* editor = liveView<ui::TextView>(dropAcceptanceFieldEditor_);
  if (!editor) return;
  if (dropAcceptanceFieldEditorRegisteredTypes_ &&
      !dropAcceptanceFieldEditorRegisteredTypes_->isEmpty())
    ui::registerForDraggedTypes(*editor, *dropAcceptanceFieldEditorRegisteredTypes_);
  else
    ui::unregisterDraggedTypes(*editor);
  dropAcceptanceFieldEditor_.reset();
  dropAcceptanceFieldEditorRegisteredTypes_.reset();
}

} // namespace zentact
