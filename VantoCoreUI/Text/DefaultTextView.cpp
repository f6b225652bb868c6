#include "VantoCoreUI/Text/DefaultTextView.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "basis/bundle/Bundle.h"
#include "basis/defaults/UserDefaults.h"
#include "basis/undo/UndoManager.h"
#include "ui/text/TextStorage.h"

#include <QScopedValueRollback>
#include <mutex>

#include <utility>

namespace zentact {

namespace {

std::optional<bool> numberAsBool(const basis::Value& value) {
  if (auto i = value.toInt64()) return *i != 0;
  if (auto d = value.toDouble()) return *d != 0;
  return std::nullopt;
}

bool hasStrikethrough(const basis::AttributedString::Attributes& attributes) {
  auto found = attributes.find(attributed::kStrikethroughStyleAttribute);
  if (found == attributes.end()) return false;
  return numberAsBool(found.value()).value_or(false);
}

} // namespace

DefaultTextView::DefaultTextView(const QRectF& frame) : TextView(frame) {}
DefaultTextView::~DefaultTextView() = default;

const basis::Value::Dictionary& DefaultTextView::defaults() {
  static const basis::Value::Dictionary values{
      {kContinuousSpellCheckingKey, false},
      {kGrammarCheckingKey, false},
      {kSmartInsertDeleteKey, true},
      {kAutomaticQuoteSubstitutionKey, false},
      {kAutomaticLinkDetectionKey, true},
      {kAutomaticDataDetectionKey, true},
      {kAutomaticDashSubstitutionKey, false},
      {kAutomaticTextReplacementKey, true},
      {kAutomaticSpellingCorrectionKey, false},
  };
  return values;
}

bool DefaultTextView::persistedTextCheckingPreferenceForKey(const QString& key) {
  // Stored as numbers by older versions and as booleans by newer ones; anything else
  // counts as absent.
  const basis::Value stored = basis::UserDefaults::standard()->objectForKey(key);
  if (auto b = stored.toBool()) return *b;
  if (auto n = numberAsBool(stored)) return *n;
  auto found = defaults().find(key);
  if (found != defaults().end())
    if (auto b = found.value().toBool()) return *b;
  return false;
}

// --- switches

bool DefaultTextView::reported(const QString& key, bool Switches::*local) const {
  return usesLocalState_ ? local_.*local : persistedTextCheckingPreferenceForKey(key);
}

void DefaultTextView::storeIfUserDriven(const QString& key, bool on) {
  if (!suspendsPersistence_ && persistsUserDriven_) basis::UserDefaults::standard()->set(key, on);
}

// The live switch is the text view's own (called non-virtually); the local copy follows
// it when the change is the view's own.
#define ZENTACT_SWITCH(getter, setter, toggle, key, member)                               \
  bool DefaultTextView::getter() const {                                                  \
    return reported(key, &Switches::member);                                              \
  }                                                                                       \
  void DefaultTextView::setter(bool on) {                                                 \
    storeIfUserDriven(key, on);                                                           \
    TextView::setter(on);                                                                 \
    if (shouldUseLiveTextCheckingStateForCurrentChange()) {                               \
      usesLocalState_ = true;                                                             \
      local_.member = TextView::getter();                                                 \
    }                                                                                     \
  }                                                                                       \
  void DefaultTextView::toggle(const ui::ActionSender& sender) {                          \
    performUserDrivenTextCheckingPreferenceChange([&] { ui::TextView::toggle(sender); }); \
  }

ZENTACT_SWITCH(isContinuousSpellCheckingEnabled, setContinuousSpellCheckingEnabled,
               toggleContinuousSpellChecking, kContinuousSpellCheckingKey, continuousSpelling)
ZENTACT_SWITCH(isGrammarCheckingEnabled, setGrammarCheckingEnabled, toggleGrammarChecking,
               kGrammarCheckingKey, grammar)
ZENTACT_SWITCH(smartInsertDeleteEnabled, setSmartInsertDeleteEnabled, toggleSmartInsertDelete,
               kSmartInsertDeleteKey, smartInsertDelete)
ZENTACT_SWITCH(isAutomaticQuoteSubstitutionEnabled, setAutomaticQuoteSubstitutionEnabled,
               toggleAutomaticQuoteSubstitution, kAutomaticQuoteSubstitutionKey, quotes)
ZENTACT_SWITCH(isAutomaticLinkDetectionEnabled, setAutomaticLinkDetectionEnabled,
               toggleAutomaticLinkDetection, kAutomaticLinkDetectionKey, links)
ZENTACT_SWITCH(isAutomaticDataDetectionEnabled, setAutomaticDataDetectionEnabled,
               toggleAutomaticDataDetection, kAutomaticDataDetectionKey, data)
ZENTACT_SWITCH(isAutomaticDashSubstitutionEnabled, setAutomaticDashSubstitutionEnabled,
               toggleAutomaticDashSubstitution, kAutomaticDashSubstitutionKey, dashes)
ZENTACT_SWITCH(isAutomaticTextReplacementEnabled, setAutomaticTextReplacementEnabled,
               toggleAutomaticTextReplacement, kAutomaticTextReplacementKey, replacement)
ZENTACT_SWITCH(isAutomaticSpellingCorrectionEnabled, setAutomaticSpellingCorrectionEnabled,
               toggleAutomaticSpellingCorrection, kAutomaticSpellingCorrectionKey, correction)
#undef ZENTACT_SWITCH

DefaultTextView::Switches DefaultTextView::liveSwitches() const {
  Switches s;
  s.continuousSpelling = TextView::isContinuousSpellCheckingEnabled();
  s.grammar = TextView::isGrammarCheckingEnabled();
  s.smartInsertDelete = TextView::smartInsertDeleteEnabled();
  s.quotes = TextView::isAutomaticQuoteSubstitutionEnabled();
  s.links = TextView::isAutomaticLinkDetectionEnabled();
  s.data = TextView::isAutomaticDataDetectionEnabled();
  s.dashes = TextView::isAutomaticDashSubstitutionEnabled();
  s.replacement = TextView::isAutomaticTextReplacementEnabled();
  s.correction = TextView::isAutomaticSpellingCorrectionEnabled();
  return s;
}

// Through the overriding setters, in the order of the stored keys.
void DefaultTextView::setLiveSwitches(const Switches& s) {
  setContinuousSpellCheckingEnabled(s.continuousSpelling);
  setGrammarCheckingEnabled(s.grammar);
  setSmartInsertDeleteEnabled(s.smartInsertDelete);
  setAutomaticQuoteSubstitutionEnabled(s.quotes);
  setAutomaticLinkDetectionEnabled(s.links);
  setAutomaticDataDetectionEnabled(s.data);
  setAutomaticDashSubstitutionEnabled(s.dashes);
  setAutomaticTextReplacementEnabled(s.replacement);
  setAutomaticSpellingCorrectionEnabled(s.correction);
}

void DefaultTextView::setEnabledTextCheckingTypes(std::uint64_t types) {
  {
    QScopedValueRollback<bool> suspend(suspendsPersistence_, true);
    TextView::setEnabledTextCheckingTypes(types);
  }
  captureLocalTextCheckingStateFromLiveTextView();
}

void DefaultTextView::setEnabledTextCheckingTypesPreservingPreferences(std::uint64_t types) {
  setEnabledTextCheckingTypes(types);
}

void DefaultTextView::performTextCheckingChangesWithoutPersisting(
    const std::function<void()>& block) {
  if (!block) return;
  QScopedValueRollback<bool> suspend(suspendsPersistence_, true);
  block();
}

void DefaultTextView::performUserDrivenTextCheckingPreferenceChange(
    const std::function<void()>& block) {
  if (!block) return;
  // A field that switched checking off keeps it off: the choice is stored for every
  // other field, and this editor's own switches are put back.
  std::optional<std::pair<Switches, std::uint64_t>> snapshot;
  if (isFieldEditor() && usesLocalState_ && TextView::enabledTextCheckingTypes() == 0)
    snapshot.emplace(liveSwitches(), TextView::enabledTextCheckingTypes());
  {
    QScopedValueRollback<bool> persist(persistsUserDriven_, true);
    block();
  }
  if (snapshot) {
    performTextCheckingChangesWithoutPersisting([&] {
      setLiveSwitches(snapshot->first);
      TextView::setEnabledTextCheckingTypes(snapshot->second);
    });
    captureLocalTextCheckingStateFromLiveTextView();
  }
}

void DefaultTextView::captureLocalTextCheckingStateFromLiveTextView() {
  local_ = liveSwitches();
  usesLocalState_ = true;
}

bool DefaultTextView::shouldUseLiveTextCheckingStateForCurrentChange() const {
  return usesLocalState_ || (isFieldEditor() && !persistsUserDriven_);
}

void DefaultTextView::applyPersistedTextCheckingPreferencesLocally() {
  if (isFieldEditor()) {
    usesLocalState_ = false;
    return;
  }
  usesLocalState_ = true;
  local_.continuousSpelling = persistedTextCheckingPreferenceForKey(kContinuousSpellCheckingKey);
  local_.grammar = persistedTextCheckingPreferenceForKey(kGrammarCheckingKey);
  local_.smartInsertDelete = persistedTextCheckingPreferenceForKey(kSmartInsertDeleteKey);
  local_.quotes = persistedTextCheckingPreferenceForKey(kAutomaticQuoteSubstitutionKey);
  local_.links = persistedTextCheckingPreferenceForKey(kAutomaticLinkDetectionKey);
  local_.data = persistedTextCheckingPreferenceForKey(kAutomaticDataDetectionKey);
  local_.dashes = persistedTextCheckingPreferenceForKey(kAutomaticDashSubstitutionKey);
  local_.replacement = persistedTextCheckingPreferenceForKey(kAutomaticTextReplacementKey);
  local_.correction = persistedTextCheckingPreferenceForKey(kAutomaticSpellingCorrectionKey);
}

void DefaultTextView::resetFieldLocalTextCheckingStateAfterResigning() {
  if (isFieldEditor()) usesLocalState_ = false;
}

bool DefaultTextView::resignFirstResponder() {
  if (!TextView::resignFirstResponder()) return false;
  resetFieldLocalTextCheckingStateAfterResigning();
  return true;
}

QString DefaultTextView::textCheckingStateSummary() const {
  auto i = [](bool b) { return QString::number(b ? 1 : 0); };
  return QStringLiteral(
             "mask=%1 local=%2 fieldEditor=%3 smartInsert=%4 quote=%5 dash=%6 link=%7 data=%8 "
             "replacement=%9 continuousSpell=%10 grammar=%11 correction=%12")
      .arg(QString::number(enabledTextCheckingTypes()), i(usesLocalState_), i(isFieldEditor()),
           i(smartInsertDeleteEnabled()), i(isAutomaticQuoteSubstitutionEnabled()),
           i(isAutomaticDashSubstitutionEnabled()), i(isAutomaticLinkDetectionEnabled()),
           i(isAutomaticDataDetectionEnabled()), i(isAutomaticTextReplacementEnabled()))
      .arg(i(isContinuousSpellCheckingEnabled()), i(isGrammarCheckingEnabled()),
           i(isAutomaticSpellingCorrectionEnabled()));
}

basis::UndoManager* DefaultTextView::undoManager() const {
  if (!usesCustomUndoManager_) return TextView::undoManager();
  if (!undoManager_) undoManager_ = std::make_unique<basis::UndoManager>();
  return undoManager_.get();
}

// --- strikethrough

bool DefaultTextView::selectionHasStrikethrough() const {
  ui::TextStorage* storage = textStorage();
  if (!storage) return hasStrikethrough(typingAttributes());
  const basis::AttributedString& text = storage->attributedString();
  const basis::TextRange selection = selectedRange();
  if (selection.length > 0 && selection.location + selection.length <= text.length()) {
    bool all = true;
    text.enumerateAttributes(selection, [&](const basis::AttributedString::Attributes& attributes,
                                            basis::TextRange, bool& stop) {
      if (!hasStrikethrough(attributes)) {
        all = false;
        stop = true;
      }
    });
    return all;
  }
  if (text.length() > 0) {
    const qsizetype at =
        selection.location > 0 ? std::min(selection.location, text.length()) - 1 : 0;
    const auto attributes = text.attributes(at);
    auto found = attributes.find(attributed::kStrikethroughStyleAttribute);
    if (found != attributes.end()) return numberAsBool(found.value()).value_or(false);
  }
  return hasStrikethrough(typingAttributes());
}

void DefaultTextView::strikethrough(const ui::ActionSender& sender) {
  (void)sender;
  const bool remove = selectionHasStrikethrough();
  ui::TextStorage* storage = textStorage();
  const basis::TextRange selection = selectedRange();
  if (storage && selection.length > 0 &&
      selection.location + selection.length <= storage->length()) {
    // Straight into the storage: a style toggle, not a text change the delegate approves.
    storage->beginEditing();
    if (remove)
      storage->removeAttribute(attributed::kStrikethroughStyleAttribute, selection);
    else
      storage->addAttribute(attributed::kStrikethroughStyleAttribute, basis::Value(std::int64_t{1}),
                            selection);
    storage->endEditing();
    didChangeText();
  }
  auto typing = typingAttributes();
  if (remove)
    typing.remove(attributed::kStrikethroughStyleAttribute);
  else
    typing.insert(attributed::kStrikethroughStyleAttribute, basis::Value(std::int64_t{1}));
  setTypingAttributes(typing);
}

const ui::ActionTable& DefaultTextView::actionTable() const {
  static const ui::ActionTable table(
      &TextView::actionTable(),
      {{QStringLiteral("strikethrough:"), ui::action(&DefaultTextView::strikethrough)}});
  return table;
}

// --- the text field

DefaultTextField::DefaultTextField(const QRectF& frame) : TextField(frame) {}
DefaultTextField::~DefaultTextField() = default;

const basis::Value::Dictionary& DefaultTextField::defaults() {
  static const basis::Value::Dictionary values{{kAutomaticTextCompletionKey, true}};
  return values;
}

void DefaultTextField::migrateAutomaticTextReplacementFromTextCompletionBugIfNeeded() {
  static std::once_flag once;
  std::call_once(once, [] {
    const auto identifier = basis::Bundle::main().bundleIdentifier();
    if (!identifier) return;
    auto domain =
        basis::UserDefaults::persistentDomain(*identifier).value_or(basis::Value::Dictionary());
    if (domain.value(kDidMigrateAutomaticTextReplacementKey).toBool().value_or(false)) return;
    auto defaults = basis::UserDefaults::standard();
    const basis::Value stored = domain.value(kAutomaticTextReplacementKey);
    if (auto storedValue = stored.isBool() ? stored.toBool() : numberAsBool(stored)) {
      const ui::TextView probe;
      const bool replacement = probe.isAutomaticTextReplacementEnabled();
      const bool completion = probe.isAutomaticTextCompletionEnabled();
      if (*storedValue == completion && *storedValue != replacement)
        defaults->set(kAutomaticTextReplacementKey, replacement);
    }
    defaults->set(kDidMigrateAutomaticTextReplacementKey, true);
  });
}

void DefaultTextField::setAutomaticTextCompletionEnabled(bool enabled) {
  migrateAutomaticTextReplacementFromTextCompletionBugIfNeeded();
  basis::UserDefaults::standard()->set(kAutomaticTextCompletionKey, enabled);
  TextField::setAutomaticTextCompletionEnabled(enabled);
}

bool DefaultTextField::isAutomaticTextCompletionEnabled() const {
  if (const auto identifier = basis::Bundle::main().bundleIdentifier()) {
    // The application's own domain only: registered defaults do not count here.
    if (auto domain = basis::UserDefaults::persistentDomain(*identifier)) {
      const basis::Value stored = domain->value(kAutomaticTextCompletionKey);
      if (auto b = stored.toBool()) return *b;
      if (auto n = numberAsBool(stored)) return *n;
    }
  }
  return TextField::isAutomaticTextCompletionEnabled();
}

basis::UndoManager* DefaultTextField::undoManager() const {
  if (!usesCustomUndoManager_) return TextField::undoManager();
  if (!undoManager_) undoManager_ = std::make_unique<basis::UndoManager>();
  return undoManager_.get();
}

} // namespace zentact
