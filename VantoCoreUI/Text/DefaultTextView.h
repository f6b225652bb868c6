#pragma once
// DefaultTextView: the application's text view, whose text-checking switches are the
// user's application-wide choices. A choice the user makes from a menu (a toggle) is
// stored in the standard user defaults under the switch's key, and every instance
// without state of its own reports the stored choice at once. Changes made in code do
// not store anything: on a field editor they become the editor's local state (a field
// switching checking off for itself), on other views they change only the live switch
// while the getter keeps reporting the stored choice. A field editor drops its local
// state when it resigns.
//
// The switches are state only: nothing checks or substitutes text.
//
// Also: an optional private undo manager, and a strikethrough toggle over the selection.
//
// DefaultTextField: the matching text field, which stores the user's automatic text
// completion choice and repairs once a text replacement choice an older version stored
// in its place.
//
// Main thread only.

#include "ui/controls/TextField.h"
#include "ui/text/TextView.h"

#include "basis/values/Value.h"

#include <functional>
#include <memory>

namespace basis {
class UndoManager;
}

namespace zentact {

// The stored switches' keys.
inline const QString kContinuousSpellCheckingKey = QStringLiteral("continuousSpellChecking");
inline const QString kGrammarCheckingKey = QStringLiteral("grammarChecking");
inline const QString kSmartInsertDeleteKey = QStringLiteral("smartInsertDelete");
inline const QString kAutomaticQuoteSubstitutionKey = QStringLiteral("automaticQuoteSubstitution");
inline const QString kAutomaticLinkDetectionKey = QStringLiteral("automaticLinkDetection");
inline const QString kAutomaticDataDetectionKey = QStringLiteral("automaticDataDetection");
inline const QString kAutomaticDashSubstitutionKey = QStringLiteral("automaticDashSubstitution");
inline const QString kAutomaticTextReplacementKey = QStringLiteral("automaticTextReplacement");
inline const QString kAutomaticSpellingCorrectionKey =
    QStringLiteral("automaticSpellingCorrection");
inline const QString kAutomaticTextCompletionKey = QStringLiteral("automaticTextCompletion");
inline const QString kDidMigrateAutomaticTextReplacementKey =
    QStringLiteral("didMigrateAutomaticTextReplacementFromTextCompletionBug");

class DefaultTextView : public ui::TextView {
public:
  explicit DefaultTextView(const QRectF& frame = QRectF());
  ~DefaultTextView() override;
  QString className() const override { return QStringLiteral("DefaultTextView"); }

  // The nine keys with their defaults; the application registers them at launch.
  static const basis::Value::Dictionary& defaults();
  // The stored (or registered) number under the key as a bool, else the default, else
  // false.
  static bool persistedTextCheckingPreferenceForKey(const QString& key);

  bool isContinuousSpellCheckingEnabled() const override;
  void setContinuousSpellCheckingEnabled(bool on) override;
  bool isGrammarCheckingEnabled() const override;
  void setGrammarCheckingEnabled(bool on) override;
  bool smartInsertDeleteEnabled() const override;
  void setSmartInsertDeleteEnabled(bool on) override;
  bool isAutomaticQuoteSubstitutionEnabled() const override;
  void setAutomaticQuoteSubstitutionEnabled(bool on) override;
  bool isAutomaticLinkDetectionEnabled() const override;
  void setAutomaticLinkDetectionEnabled(bool on) override;
  bool isAutomaticDataDetectionEnabled() const override;
  void setAutomaticDataDetectionEnabled(bool on) override;
  bool isAutomaticDashSubstitutionEnabled() const override;
  void setAutomaticDashSubstitutionEnabled(bool on) override;
  bool isAutomaticTextReplacementEnabled() const override;
  void setAutomaticTextReplacementEnabled(bool on) override;
  bool isAutomaticSpellingCorrectionEnabled() const override;
  void setAutomaticSpellingCorrectionEnabled(bool on) override;

