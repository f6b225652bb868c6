#include "CorvaneAppKit/Labels/CQMultilineLabel.h"

namespace zentact {

CQMultilineLabel::CQMultilineLabel(const QRectF& frame) : ReadOnlyTextField(frame) {
  setUp();
}

CQMultilineLabel::CQMultilineLabel(basis::KeyedUnarchiver& coder) : ReadOnlyTextField(coder) {
  setUp();
}

void CQMultilineLabel::setUp() {
  setEditable(false);
  setSelectable(false);
  setUsesSingleLineMode(false);
  setDrawsBackground(false);
  setBezeled(false);
  setBordered(false);
  cell()->setWraps(true);
  cell()->setScrollable(false);
  setLineBreakMode(ui::LineBreakMode::wordWrapping);
  setContentCompressionResistancePriority(ui::kLayoutPriorityRequired,
                                          ui::LayoutOrientation::vertical);
  setContentHuggingPriority(ui::kLayoutPriorityRequired, ui::LayoutOrientation::vertical);
}

} // namespace zentact
