#include "VantoCoreUI/Text/DefaultTextView.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "basis/defaults/UserDefaults.h"
#include "ui/testing/Scene.h"
#include "ui/text/TextStorage.h"

#include <gtest/gtest.h>

namespace {

using zentact::DefaultTextView;

// Every test starts with nothing stored.
struct CleanDefaults {
  CleanDefaults() { clear(); }
  ~CleanDefaults() { clear(); }
  static void clear() {
    for (auto it = DefaultTextView::defaults().begin(); it != DefaultTextView::defaults().end();
         ++it)
      basis::UserDefaults::standard()->removeObject(it.key());
  }
};

struct Reported {
  bool spelling, grammar, smartInsert, quotes, links, data, dashes, replacement, correction;
  bool operator==(const Reported&) const = default;
};

Reported reported(const DefaultTextView& v) {
  return {v.isContinuousSpellCheckingEnabled(),
          v.isGrammarCheckingEnabled(),
          v.smartInsertDeleteEnabled(),
          v.isAutomaticQuoteSubstitutionEnabled(),
          v.isAutomaticLinkDetectionEnabled(),
          v.isAutomaticDataDetectionEnabled(),
          v.isAutomaticDashSubstitutionEnabled(),
          v.isAutomaticTextReplacementEnabled(),
          v.isAutomaticSpellingCorrectionEnabled()};
}

TEST(DefaultTextView, ReportsTheStoredChoicesOrTheirDefaults) {
  ui::testing::Scene scene;
  CleanDefaults clean;
  DefaultTextView view;
  EXPECT_EQ(reported(view), (Reported{false, false, true, false, true, true, false, true, false}));
  basis::UserDefaults::standard()->set(zentact::kAutomaticDashSubstitutionKey, std::int64_t{1});
  basis::UserDefaults::standard()->set(zentact::kAutomaticLinkDetectionKey, QStringLiteral("no"));
  EXPECT_TRUE(view.isAutomaticDashSubstitutionEnabled()) << "a stored number counts";
  EXPECT_TRUE(view.isAutomaticLinkDetectionEnabled()) << "a value that is no number is ignored";
}

TEST(DefaultTextView, AUserChoiceIsStoredAndReachesEveryViewWithoutLocalState) {
  ui::testing::Scene scene;
  CleanDefaults clean;
  DefaultTextView one, other;
  ASSERT_TRUE(one.tryToPerform(QStringLiteral("toggleGrammarChecking:"), {}));
  EXPECT_TRUE(basis::UserDefaults::standard()->boolForKey(zentact::kGrammarCheckingKey));
  EXPECT_TRUE(other.isGrammarCheckingEnabled());

  // A change in code on an ordinary view changes its live switch only.
  other.setGrammarCheckingEnabled(false);
  EXPECT_TRUE(other.isGrammarCheckingEnabled());
  EXPECT_TRUE(basis::UserDefaults::standard()->boolForKey(zentact::kGrammarCheckingKey));

  // Once it has state of its own, it reports that state.
  other.applyPersistedTextCheckingPreferencesLocally();
  one.toggleGrammarChecking({});
  EXPECT_FALSE(one.isGrammarCheckingEnabled());
  EXPECT_TRUE(other.isGrammarCheckingEnabled());
}

TEST(DefaultTextView, AFieldEditorKeepsItsOwnSwitchesUntilItResigns) {
  ui::testing::Scene scene;
  CleanDefaults clean;
  DefaultTextView editor;
  editor.setFieldEditor(true);

  editor.setAutomaticQuoteSubstitutionEnabled(true);
  EXPECT_TRUE(editor.isAutomaticQuoteSubstitutionEnabled())
      << "a change in code is the editor's own";
  EXPECT_FALSE(basis::UserDefaults::standard()
                   ->objectForKey(zentact::kAutomaticQuoteSubstitutionKey)
                   .isBool());

  // A field that switched checking off: the menu choice is stored for every other
  // field, this editor stays as it was.
  editor.setEnabledTextCheckingTypes(0);
  editor.setContinuousSpellCheckingEnabled(false);
  const Reported before = reported(editor);
  editor.toggleContinuousSpellChecking({});
  EXPECT_TRUE(basis::UserDefaults::standard()->boolForKey(zentact::kContinuousSpellCheckingKey));
  EXPECT_EQ(reported(editor), before);
  EXPECT_FALSE(editor.ui::TextView::isContinuousSpellCheckingEnabled());

  editor.resetFieldLocalTextCheckingStateAfterResigning();
  EXPECT_FALSE(editor.usesLocalTextCheckingState());
  EXPECT_TRUE(editor.isContinuousSpellCheckingEnabled()) << "after resigning: the stored choices";
  EXPECT_EQ(
      editor.textCheckingStateSummary(),
      QStringLiteral("mask=0 local=0 fieldEditor=1 smartInsert=1 quote=0 dash=0 link=1 data=1 "
                     "replacement=1 continuousSpell=1 grammar=0 correction=0"));
}

TEST(DefaultTextView, StrikethroughTogglesTheSelectionAndTheTypingAttributes) {
  ui::testing::Scene scene;
  using zentact::attributed::kStrikethroughStyleAttribute;
  DefaultTextView view;
  view.setString(QStringLiteral("abcdef"));
  view.textStorage()->addAttribute(kStrikethroughStyleAttribute, std::int64_t{1}, {0, 3});
  auto struck = [&](basis::TextRange r) {
    bool all = true;
    view.textStorage()->attributedString().enumerateAttribute(
        kStrikethroughStyleAttribute, r, [&](const basis::Value& v, basis::TextRange, bool&) {
          if (v.toInt64().value_or(0) == 0) all = false;
        });
    return all;
  };
  view.setSelectedRange({0, 6});
  EXPECT_FALSE(view.selectionHasStrikethrough());
  view.strikethrough({});
  EXPECT_TRUE(struck({0, 6})) << "half struck becomes all struck";
  view.strikethrough({});
  EXPECT_FALSE(struck({0, 1}));
  EXPECT_FALSE(struck({5, 1}));

  view.setSelectedRange({2, 0});
  const auto text = view.textStorage()->attributedString();
  view.strikethrough({});
  EXPECT_EQ(view.textStorage()->attributedString(), text)
      << "no selection: only the typing attributes";
  EXPECT_EQ(view.typingAttributes().value(kStrikethroughStyleAttribute).toInt64(), 1);
}

TEST(DefaultTextView, PrivateUndoManagerOnRequest) {
  ui::testing::Scene scene;
  DefaultTextView view;
  view.setUsesCustomUndoManager(true);
  basis::UndoManager* own = view.undoManager();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(view.undoManager(), own);
}

} // namespace