  // The menu toggles: user choices, stored.
  void toggleContinuousSpellChecking(const ui::ActionSender& sender) override;
  void toggleGrammarChecking(const ui::ActionSender& sender) override;
  void toggleSmartInsertDelete(const ui::ActionSender& sender) override;
  void toggleAutomaticQuoteSubstitution(const ui::ActionSender& sender) override;
  void toggleAutomaticLinkDetection(const ui::ActionSender& sender) override;
  void toggleAutomaticDataDetection(const ui::ActionSender& sender) override;
  void toggleAutomaticDashSubstitution(const ui::ActionSender& sender) override;
  void toggleAutomaticTextReplacement(const ui::ActionSender& sender) override;
  void toggleAutomaticSpellingCorrection(const ui::ActionSender& sender) override;

  // Both apply the types without storing anything and then take the live switches as
  // the view's local state.
  void setEnabledTextCheckingTypes(std::uint64_t types) override;
  void setEnabledTextCheckingTypesPreservingPreferences(std::uint64_t types);

  // Runs the block with storing suspended (restored afterwards, also on an exception).
  void performTextCheckingChangesWithoutPersisting(const std::function<void()>& block);
  // Runs the block as a user choice, which is stored. On a field editor whose field
  // switched checking off, the editor's own switches are put back afterwards.
  void performUserDrivenTextCheckingPreferenceChange(const std::function<void()>& block);
  void captureLocalTextCheckingStateFromLiveTextView();
  bool shouldUseLiveTextCheckingStateForCurrentChange() const;
  void applyPersistedTextCheckingPreferencesLocally();
  void resetFieldLocalTextCheckingStateAfterResigning();
  bool usesLocalTextCheckingState() const { return usesLocalState_; }

  bool resignFirstResponder() override;
  // For diagnostics.
  QString textCheckingStateSummary() const;

  // With this on, undoManager() is the view's own (made on first request).
  bool usesCustomUndoManager() const { return usesCustomUndoManager_; }
  void setUsesCustomUndoManager(bool uses) { usesCustomUndoManager_ = uses; }
  basis::UndoManager* undoManager() const override;

  // Whether the selection (or, without one, the text at the caret or the typing
  // attributes) is struck through.
  bool selectionHasStrikethrough() const;
  // Strikes the selection through, or clears it when all of it already is; the typing
  // attributes follow. Registers no undo.
  void strikethrough(const ui::ActionSender& sender);
  const ui::ActionTable& actionTable() const override;

private:
  struct Switches {
    bool continuousSpelling = false;
    bool grammar = false;
    bool smartInsertDelete = false;
    bool quotes = false;
    bool links = false;
    bool data = false;
    bool dashes = false;
    bool replacement = false;
    bool correction = false;
  };
  Switches liveSwitches() const;
  void setLiveSwitches(const Switches& switches);
  // Stores a switch only while a user choice runs and storing is not suspended.
  void storeIfUserDriven(const QString& key, bool on);
  bool reported(const QString& key, bool Switches::*local) const;

  bool usesLocalState_ = false;
  Switches local_;
  bool suspendsPersistence_ = false;
  bool persistsUserDriven_ = false;
  bool usesCustomUndoManager_ = false;
  mutable std::unique_ptr<basis::UndoManager> undoManager_;
};

class DefaultTextField : public ui::TextField {
public:
  explicit DefaultTextField(const QRectF& frame = QRectF());
  ~DefaultTextField() override;
  QString className() const override { return QStringLiteral("DefaultTextField"); }

  // "automaticTextCompletion" true.
  static const basis::Value::Dictionary& defaults();
  // Once per process: a stored text replacement choice that equals the text view's
  // completion default and differs from its replacement default was a completion
  // choice stored under the wrong key; it goes back to the replacement default.
  static void migrateAutomaticTextReplacementFromTextCompletionBugIfNeeded();

  // Stores the choice (after the one-time repair), then sets it.
  void setAutomaticTextCompletionEnabled(bool enabled);
  // The choice stored in the application's own domain, else the field's.
  bool isAutomaticTextCompletionEnabled() const;

  bool usesCustomUndoManager() const { return usesCustomUndoManager_; }
  void setUsesCustomUndoManager(bool uses) { usesCustomUndoManager_ = uses; }
  basis::UndoManager* undoManager() const override;

private:
  bool usesCustomUndoManager_ = false;
  mutable std::unique_ptr<basis::UndoManager> undoManager_;
};

} // namespace zentact
