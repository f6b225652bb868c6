#pragma once
// CQMarkdownLiteralPresentation: the process-wide record of which texts are presented
// literally (too deeply nested to style), so that the styler notices when a text switches
// between literal and styled presentation. Texts are held weakly and told apart by
// identity; an entry disappears with its text. Safe to use from any thread.

#include <memory>

namespace zentact {

class CQMarkdownLiteralPresentation {
public:
  CQMarkdownLiteralPresentation() = delete;

  // Records whether the text is presented literally; true when that changed.
  template <typename Text>
  static bool update(const std::shared_ptr<Text>& text, bool isLiteral) {
    return updateEntry(std::weak_ptr<const void>(std::shared_ptr<const void>(text)), isLiteral);
  }

private:
  static bool updateEntry(const std::weak_ptr<const void>& text, bool isLiteral);
};

} // namespace zentact
