#pragma once
// CQInterceptingTextViewDelegate lets an owner swallow the key events a field editor
// would get, and hear of its clicks. CQInterceptingTextView is a text view meant to serve
// as a field editor that asks such a delegate (held weakly) before the text system sees a
// key, and tells it of a press and a release after the text system handled them.
// Main thread only.

#include "ui/text/TextView.h"

#include <memory>

namespace zentact {

class CQInterceptingTextViewDelegate {
public:
  virtual ~CQInterceptingTextViewDelegate() = default;
  // True consumes the key.
  virtual bool shouldInterceptKeyEventInFieldEditor(ui::TextView* editor,
                                                    const ui::Event& event) = 0;
  // The two optional messages: a delegate that implements one answers true from its
  // respondsTo… query; the others are never sent it.
  virtual bool respondsToMouseDownInFieldEditor() const { return false; }
  virtual void mouseDownInFieldEditor(ui::TextView* editor, const ui::Event& event) {
    (void)editor, (void)event;
  }
  virtual bool respondsToMouseUpInFieldEditor() const { return false; }
  virtual void mouseUpInFieldEditor(ui::TextView* editor, const ui::Event& event) {
    (void)editor, (void)event;
  }
};

class CQInterceptingTextView : public ui::TextView {
public:
  using TextView::TextView;
  QString className() const override {
    return QStringLiteral("CorvaneAppKit.CQInterceptingTextView");
  }
  bool isKindOfClassNamed(const QString& name) const override {
    return name == className() || TextView::isKindOfClassNamed(name);
  }

  std::shared_ptr<CQInterceptingTextViewDelegate> interceptingDelegate() const {
    return delegate_.lock();
  }
  void setInterceptingDelegate(const std::shared_ptr<CQInterceptingTextViewDelegate>& delegate) {
    delegate_ = delegate;
  }

  void keyDown(const ui::Event& event) override;
  void mouseDown(const ui::Event& event) override;
  void mouseUp(const ui::Event& event) override;

private:
  std::weak_ptr<CQInterceptingTextViewDelegate> delegate_;
};

} // namespace zentact
