#include "VantoCoreUI/Text/SearchFieldEditor.h"

#include "ui/menus/Menu.h"
#include "ui/window/Window.h"

namespace zentact {

namespace {

const QString kPerformTextFinderAction = QStringLiteral("performTextFinderAction:");

// The window's delegate when it is a responder (only those take actions).
ui::Responder* windowDelegateResponder(const ui::View& view) {
  ui::Window* window = view.window();
  return window ? dynamic_cast<ui::Responder*>(window->delegate()) : nullptr;
}

} // namespace

void SearchFieldEditor::applySearchSpellingCheckingPolicy() {
  const bool smartInsert = smartInsertDeleteEnabled();
  const bool quotes = isAutomaticQuoteSubstitutionEnabled();
  const bool links = isAutomaticLinkDetectionEnabled();
  const bool data = isAutomaticDataDetectionEnabled();
  const bool dashes = isAutomaticDashSubstitutionEnabled();
  const bool replacement = isAutomaticTextReplacementEnabled();
  performTextCheckingChangesWithoutPersisting([&] {
    setContinuousSpellCheckingEnabled(false);
    setGrammarCheckingEnabled(false);
    setAutomaticSpellingCorrectionEnabled(false);
    setSmartInsertDeleteEnabled(smartInsert);
    setAutomaticQuoteSubstitutionEnabled(quotes);
    setAutomaticLinkDetectionEnabled(links);
    setAutomaticDataDetectionEnabled(data);
    setAutomaticDashSubstitutionEnabled(dashes);
    setAutomaticTextReplacementEnabled(replacement);
  });
}

bool SearchFieldEditor::isSpellingCheckingMenuAction(const QString& action) {
  static const QStringList actions{
      QStringLiteral("toggleContinuousSpellChecking:"),
      QStringLiteral("toggleGrammarChecking:"),
      QStringLiteral("toggleAutomaticSpellingCorrection:"),
      QStringLiteral("checkSpelling:"),
      QStringLiteral("showGuessPanel:"),
      QStringLiteral("ignoreSpelling:"),
      QStringLiteral("changeSpelling:"),
  };
  return actions.contains(action);
}

void SearchFieldEditor::setFieldEditor(bool fieldEditor) {
  DefaultTextView::setFieldEditor(fieldEditor);
  if (fieldEditor) applySearchSpellingCheckingPolicy();
}

bool SearchFieldEditor::becomeFirstResponder() {
  applySearchSpellingCheckingPolicy();
  return DefaultTextView::becomeFirstResponder();
}

// The spelling actions only re-apply the policy.
void SearchFieldEditor::toggleContinuousSpellChecking(const ui::ActionSender&) {
  applySearchSpellingCheckingPolicy();
}
void SearchFieldEditor::toggleGrammarChecking(const ui::ActionSender&) {
  applySearchSpellingCheckingPolicy();
}
void SearchFieldEditor::toggleAutomaticSpellingCorrection(const ui::ActionSender&) {
  applySearchSpellingCheckingPolicy();
}
void SearchFieldEditor::checkSpelling(const ui::ActionSender&) {
  applySearchSpellingCheckingPolicy();
}
void SearchFieldEditor::showGuessPanel(const ui::ActionSender&) {
  applySearchSpellingCheckingPolicy();
}
void SearchFieldEditor::ignoreSpelling(const ui::ActionSender&) {
  applySearchSpellingCheckingPolicy();
}
void SearchFieldEditor::changeSpelling(const ui::ActionSender&) {
  applySearchSpellingCheckingPolicy();
}

bool SearchFieldEditor::validateMenuItem(const ui::MenuItem& item) const {
  if (isSpellingCheckingMenuAction(item.action())) {
    // The menu hands over its own item, as the text view's validation does.
    auto& shown = const_cast<ui::MenuItem&>(item);
    shown.setState(ui::MenuItem::State::off);
    shown.setEnabled(false);
    return false;
  }
  if (item.action() == kPerformTextFinderAction)
    if (ui::Responder* delegate = windowDelegateResponder(*this);
        delegate && delegate->respondsToAction(kPerformTextFinderAction))
      return delegate->validateMenuItem(item);
  return DefaultTextView::validateMenuItem(item);
}

void SearchFieldEditor::performTextFinderAction(const ui::ActionSender& sender) {
  if (ui::Responder* delegate = windowDelegateResponder(*this);
      delegate && delegate->respondsToAction(kPerformTextFinderAction))
    delegate->tryToPerform(kPerformTextFinderAction, sender);
}

const ui::ActionTable& SearchFieldEditor::actionTable() const {
  static const ui::ActionTable table(
      &DefaultTextView::actionTable(),
      {
          {QStringLiteral("checkSpelling:"), ui::action(&SearchFieldEditor::checkSpelling)},
          {QStringLiteral("showGuessPanel:"), ui::action(&SearchFieldEditor::showGuessPanel)},
          {QStringLiteral("ignoreSpelling:"), ui::action(&SearchFieldEditor::ignoreSpelling)},
          {QStringLiteral("changeSpelling:"), ui::action(&SearchFieldEditor::changeSpelling)},
          {kPerformTextFinderAction, ui::action(&SearchFieldEditor::performTextFinderAction)},
      });
  return table;
}

} // namespace zentact
