#pragma once
// A view for an empty state: an optional image above an optional wrapping text, centred,
// in a secondary text colour, taking no mouse interaction. A missing image or an empty
// text takes no room.
//
// Main thread only.

#include "CorvaneAppKit/Labels/CQMultilineLabel.h"
#include "CorvaneAppKit/Tracking/CQTrackingView.h"

#include "ui/containers/StackView.h"
#include "ui/controls/ValueControls.h"

#include <optional>

namespace zentact {

class CQPlaceholderView : public CQTrackingView {
public:
  explicit CQPlaceholderView(const QRectF& frame = QRectF());
  explicit CQPlaceholderView(basis::KeyedUnarchiver& coder);
  CQPlaceholderView(const std::optional<QImage>& image, const std::optional<QString>& text,
                    const QSizeF& imageSize);
  QString className() const override { return QStringLiteral("CQPlaceholderView"); }

  ui::StackView* contentStackView() const { return stack_.get(); }
  ui::ImageView* imageView() const { return imageView_.get(); }
  CQMultilineLabel* label() const { return label_.get(); }

  const std::optional<QImage>& image() const { return image_; }
  void setImage(const std::optional<QImage>& image);
  const std::optional<QString>& text() const { return text_; }
  void setText(const std::optional<QString>& text);
  QSizeF imageSize() const { return imageSize_; }
  void setImageSize(const QSizeF& size);
  QColor textColor() const { return textColor_; }
  void setTextColor(const QColor& color);
  QFont textFont() const { return textFont_; }
  void setTextFont(const QFont& font);
  double spacing() const { return spacing_; }
  void setSpacing(double spacing);

  void setupView() override;
  QSizeF intrinsicContentSize() const override;

private:
  static bool hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }
  void applyImageSize();

  std::shared_ptr<ui::StackView> stack_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<CQMultilineLabel> label_;
  std::optional<QImage> image_;
  std::optional<QString> text_;
  QSizeF imageSize_{64, 64};
  QColor textColor_;
  QFont textFont_;
  double spacing_ = 8;
};

} // namespace zentact
