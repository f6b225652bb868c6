#pragma once
// Small building blocks of the application's windows, lists and info panel: a view with
// a settable flipped coordinate system and first-click behaviour, a clip view that makes
// a scroll view's document flipped, a coloured background view that ends text editing
// when clicked, a borderless window that can still become key, an image whose drawing
// is a block drawn at the destination size, a checkbox cell drawn in a colour, and a
// table text cell that turns to the selected text colour in a selected, focused row.
//
// Main thread only.

#include "ui/appearance/Appearance.h"
#include "ui/controls/Cell.h"
#include "ui/controls/TextField.h"
#include "ui/image/Image.h"
#include "ui/scroll/ClipView.h"
#include "ui/window/Window.h"

#include <QColor>

#include <functional>
#include <optional>

namespace ui {
class TableRowView;
}

namespace zentact {

class DXFlippedView : public ui::View {
public:
  using View::View;
  QString className() const override { return QStringLiteral("DXFlippedView"); }
  bool isFlipped() const override { return flipped_; }
  void setIsFlipped(bool flipped) { flipped_ = flipped; }
  bool firstMouse() const { return firstMouse_; }
  void setFirstMouse(bool firstMouse) { firstMouse_ = firstMouse; }
  bool acceptsFirstMouse(const ui::Event*) const override { return firstMouse_; }
  // A view whose context menu this one shows (held weakly).
  ui::View* targetView() const { return targetView_.lock().get(); }
  void setTargetView(ui::View* view) {
    targetView_ = view ? view->weak_from_this() : std::weak_ptr<ui::View>();
  }
  // The target view's menu for the event while there is one, else the view's own.
  ui::Menu* menuForEvent(const ui::Event& event) override {
    if (ui::View* target = targetView()) return target->menuForEvent(event);
    return View::menuForEvent(event);
  }

private:
  std::weak_ptr<ui::View> targetView_;
  bool flipped_ = false;
  bool firstMouse_ = false;
};

class DXFlippedClipView : public ui::ClipView {
public:
  explicit DXFlippedClipView(const QRectF& frame = QRectF()) : ClipView(frame) {}
  QString className() const override { return QStringLiteral("DXFlippedClipView"); }
  bool isFlipped() const override { return flipped_; }
  void setIsFlipped(bool flipped) { flipped_ = flipped; }
  // Installs a flipped clip view in the view's scroll view, keeping its document view,
  // insets, background and copies-on-scroll setting, and answers it; a view outside any scroll view gets a new clip view
  // that is installed nowhere.
  static std::shared_ptr<DXFlippedClipView> replaceClipViewForView(ui::View& view);

private:
  bool flipped_ = true;
};

class BlankView : public DXFlippedView {
public:
  using DXFlippedView::DXFlippedView;
  QString className() const override { return QStringLiteral("BlankView"); }
  // None fills with the control background colour.
  const std::optional<ui::Color>& color() const { return color_; }
  void setColor(std::optional<ui::Color> color);
  // Set when a click ended text editing in the window.
  bool clickedInView() const { return clickedInView_; }
  void setClickedInView(bool clicked) { clickedInView_ = clicked; }
  // Set: the view is never opaque and draws nothing.
  bool forceNonOpaque() const { return forceNonOpaque_; }
  void setForceNonOpaque(bool force) { forceNonOpaque_ = force; }

  bool isOpaque() const override;
  void draw(const QRectF& dirtyRect) override;
  // Ends text editing in the window (the window becomes first responder).
  void mouseDown(const ui::Event& event) override;

private:
  std::optional<ui::Color> color_;
  bool clickedInView_ = false;
  bool forceNonOpaque_ = false;
};

// A window that becomes key and main even without a title bar.
class BlankWindow : public ui::Window {
public:
  using ui::Window::Window;
  bool canBecomeKeyWindow() const override { return true; }
  bool canBecomeMainWindow() const override { return true; }
};

// A representation drawn by a block, which gets the representation.
class BlockImageRep {
public:
  using DrawBlock = std::function<void(BlockImageRep&)>;
  explicit BlockImageRep(DrawBlock block = {}) : block_(std::move(block)) {}
  static BlockImageRep imageRepWithDrawBlock(DrawBlock block) {
    return BlockImageRep(std::move(block));
  }
  QSizeF size() const { return size_; }
  void setSize(const QSizeF& size) { size_ = size; }
  // Runs the block; false without one.
  bool draw();

private:
  DrawBlock block_;
  QSizeF size_;
};

// An image of one block representation, always drawn at the destination's size.
class BlockImage {
public:
  BlockImage(const QSizeF& size, BlockImageRep rep);
  BlockImageRep& representation() { return *rep_; }
  const std::shared_ptr<ui::Image>& image() const { return image_; }
  // Draws at the rectangle's size, then puts the image's size back.
  void draw(QPainter& painter, const QRectF& rect, int compositionMode = 0,
            double fraction = 1) const;

private:
  std::shared_ptr<BlockImageRep> rep_;
  std::shared_ptr<ui::Image> image_;
};

// A checkbox drawn as a coloured (square or round) patch under a checkmark image.
class ColoredCheckboxCell : public ui::ButtonCell {
public:
  std::unique_ptr<ui::Cell> clone() const override {
    return std::make_unique<ColoredCheckboxCell>(*this);
  }
  static QColor unsubscribedColor() { return QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1); }
  static QColor groupColor() { return QColor(Qt::lightGray); }
  // Calibrated white 0.8 when none is set.
  QColor color() const { return color_.value_or(unsubscribedColor()); }
  void setColor(const std::optional<QColor>& color) { color_ = color; }
  bool isRoundedCheckbox() const { return rounded_; }
  void setRoundedCheckbox(bool rounded) { rounded_ = rounded; }
  bool useFilledCheckbox() const { return filled_; }
  void setUseFilledCheckbox(bool filled) { filled_ = filled; }

  // The size of every checkbox drawn ("sl_check_off").
  static QSizeF checkboxSize();
  // Centred in the frame.
  static QRectF checkboxRectFromCellFrame(const QRectF& frame);
  // The patch's colour: the colour, or the secondary selected colour when disabled,
  // darkened by a third while pressed.
  QColor fillColor() const;
  // The corner radius of the patch over a rectangle of that height.
  double cornerRadius(double height) const { return height * (rounded_ ? 0.5 : 0.3); }
  // The image name for the current state.
  QString imageName() const;
  void drawWithFrame(const QRectF& frame, ui::View* controlView = nullptr) override;

private:
  std::optional<QColor> color_;
  bool rounded_ = false;
  bool filled_ = false;
};

// Table text in the selected-text colour while its row is selected and focused.
class ColoredTextFieldCell : public ui::TextFieldCell {
public:
  std::unique_ptr<ui::Cell> clone() const override {
    return std::make_unique<ColoredTextFieldCell>(*this);
  }
  // The control view's superview's superview when that is a row view.
  ui::TableRowView* rowView() const;
  bool isSelected() const;
  bool hasFocus() const;
  QColor textColorForState() const;
  void drawInteriorWithFrame(const QRectF& frame, ui::View* controlView = nullptr) override;
};

} // namespace zentact
