#include "CorvaneAppKit/TextFields/CQInterceptingTextView.h"

namespace zentact {

void CQInterceptingTextView::keyDown(const ui::Event& event) {
  if (const auto delegate = delegate_.lock();
      delegate && delegate->shouldInterceptKeyEventInFieldEditor(this, event))
    return;
  TextView::keyDown(event);
}

void CQInterceptingTextView::mouseDown(const ui::Event& event) {
  TextView::mouseDown(event);
  if (const auto delegate = delegate_.lock();
      delegate && delegate->respondsToMouseDownInFieldEditor())
    delegate->mouseDownInFieldEditor(this, event);
}

void CQInterceptingTextView::mouseUp(const ui::Event& event) {
  TextView::mouseUp(event);
  if (const auto delegate = delegate_.lock();
      delegate && delegate->respondsToMouseUpInFieldEditor())
    delegate->mouseUpInFieldEditor(this, event);
}

} // namespace zentact
