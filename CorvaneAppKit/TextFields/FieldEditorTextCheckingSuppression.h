#pragma once
// FieldEditorTextCheckingSuppression: switching a shared field editor's automatic text
// checking and completion off on behalf of several fields at once. The first field to
// ask records the editor's own settings; every asker counts as a holder; the switches
// stay off while any holder remains and the recorded settings come back when the last
// one lets go. Completion has a count of its own, because a field may hold it alone
// while another holds all checking (every checking holder also holds completion).
//
// Each suppression is to be ended once by the caller that began it. An entry whose
// editor has gone away is stale: ending finds nothing, the next suppression replaces it.
//
// Main thread only; the tables are process-wide.

#include <cstdint>

namespace ui {
class TextView;
}

namespace zentact {

struct TextCheckingFieldEditorConfigurationSnapshot {
  bool automaticQuoteSubstitutionEnabled = false;
  bool automaticLinkDetectionEnabled = false;
  bool automaticDataDetectionEnabled = false;
  bool automaticDashSubstitutionEnabled = false;
  bool automaticTextReplacementEnabled = false;
  bool smartInsertDeleteEnabled = false;
  bool automaticTextCompletionEnabled = false;
  bool automaticSpellingCorrectionEnabled = false;
  bool continuousSpellCheckingEnabled = false;
  bool grammarCheckingEnabled = false;
  std::uint64_t enabledTextCheckingTypes = 0;
  bool operator==(const TextCheckingFieldEditorConfigurationSnapshot&) const = default;
};

class FieldEditorTextCheckingSuppression {
public:
  enum class CompletionOutcome { noneRecorded, stillHeld, restored };

  // The completion switch recorded for the editor (before the first holder).
  static bool suppressAutomaticTextCompletion(ui::TextView& editor);
  static CompletionOutcome endAutomaticTextCompletionSuppression(ui::TextView& editor);
  // The configuration recorded for the editor.
  static TextCheckingFieldEditorConfigurationSnapshot suppressTextChecking(ui::TextView& editor);
  // Whether a live suppression was found.
  static bool endTextCheckingSuppression(ui::TextView& editor);

  // The editor's switches, with the given completion switch in place of its own.
  static TextCheckingFieldEditorConfigurationSnapshot captureConfiguration(
      const ui::TextView& editor, bool automaticTextCompletionEnabled);
  static void apply(const TextCheckingFieldEditorConfigurationSnapshot& snapshot,
                    ui::TextView& editor, bool includingAutomaticTextCompletion);
  // Undo on, every checking switch and completion off, no checking types.
  static void disableTextChecking(ui::TextView& editor);

  // Whether the tables hold a live entry for the editor.
  static bool hasTextCheckingEntry(const ui::TextView& editor);
  static bool hasCompletionEntry(const ui::TextView& editor);
};

} // namespace zentact
