#pragma once
// SearchFieldEditor: the field editor of search fields. It keeps continuous spelling,
// grammar checking and spelling correction off whatever the user chose for other
// fields, without storing anything as the user's choice, and leaves the other switches
// (smart insert, quotes, dashes, links, data, replacement) as they are. The spelling
// actions change nothing and show off and disabled in menus. Find actions go to the
// window's delegate when it takes them.
//
// Main thread only.

#include "VantoCoreUI/Text/DefaultTextView.h"

namespace zentact {

class SearchFieldEditor : public DefaultTextView {
public:
  using DefaultTextView::DefaultTextView;
  QString className() const override { return QStringLiteral("SearchFieldEditor"); }

  void applySearchSpellingCheckingPolicy();
  static bool isSpellingCheckingMenuAction(const QString& action);

  void setFieldEditor(bool fieldEditor) override;
  bool becomeFirstResponder() override;
  void toggleContinuousSpellChecking(const ui::ActionSender& sender) override;
  void toggleGrammarChecking(const ui::ActionSender& sender) override;
  void toggleAutomaticSpellingCorrection(const ui::ActionSender& sender) override;
  void checkSpelling(const ui::ActionSender& sender) override;
  void showGuessPanel(const ui::ActionSender& sender) override;
  void ignoreSpelling(const ui::ActionSender& sender) override;
  void changeSpelling(const ui::ActionSender& sender) override;
  bool validateMenuItem(const ui::MenuItem& item) const override;
  // To the window's delegate when it performs it, else the view's own (none here).
  void performTextFinderAction(const ui::ActionSender& sender);
  const ui::ActionTable& actionTable() const override;
};

} // namespace zentact
