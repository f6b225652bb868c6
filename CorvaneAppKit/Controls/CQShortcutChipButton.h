#pragma once
// CQShortcutChipButton: a small rounded chip in the tracking view's chip style that
// shows, left to right, an optional icon, a title and an optional keyboard-shortcut text
// pushed against the trailing edge. It lays its three parts out by hand, sizes itself
// from them, has regular and mini metrics, and keeps background colours that follow the
// light or dark appearance. Made in code only.
//
// Main thread only; onClick runs on it.

#include "CorvaneAppKit/Tracking/CQTrackingView.h"

#include "ui/controls/ControlSize.h"
#include "ui/controls/TextField.h"
#include "ui/controls/ValueControls.h"
#include "ui/image/Image.h"

namespace zentact {

class CQShortcutChipButton : public CQTrackingView {
public:
  explicit CQShortcutChipButton(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("CQShortcutChipButton"); }

  std::function<void()> onClick;
  // Calls onClick when set.
  void performClick();
  QString title() const { return titleLabel_->stringValue(); }
  void setTitle(const QString& title);
  ui::ControlSize controlSize() const { return controlSize_; }
  void setControlSize(ui::ControlSize size);
  const std::shared_ptr<ui::Image>& image() const { return image_; }
  void setImage(std::shared_ptr<ui::Image> image);
  const std::optional<ui::Color>& shortcutTextColor() const { return shortcutTextColor_; }
  // None means the tertiary label colour.
  void setShortcutTextColor(const std::optional<ui::Color>& color);
  const std::optional<QString>& shortcutText() const { return shortcutText_; }
  // None or empty hides the shortcut.
  void setShortcutText(const std::optional<QString>& text);
  // Whether an appearance change puts the standard chip colours back.
  bool appliesStandardChipBackgroundColors = true;

  ui::ImageView& iconView() { return *iconView_; }
  ui::TextField& titleLabel() { return *titleLabel_; }
  ui::TextField& shortcutLabel() { return *shortcutLabel_; }

  void setupView() override;
  void layout() override;
  QSizeF intrinsicContentSize() const override;
  void viewDidChangeEffectiveAppearance() override;

private:
  struct Item {
    ui::View* view;
    QSizeF size;
  };
  std::vector<Item> visibleItems() const;
  bool isMini() const { return controlSize_ == ui::ControlSize::mini; }
  void applyFonts();
  void applyStandardChipBackgroundColors();
  void contentChanged();

  std::shared_ptr<ui::ImageView> iconView_ = std::make_shared<ui::ImageView>();
  std::shared_ptr<ui::TextField> titleLabel_ = ui::TextField::labelWithString(QString());
  std::shared_ptr<ui::TextField> shortcutLabel_ = ui::TextField::labelWithString(QString());
  ui::ControlSize controlSize_ = ui::ControlSize::regular;
  std::shared_ptr<ui::Image> image_;
  std::optional<ui::Color> shortcutTextColor_;
  std::optional<QString> shortcutText_;
  bool chipSetUp_ = false;
};

} // namespace zentact
