#pragma once
// The kit's plain base view. Subclasses switch on what they need: flipped coordinates,
// a background colour (into the layer when layer-backed, else drawn), a one-time
// constructView() that runs when the view first sits in a hierarchy, callbacks for
// setup, layout, appearance, bounds and double-clicks, a toolbar mode (a click drags
// the window, a double-click minimises or zooms it as the user's preference says), and
// switches for click-through, window moving, passing hit tests through and suppressing
// implicit layer animations.
//
// Callbacks are held strongly; an owner captured in one must be captured weakly.
// Main thread only.

#include "ui/appearance/Appearance.h"
#include "ui/view/View.h"

#include "basis/notify/ObservationToken.h"

#include <functional>
#include <optional>

namespace zentact {

class CQBaseCustomView : public ui::View {
public:
  explicit CQBaseCustomView(const QRectF& frame = QRectF());
  // Decodes through the view coding of the interface layer.
  explicit CQBaseCustomView(basis::KeyedUnarchiver& coder);
  ~CQBaseCustomView() override;

  QString className() const override { return QStringLiteral("CQBaseCustomView"); }
  bool isKindOfClassNamed(const QString& name) const override {
    return name == QLatin1String("CQBaseCustomView") || ui::View::isKindOfClassNamed(name);
  }

  bool hasFinishedCreatingView() const { return hasFinishedCreatingView_; }
  bool initialLayoutCall() const { return initialLayoutCall_; }

  virtual bool usesFlippedCoordinates() const { return usesFlippedCoordinates_; }
  virtual void setUsesFlippedCoordinates(bool flipped) { usesFlippedCoordinates_ = flipped; }
  virtual bool disableLayerAnimations() const { return disableLayerAnimations_; }
  // On: the layer asks the view for its actions, and gets none for every key. Off: the
  // layer's delegate is cleared.
  virtual void setDisableLayerAnimations(bool disable);

  std::function<void()> viewAddedToWindow;
  // After every layout pass: (hasFinishedCreatingView, initialLayoutCall).
  std::function<void(bool, bool)> viewDidLayout;
  std::function<void(CQBaseCustomView&)> effectiveAppearanceDidChangeCallback;
  // Bounds or frame changed; may be called more than once for one change.
  std::function<void(CQBaseCustomView&)> boundsDidChangeCallback;
  // A double-click in toolbar mode.
  std::function<void(CQBaseCustomView&)> mouseDoubleClickedCallback;

  virtual bool allowClickThrough() const { return allowClickThrough_; }
  virtual void setAllowClickThrough(bool allow) { allowClickThrough_ = allow; }
  virtual bool isMouseDownAllowedToMoveWindow() const { return mouseDownMovesWindow_; }
  virtual void setIsMouseDownAllowedToMoveWindow(bool allowed) { mouseDownMovesWindow_ = allowed; }
  virtual bool toolbarMode() const { return toolbarMode_; }
  // On: the view also answers as a toolbar to assistive technologies.
  virtual void setToolbarMode(bool on);
  virtual bool passThroughView() const { return passThroughView_; }
  virtual void setPassThroughView(bool passThrough) { passThroughView_ = passThrough; }
  virtual bool backgroundIsOpaque() const { return backgroundIsOpaque_; }
  virtual void setBackgroundIsOpaque(bool opaque);
  virtual std::optional<ui::Color> viewBackgroundColor() const { return viewBackgroundColor_; }
  virtual void setViewBackgroundColor(std::optional<ui::Color> color);

  // The role assistive technologies are told ("AXToolbar" in toolbar mode).
  QString accessibilityRole() const { return accessibilityRole_; }
  void setAccessibilityRole(const QString& role) { accessibilityRole_ = role; }

  // Builds the subviews, once, when the view first sits in a hierarchy; empty here.
  virtual void constructView() {}
  // Calls boundsDidChangeCallback; bounds observations of owners may target it.
  virtual void backgroundViewDidChangeBounds();

  // ui::View
  bool isFlipped() const override { return usesFlippedCoordinates(); }
  bool mouseDownCanMoveWindow() const override { return isMouseDownAllowedToMoveWindow(); }
  bool isOpaque() const override { return backgroundIsOpaque() && !wantsLayer(); }
  bool acceptsFirstMouse(const ui::Event* event) const override;
  void viewDidChangeEffectiveAppearance() override;
  void viewDidMoveToWindow() override;
  void viewDidMoveToSuperview() override;
  void layout() override;
  void setFrame(const QRectF& frame) override;
  void mouseDown(const ui::Event& event) override;
  void mouseUp(const ui::Event& event) override;
  bool wantsUpdateLayer() const override;
  void updateLayer() override;
  void draw(const QRectF& dirtyRect) override;
  ui::View* hitTest(const QPointF& pointInSuperview) override;
  ui::LayerAction actionForLayer(zentact::Layer* layer, const QString& key) override;

private:
  void initialSetup();
  void boundsObserved();

  bool hasFinishedCreatingView_ = false;
  bool initialLayoutCall_ = true;
  bool usesFlippedCoordinates_ = false;
  bool disableLayerAnimations_ = false;
  basis::ObservationToken boundsObserver_;
  basis::ObservationToken frameObserver_;
  bool allowClickThrough_ = true;
  bool mouseDownMovesWindow_ = true;
  bool toolbarMode_ = false;
  bool passThroughView_ = false;
  bool backgroundIsOpaque_ = false;
  std::optional<ui::Color> viewBackgroundColor_;
  QString accessibilityRole_;
};

} // namespace zentact
