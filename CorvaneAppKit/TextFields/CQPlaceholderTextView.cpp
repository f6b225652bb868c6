#include "CorvaneAppKit/TextFields/CQPlaceholderTextView.h"

#include "CorvaneAppKit/Labels/CQMultilineLabel.h"

#include "basis/notify/NotificationCenter.h"
#include "ui/appearance/Appearance.h"
#include "ui/layout/LayoutConstraint.h"
#include "ui/text/TextStorage.h"

namespace zentact {

CQPlaceholderTextView::CQPlaceholderTextView(const QRectF& frame)
    : TextView(frame),
      placeholderColor_(
          ui::Color::secondaryLabelColor().resolved(ui::Appearance::currentDrawingAppearance())) {
  label_ = std::make_shared<CQMultilineLabel>();
  addSubview(label_);
  label_->setTextColor(placeholderColor_);
  label_->setFont(font());
  label_->setAlignment(ui::TextAlignment::left);
  layoutPlaceholderLabel();
  updatePlaceholderVisibility();
  // The view is its own sender and outlives the token.
  textObserver_ = basis::NotificationCenter::defaultCenter().addObserver(
      QString::fromLatin1(ui::kTextDidChangeNotification), static_cast<const ui::View*>(this),
      [this](const basis::Notification&) { updatePlaceholderVisibility(); });
}

std::optional<QString> CQPlaceholderTextView::placeholder() const {
  const QString text = label_->stringValue();
  if (text.isEmpty()) return std::nullopt;
  return text;
}

void CQPlaceholderTextView::setPlaceholder(const std::optional<QString>& text) {
  label_->setStringValue(text.value_or(QString()));
  updatePlaceholderVisibility();
}

void CQPlaceholderTextView::setPlaceholderColor(const QColor& color) {
  placeholderColor_ = color;
  label_->setTextColor(color);
}

QFont CQPlaceholderTextView::placeholderFont() const {
  return label_->font();
}

void CQPlaceholderTextView::setPlaceholderFont(const std::optional<QFont>& font) {
  label_->setFont(font.value_or(this->font()));
}

void CQPlaceholderTextView::setPlaceholderPadding(double padding) {
  padding_ = padding;
  layoutPlaceholderLabel();
}

void CQPlaceholderTextView::setString(const QString& text) {
  TextView::setString(text);
  updatePlaceholderVisibility();
}

void CQPlaceholderTextView::setFont(const QFont& font) {
  TextView::setFont(font);
  if (label_->font() != this->font()) label_->setFont(this->font());
}

void CQPlaceholderTextView::layoutPlaceholderLabel() {
  ui::LayoutConstraint::deactivate(constraints_);
  label_->setTranslatesAutoresizingMaskIntoConstraints(false);
  const double x = textContainerInset().width() + padding_;
  const double y = textContainerInset().height() + padding_;
  constraints_ = {
      label_->leadingAnchor().constraintEqualTo(leadingAnchor(), x),
      label_->trailingAnchor().constraintLessThanOrEqualTo(trailingAnchor(), -x),
      label_->topAnchor().constraintEqualTo(topAnchor(), y),
      label_->bottomAnchor().constraintLessThanOrEqualTo(bottomAnchor(), -y),
  };
  ui::LayoutConstraint::activate(constraints_);
}

void CQPlaceholderTextView::updatePlaceholderVisibility() {
  label_->setHidden(!textStorage() || textStorage()->length() != 0);
}

} // namespace zentact
