#include "CorvaneAppKit/TextFields/FieldEditorTextCheckingSuppression.h"

#include "ui/text/TextView.h"

#include <map>
#include <memory>

namespace zentact {

namespace {

// The editor is held weakly through its shared ownership; an entry whose editor is gone
// (or whose address now belongs to another editor) is stale.
struct CompletionState {
  std::weak_ptr<ui::View> fieldEditor;
  bool originalValue = false;
  int retainCount = 0;
};

struct CheckingState {
  std::weak_ptr<ui::View> fieldEditor;
  TextCheckingFieldEditorConfigurationSnapshot originalConfiguration;
  int retainCount = 0;
};

std::map<const ui::TextView*, CompletionState>& completionStates() {
  static std::map<const ui::TextView*, CompletionState> states;
  return states;
}

std::map<const ui::TextView*, CheckingState>& checkingStates() {
  static std::map<const ui::TextView*, CheckingState> states;
  return states;
}

template <typename State>
bool isLive(const State& state, const ui::TextView& editor) {
  const auto held = state.fieldEditor.lock();
  return held && held.get() == &editor;
}

std::weak_ptr<ui::View> weakOf(ui::TextView& editor) {
  return editor.weak_from_this();
}

} // namespace

bool FieldEditorTextCheckingSuppression::suppressAutomaticTextCompletion(ui::TextView& editor) {
  auto& states = completionStates();
  auto it = states.find(&editor);
  if (it == states.end() || !isLive(it->second, editor)) {
    it = states
             .insert_or_assign(
                 &editor,
                 CompletionState{weakOf(editor), editor.isAutomaticTextCompletionEnabled(), 0})
             .first;
  }
  ++it->second.retainCount;
  editor.setAutomaticTextCompletionEnabled(false);
  return it->second.originalValue;
}

FieldEditorTextCheckingSuppression::CompletionOutcome
FieldEditorTextCheckingSuppression::endAutomaticTextCompletionSuppression(ui::TextView& editor) {
  auto& states = completionStates();
  const auto it = states.find(&editor);
  if (it == states.end()) return CompletionOutcome::noneRecorded;
  if (!isLive(it->second, editor)) {
    states.erase(it);
    return CompletionOutcome::noneRecorded;
  }
  if (--it->second.retainCount > 0) return CompletionOutcome::stillHeld;
  editor.setAutomaticTextCompletionEnabled(it->second.originalValue);
  states.erase(it);
  return CompletionOutcome::restored;
}

TextCheckingFieldEditorConfigurationSnapshot
FieldEditorTextCheckingSuppression::suppressTextChecking(ui::TextView& editor) {
  const bool completion = suppressAutomaticTextCompletion(editor);
  auto& states = checkingStates();
  auto it = states.find(&editor);
  if (it == states.end() || !isLive(it->second, editor)) {
    it = states
             .insert_or_assign(&editor, CheckingState{weakOf(editor),
                                                      captureConfiguration(editor, completion), 0})
             .first;
  }
  ++it->second.retainCount;
  disableTextChecking(editor);
  return it->second.originalConfiguration;
}

bool FieldEditorTextCheckingSuppression::endTextCheckingSuppression(ui::TextView& editor) {
  auto& states = checkingStates();
  const auto it = states.find(&editor);
  if (it == states.end()) return false;
  if (!isLive(it->second, editor)) {
    states.erase(it);
    return false;
  }
  --it->second.retainCount;
  const CompletionOutcome completion = endAutomaticTextCompletionSuppression(editor);
  if (it->second.retainCount <= 0) {
    const TextCheckingFieldEditorConfigurationSnapshot original = it->second.originalConfiguration;
    states.erase(it);
    apply(original, editor, completion != CompletionOutcome::stillHeld);
  } else {
    disableTextChecking(editor);
  }
  return true;
}

TextCheckingFieldEditorConfigurationSnapshot
FieldEditorTextCheckingSuppression::captureConfiguration(const ui::TextView& editor,
                                                         bool automaticTextCompletionEnabled) {
  TextCheckingFieldEditorConfigurationSnapshot s;
  s.automaticQuoteSubstitutionEnabled = editor.isAutomaticQuoteSubstitutionEnabled();
  s.automaticLinkDetectionEnabled = editor.isAutomaticLinkDetectionEnabled();
  s.automaticDataDetectionEnabled = editor.isAutomaticDataDetectionEnabled();
  s.automaticDashSubstitutionEnabled = editor.isAutomaticDashSubstitutionEnabled();
  s.automaticTextReplacementEnabled = editor.isAutomaticTextReplacementEnabled();
  s.smartInsertDeleteEnabled = editor.smartInsertDeleteEnabled();
  s.automaticTextCompletionEnabled = automaticTextCompletionEnabled;
  s.automaticSpellingCorrectionEnabled = editor.isAutomaticSpellingCorrectionEnabled();
  s.continuousSpellCheckingEnabled = editor.isContinuousSpellCheckingEnabled();
  s.grammarCheckingEnabled = editor.isGrammarCheckingEnabled();
  s.enabledTextCheckingTypes = editor.enabledTextCheckingTypes();
  return s;
}

void FieldEditorTextCheckingSuppression::apply(
    const TextCheckingFieldEditorConfigurationSnapshot& s, ui::TextView& editor,
    bool includingAutomaticTextCompletion) {
  editor.setAutomaticQuoteSubstitutionEnabled(s.automaticQuoteSubstitutionEnabled);
  editor.setAutomaticLinkDetectionEnabled(s.automaticLinkDetectionEnabled);
  editor.setAutomaticDataDetectionEnabled(s.automaticDataDetectionEnabled);
  editor.setAutomaticDashSubstitutionEnabled(s.automaticDashSubstitutionEnabled);
  editor.setAutomaticTextReplacementEnabled(s.automaticTextReplacementEnabled);
  editor.setSmartInsertDeleteEnabled(s.smartInsertDeleteEnabled);
  editor.setEnabledTextCheckingTypes(s.enabledTextCheckingTypes);
  editor.setAutomaticSpellingCorrectionEnabled(s.automaticSpellingCorrectionEnabled);
  editor.setContinuousSpellCheckingEnabled(s.continuousSpellCheckingEnabled);
  editor.setGrammarCheckingEnabled(s.grammarCheckingEnabled);
  if (includingAutomaticTextCompletion)
    editor.setAutomaticTextCompletionEnabled(s.automaticTextCompletionEnabled);
}

void FieldEditorTextCheckingSuppression::disableTextChecking(ui::TextView& editor) {
  editor.setAllowsUndo(true);
  editor.setAutomaticQuoteSubstitutionEnabled(false);
  editor.setAutomaticLinkDetectionEnabled(false);
  editor.setAutomaticDataDetectionEnabled(false);
  editor.setAutomaticDashSubstitutionEnabled(false);
  editor.setAutomaticTextReplacementEnabled(false);
  editor.setSmartInsertDeleteEnabled(false);
  editor.setEnabledTextCheckingTypes(0);
  editor.setAutomaticSpellingCorrectionEnabled(false);
  editor.setContinuousSpellCheckingEnabled(false);
  editor.setGrammarCheckingEnabled(false);
  editor.setAutomaticTextCompletionEnabled(false);
}

bool FieldEditorTextCheckingSuppression::hasTextCheckingEntry(const ui::TextView& editor) {
  const auto it = checkingStates().find(&editor);
  return it != checkingStates().end() && isLive(it->second, editor);
}

bool FieldEditorTextCheckingSuppression::hasCompletionEntry(const ui::TextView& editor) {
  const auto it = completionStates().find(&editor);
  return it != completionStates().end() && isLive(it->second, editor);
}

} // namespace zentact
