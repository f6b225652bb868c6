#pragma once
// CQPlaceholderTextView: a multi-line text view that shows a placeholder (a multi-line
// label, in the secondary label colour by default) at its top-leading corner while its
// text is empty. The label sits placeholderPadding points inside the text container
// inset. Main thread only.

#include "ui/text/TextView.h"

#include "basis/notify/ObservationToken.h"

#include <optional>

namespace zentact {

class CQMultilineLabel;

class CQPlaceholderTextView : public ui::TextView {
public:
  explicit CQPlaceholderTextView(const QRectF& frame = QRectF());
  QString className() const override {
    return QStringLiteral("CorvaneAppKit.CQPlaceholderTextView");
  }
  bool isKindOfClassNamed(const QString& name) const override {
    return name == className() || TextView::isKindOfClassNamed(name);
  }

  CQMultilineLabel& placeholderLabel() const { return *label_; }
  // None when the label's text is empty.
  std::optional<QString> placeholder() const;
  void setPlaceholder(const std::optional<QString>& text);
  QColor placeholderColor() const { return placeholderColor_; }
  void setPlaceholderColor(const QColor& color);
  QFont placeholderFont() const;
  // None gives the label the text view's font.
  void setPlaceholderFont(const std::optional<QFont>& font);
  double placeholderPadding() const { return padding_; }
  void setPlaceholderPadding(double padding);
  // The text and the placeholder's visibility with it.
  void setString(const QString& text);
  // Replaces any placeholder font set before.
  void setFont(const QFont& font);

private:
  void layoutPlaceholderLabel();
  void updatePlaceholderVisibility();

  std::shared_ptr<CQMultilineLabel> label_;
  QColor placeholderColor_;
  double padding_ = 8;
  std::vector<std::shared_ptr<ui::LayoutConstraint>> constraints_;
  basis::ObservationToken textObserver_;
};

} // namespace zentact
