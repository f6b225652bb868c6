#pragma once
// An on/off switch drawn with layers: a rounded track, coloured when on, and a white
// knob that slides between the ends. A click toggles it; pressing widens the knob;
// dragging the knob past the middle decides the state on release. Every state change
// animates with a slight overshoot. The action goes out only when the user changed the
// state (mouse, arrow actions, the space bar), and only with both a target and an
// action set; setting `on` in code never sends it.
//
// Main thread only.

#include "ui/controls/Control.h"

#include <QColor>

#include <optional>

namespace zentact {

class Layer;

class CQSwitch : public ui::Control {
public:
  explicit CQSwitch(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("CQSwitch"); }

  bool on() const { return on_; }
  void setOn(bool on);
  // The track's colour when on; none leaves it without a background.
  std::optional<QColor> tintColor() const { return tintColor_; }
  void setTintColor(std::optional<QColor> color);
  QColor offBorderColor() const { return offBorderColor_; }
  void setOffBorderColor(const QColor& color);
  QColor offColor() const { return offColor_; }
  void setOffColor(const QColor& color);
  // The track's size; 0 means the full width (height) of the switch.
  int shapeWidth() const { return shapeWidth_; }
  void setShapeWidth(int width);
  int shapeHeight() const { return shapeHeight_; }
  void setShapeHeight(int height);
  // The gap between the track's edge and the knob.
  double knobBorderLineWidth() const { return knobBorderLineWidth_; }
  void setKnobBorderLineWidth(double width);
  // The switch shows half opaque while disabled.
  void setEnabled(bool enabled) override;

  void setFrame(const QRectF& frame) override;
  void setFrameSize(const QSizeF& size) override;
  void setBounds(const QRectF& bounds) override;

  bool acceptsFirstMouse(const ui::Event*) const override { return true; }
  bool acceptsFirstResponder() const override { return false; }
  bool canBecomeKeyView() const override { return false; }
  // The ring follows the pill: a rounded rectangle over the bounds.
  QRectF focusRingMaskBounds() const override { return bounds(); }
  void drawFocusRingMask() override;
  void mouseDown(const ui::Event& event) override;
  void mouseDragged(const ui::Event& event) override;
  void mouseUp(const ui::Event& event) override;
  void moveLeft(const ui::ActionSender& sender = {});
  void moveRight(const ui::ActionSender& sender = {});
  // The space bar toggles the switch while it is the window's first responder.
  bool performKeyEquivalent(const ui::Event& event) override;
  const ui::ActionTable& actionTable() const override;

  // The layers, for drawing checks: the track and the knob.
  Layer* backgroundLayer() const { return backgroundLayer_.get(); }
  Layer* knobLayer() const { return knobLayer_.get(); }

private:
  void buildLayers();
  QRectF trackFrame(bool anyNonZeroSize) const;
  QRectF knobFrame() const;
  bool displayedOn() const { return dragged_ ? draggingTowardsOn_ : on_; }
  void layoutStatically();
  void updateAnimated();
  void changeByUser(bool on);
  void resetDrag();

  bool on_ = false;
  std::optional<QColor> tintColor_;
  QColor offBorderColor_;
  QColor offColor_;
  int shapeWidth_ = 0;
  int shapeHeight_ = 0;
  double knobBorderLineWidth_ = 1;
  bool active_ = false;
  bool dragged_ = false;
  bool draggingTowardsOn_ = false;
  std::optional<QPointF> dragStartPoint_;
  bool dragBeganOnKnob_ = false;
  std::shared_ptr<Layer> rootLayer_;
  std::shared_ptr<Layer> backgroundLayer_;
  std::shared_ptr<Layer> knobLayer_;
  std::shared_ptr<Layer> knobInsideLayer_;
};

} // namespace zentact
