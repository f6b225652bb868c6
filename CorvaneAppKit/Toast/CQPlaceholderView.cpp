#include "CorvaneAppKit/Toast/CQPlaceholderView.h"

#include "Fundex/Font/FontStringForm.h"

#include "ui/layout/ConstraintBuilder.h"
#include "ui/view/View.h"

namespace zentact {

CQPlaceholderView::CQPlaceholderView(const QRectF& frame)
    : CQTrackingView(frame),
      textColor_(ui::Color::secondaryLabelColor().resolved(ui::Appearance::light())),
      textFont_(fonts::systemFont(14)) {
  setupView();
}

CQPlaceholderView::CQPlaceholderView(basis::KeyedUnarchiver& coder)
    : CQTrackingView(coder),
      textColor_(ui::Color::secondaryLabelColor().resolved(ui::Appearance::light())),
      textFont_(fonts::systemFont(14)) {
  setupView();
}

CQPlaceholderView::CQPlaceholderView(const std::optional<QImage>& image,
                                     const std::optional<QString>& text, const QSizeF& imageSize)
    : CQPlaceholderView(QRectF()) {
  imageSize_ = imageSize;
  image_ = image;
  text_ = text;
  applyImageSize();
  imageView_->setImage(image.value_or(QImage()));
  imageView_->setHidden(!image);
  label_->setStringValue(text.value_or(QString()));
  label_->setHidden(!hasText(text));
}

void CQPlaceholderView::setupView() {
  CQTrackingView::setupView();
  if (stack_) return;
  setUserInteractionEnabled(false);
  setStyle(Style::custom);
  setNormalBackgroundColor(ui::Color::clearColor());
  setMouseOverBackgroundColor(ui::Color::clearColor());

  stack_ = std::make_shared<ui::StackView>();
  stack_->setOrientation(ui::LayoutOrientation::vertical);
  stack_->setAlignment(ui::LayoutAttribute::centerX);
  stack_->setDistribution(ui::StackView::Distribution::fill);
  stack_->setSpacing(spacing_);
  stack_->setDetachesHiddenViews(true);
  addSubview(stack_);

  imageView_ = std::make_shared<ui::ImageView>();
  imageView_->setHidden(true);
  stack_->addArrangedSubview(imageView_);
  applyImageSize();

  label_ = std::make_shared<CQMultilineLabel>();
  label_->setTextColor(textColor_);
  label_->setFont(textFont_);
  label_->setAlignment(attributed::TextAlignment::center);
  label_->setStringValue(QString());
  label_->setHidden(true);
  label_->setContentCompressionResistancePriority(250, ui::LayoutOrientation::horizontal);
  label_->setContentHuggingPriority(250, ui::LayoutOrientation::horizontal);
  label_->setContentHuggingPriority(1000, ui::LayoutOrientation::vertical);
  label_->setContentCompressionResistancePriority(1000, ui::LayoutOrientation::vertical);
  stack_->addArrangedSubview(label_);
  ui::ConstraintBuilder::center(stack_.get());
}

void CQPlaceholderView::applyImageSize() {
  ui::ConstraintBuilder::size(imageView_.get(), imageSize_);
}

void CQPlaceholderView::setImage(const std::optional<QImage>& image) {
  const bool had = image_.has_value();
  image_ = image;
  imageView_->setImage(image.value_or(QImage()));
  imageView_->setHidden(!image);
  if (had != image.has_value()) invalidateIntrinsicContentSize();
}

void CQPlaceholderView::setText(const std::optional<QString>& text) {
  const bool had = hasText(text_);
  text_ = text;
  label_->setStringValue(text.value_or(QString()));
  label_->setHidden(!hasText(text));
  if (had != hasText(text)) invalidateIntrinsicContentSize();
}

void CQPlaceholderView::setImageSize(const QSizeF& size) {
  if (size == imageSize_) return;
  imageSize_ = size;
  applyImageSize();
  invalidateIntrinsicContentSize();
}

void CQPlaceholderView::setTextColor(const QColor& color) {
  textColor_ = color;
  label_->setTextColor(color);
}

void CQPlaceholderView::setTextFont(const QFont& font) {
  textFont_ = font;
  label_->setFont(font);
  invalidateIntrinsicContentSize();
}

void CQPlaceholderView::setSpacing(double spacing) {
  if (spacing == spacing_) return;
  spacing_ = spacing;
  stack_->setSpacing(spacing);
  invalidateIntrinsicContentSize();
}

QSizeF CQPlaceholderView::intrinsicContentSize() const {
  return stack_ ? stack_->fittingSize() : QSizeF(0, 0);
}

} // namespace zentact
