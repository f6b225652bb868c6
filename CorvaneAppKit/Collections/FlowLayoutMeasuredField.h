#pragma once
// What the flow layout reads of the kit's editable text field when it measures one
// inside a row: a lower bound of its width, whether it is in its edit mode, and whether
// it holds text (the field editor's text while the editor works for it). Main thread
// only.

namespace zentact {

class FlowLayoutMeasuredField {
public:
  virtual ~FlowLayoutMeasuredField() = default;
  // Above 0: the wrapped field never measures narrower (capped at the width offered).
  virtual double preferredMinLayoutWidth() const = 0;
  virtual bool isEditing() const = 0;
  virtual bool containsText() const = 0;
};

} // namespace zentact
