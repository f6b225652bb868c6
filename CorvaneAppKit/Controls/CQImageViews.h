#pragma once
// The kit's small image views and the picture of a two-key shortcut.
//
// CQIntrinsicSizedImageView is as large as its image (or a fixed size its owner picks)
// and takes no room while hidden, transparent or empty; it draws smoothly except during
// a live zoom. CQLayerBackedImageView shows its image as its layer's contents, fitted
// with the aspect kept and clipped. CQPassThroughImageView is invisible to the mouse
// by default, so clicks and drags reach the views below it.
//
// Main thread only.

#include "ui/controls/ValueControls.h"
#include "ui/image/Image.h"

#include <optional>

namespace zentact {

class CQIntrinsicSizedImageView : public ui::ImageView {
public:
  using ImageView::ImageView;
  explicit CQIntrinsicSizedImageView(basis::KeyedUnarchiver& coder) : ImageView(coder) {}
  QString className() const override { return QStringLiteral("CQIntrinsicSizedImageView"); }

  // Setting no image also drops the fixed size.
  void setImage(const QImage& image);
  // The image as last set, and its size then (points).
  const QImage& internalImage() const { return internalImage_; }
  QSizeF actualImageSize() const { return actualImageSize_; }
  bool isLiveZooming() const { return liveZooming_; }
  void setLiveZooming(bool zooming);
  std::optional<QSizeF> fixedSize() const { return fixedSize_; }
  void setFixedSize(std::optional<QSizeF> size);
  bool refusesFirstResponder() const { return refusesFirstResponder_; }
  void setRefusesFirstResponder(bool refuses) { refusesFirstResponder_ = refuses; }

  QSizeF intrinsicContentSize() const override;
  bool canBecomeKeyView() const override;
  void draw(const QRectF& dirtyRect) override;

private:
  QImage internalImage_;
  QSizeF actualImageSize_;
  bool liveZooming_ = false;
  std::optional<QSizeF> fixedSize_;
  bool refusesFirstResponder_ = false;
};

// Made in code only.
class CQLayerBackedImageView : public ui::View {
public:
  explicit CQLayerBackedImageView(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("CQLayerBackedImageView"); }

  const QImage& image() const { return image_; }
  void setImage(const QImage& image);

  QSizeF intrinsicContentSize() const override;
  bool wantsUpdateLayer() const override { return true; }
  std::shared_ptr<Layer> makeBackingLayer() override;
  void updateLayer() override;

private:
  QImage image_;
};

class CQPassThroughImageView : public ui::ImageView {
public:
  using ImageView::ImageView;
  explicit CQPassThroughImageView(basis::KeyedUnarchiver& coder) : ImageView(coder) {}
  QString className() const override { return QStringLiteral("CQPassThroughImageView"); }

  bool passThroughView() const { return passThroughView_; }
  void setPassThroughView(bool pass) { passThroughView_ = pass; }

  ui::View* hitTest(const QPointF& pointInSuperview) override;
  void mouseDown(const ui::Event& event) override;
  void mouseUp(const ui::Event& event) override;
  void mouseDragged(const ui::Event& event) override;
  bool mouseDownCanMoveWindow() const override { return passThroughView_; }

private:
  bool passThroughView_ = true;
};

// Two key caps side by side (35 × 15 points), drawn for the appearance the image is
// drawn in.
struct CQShortcutKeyComboImage {
  static std::shared_ptr<ui::Image> image(const QString& keyboardKey, const QString& keyboardKey2);
};

} // namespace zentact
