#pragma once
// CQMarkdownListContinuationDecision: what Return does in a Markdown editor with the caret
// after a list marker. Either nothing (an ordinary line break), an edit that continues the
// list (a line break, the quote prefix, the indentation and the next marker), or an edit
// that ends the list by deleting the empty marker the caret stands after. The editor
// applies the decision. Pure; any thread.

#include "CorvaneAppKit/markdown-model/CQMarkdownEditorAnalysis.h"

#include "basis/text/TextRange.h"

#include <QString>

#include <optional>

namespace zentact {

struct CQMarkdownListContinuationDecision {
  enum class Kind { insertContinuation, removeEmptyMarker };

  basis::TextRange replacementRange;
  QString replacementText;
  basis::TextRange resultingSelection; // always of length 0
  Kind kind = Kind::insertContinuation;

  bool operator==(const CQMarkdownListContinuationDecision&) const = default;

  // An analysis of the same source saves a parse; a stale one is ignored.
  static std::optional<CQMarkdownListContinuationDecision> decision(
      const QString& source, const basis::TextRange& selection,
      const CQMarkdownEditorAnalysis* analysis = nullptr);
};

} // namespace zentact
