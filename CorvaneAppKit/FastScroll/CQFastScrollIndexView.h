#pragma once
// The fast-scroll index bar beside a long list: a narrow, flipped strip of section
// markers (letters, symbols, images or heat bars). Pressing and dragging along it
// selects, at every height, the enabled item nearest to the pointer; each change of
// the selected item gives a haptic tick and a report to the delegate and then to
// onSelectionChanged. A highlight (the moving reveal) follows the pointer while the
// button is down and fades after the release; a tooltip names the selected item. While
// the pointer only hovers, the nearest enabled item takes a hover colour and, after a
// delay, its tooltip shows. Independently, the owner tells the bar which section the
// list shows (the current item), drawn in the current colour with a short transition.
//
// Concerns by file: the pointer, selection and window handling here
// (CQFastScrollIndexView.cpp); the slot layout (+Layout); drawing with its two cached
// bitmaps (+Drawing); the frame-counted animations (+Animations); the selection
// tooltip (+Tooltip). Sectioning of sort keys is CQFastScrollSectioning.h.
//
// Animations and delay timers step on the main queue's timers, counting frames of
// exactly 1/60 s; each carries a generation number, so a frame or firing that a newer
// start or a cancellation overtook does nothing.
//
// Main thread only.

#include "CorvaneAppKit/FastScroll/CQFastScrollIndexViewModel.h"
#include "CorvaneAppKit/Tooltips/KeyWindowObservation.h"

#include "basis/notify/ObservationToken.h"
#include "ui/events/Event.h"
#include "ui/view/View.h"

#include <QImage>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace ui {
class ScrollView;
}

namespace zentact {

class CQFastScrollIndexView;
class KitTimer;

class CQFastScrollIndexViewDelegate {
public:
  virtual ~CQFastScrollIndexViewDelegate() = default;
  virtual void fastScrollIndexViewDidSelect(CQFastScrollIndexView& view,
                                            const CQFastScrollIndexItem& item, int index,
                                            bool isTracking) {
    (void)view, (void)item, (void)index, (void)isTracking;
  }
};

// Haptic feedback: the desktop has no haptic device, so the default performer only
// counts the ticks it is asked for.
class CQHapticFeedbackPerformer {
public:
  virtual ~CQHapticFeedbackPerformer() = default;
  // The alignment pattern at the default performance time.
  virtual void performAlignment() { ++ticks_; }
  int ticks() const { return ticks_; }

private:
  int ticks_ = 0;
};

class CQFastScrollIndexView : public ui::View {
public:
  struct RenderableContent {
    enum class Kind { text, symbol, image, heatBar };
    Kind kind = Kind::text;
    QString text; // the text or the symbol name
    QImage image;
    int count = 0;
  };
  struct SlotLayout {
    int index = 0;
    CQFastScrollIndexItemRef item;
    QRectF slotRect;
    QRectF contentRect;
    RenderableContent renderableContent;
  };
  using SizeMetrics = CQFastScrollIndexViewModel::SizeMetrics;
  struct EffectiveLayoutMetrics {
    CQFastScrollIndexControlSize controlSize;
    SizeMetrics metrics;
    QRectF adjustedRect;
  };
  struct CenterYRange {
    double lower;
    double upper;
  };

  static constexpr double kMinimumMiniVisualScale = 0.72;
  static constexpr int kMaximumCachedSymbolImageEntries = 256;

  explicit CQFastScrollIndexView(const QRectF& frame = QRectF());
  ~CQFastScrollIndexView() override;
  QString className() const override {
    return QStringLiteral("CorvaneAppKit.CQFastScrollIndexView");
  }

  // --- configuration
  std::weak_ptr<CQFastScrollIndexViewDelegate> delegate;
  std::function<void(CQFastScrollIndexView&, const CQFastScrollIndexItem&, int, bool)>
      onSelectionChanged;
  ui::ScrollView* synchronizedScrollView() const;
  void setSynchronizedScrollView(const std::shared_ptr<ui::ScrollView>& scrollView);

  const std::shared_ptr<CQFastScrollIndexViewModel>& viewModel() const { return viewModel_; }
  void setViewModel(std::shared_ptr<CQFastScrollIndexViewModel> model);
  std::optional<int> selectedIndex() const { return selectedIndex_; }
  std::optional<int> currentIndex() const { return currentIndex_; }
  double preferredWidth() const { return preferredWidth_; }
  void setPreferredWidth(double width);
  bool adjustsPreferredWidthForControlSize() const { return adjustsPreferredWidth_; }
  void setAdjustsPreferredWidthForControlSize(bool adjusts);
  bool keepsSelectionAfterInteraction() const { return keepsSelection_; }
  void setKeepsSelectionAfterInteraction(bool keeps);
  bool showsItemRangeBackground() const { return showsItemRangeBackground_; }
  void setShowsItemRangeBackground(bool shows);
  bool showsDragSelectionTooltipDuringTracking() const { return showsDragTooltip_; }
  void setShowsDragSelectionTooltipDuringTracking(bool shows);
  bool showsSelectionTooltipOnHover() const { return showsHoverTooltip_; }
  void setShowsSelectionTooltipOnHover(bool shows);
  double selectionTooltipHoverDelay() const { return hoverDelay_; }
  // Below 0 and NaN store 0.
  void setSelectionTooltipHoverDelay(double seconds);
  bool automaticallyAdjustsControlSizeForAvailableHeight() const { return autoControlSize_; }
  void setAutomaticallyAdjustsControlSizeForAvailableHeight(bool adjusts);
  bool isTrackingSelection() const { return isTrackingSelection_; }
  CQHapticFeedbackPerformer& hapticPerformer() const { return *haptics_; }
  void setHapticPerformer(std::shared_ptr<CQHapticFeedbackPerformer> performer);

  // --- operations
  void reloadData();
  // Selects the first enabled item with the identifier; false when there is none.
  bool selectSectionIdentifier(const QString& identifier, bool isTracking, bool notify);
  void clearSelection();
  void setCurrentSectionIdentifier(const std::optional<QString>& identifier);
  void setCurrentSectionIndex(std::optional<long long> index);
  void clearCurrentSection();
  void applyControlSize(CQFastScrollIndexControlSize size);
  void applyHeatBarsStyle();
  void updateItemRangeBackgroundAfterTrackingEnds(const QPointF& windowPoint);
  bool hasIndexItems() const { return !viewModel_->items.empty(); }
  bool isPointerInsideBounds(const QPointF& windowPoint) const;
  bool hasFiniteDrawableBounds() const;
  void clearTrackingSelectionStateForWindowTransition();
  void resetTransientAnimationValues();
  void clearTransientAnimationStateForWindowTransition();
  void clearCachesForInvalidBounds();

  // --- selection internals, also used by the drawing and the tooltip
  void updateSelection(const QPointF& windowPoint, bool isTracking);
  CQFastScrollIndexItemRef selectedItemForIndex(int index) const;
  void notifySelectionChanged(const CQFastScrollIndexItem& item, int index, bool isTracking);
  std::optional<int> nearestEnabledSlotIndex(double y) const;

  // --- visual state (drawing)
  bool isItemVisuallyActiveAt(int index) const;
  ui::Color foregroundColorFor(int index) const;
  QColor resolvedForegroundColorFor(int index) const;
  double styleActiveScaleBoost() const;
  double styleCurrentScaleBoost() const;
  double scaleMultiplierFor(int index) const;
  std::optional<int> hoverIndex() const { return hoverIndex_; }
  std::optional<double> interactionRevealCenterY() const { return interactionRevealCenterY_; }

  // --- layout
  const std::vector<SlotLayout>& slotLayouts() const { return slotLayouts_; }
  const std::vector<int>& enabledSlotIndexes() const { return enabledSlotIndexes_; }
  const std::vector<double>& enabledSlotCenterYs() const { return enabledSlotCenterYs_; }
  std::optional<CenterYRange> enabledCenterYRange() const { return enabledCenterYRange_; }
  std::optional<QRectF> cachedVisualLaneRect() const { return cachedVisualLaneRect_; }
  long long glyphMaskSlotGeometryFingerprint() const { return glyphMaskFingerprint_; }
  double layoutVisualScale() const { return layoutVisualScale_; }
  CQFastScrollIndexControlSize layoutControlSize() const { return layoutControlSize_; }
  const SizeMetrics& layoutSizeMetrics() const { return layoutSizeMetrics_; }
  void rebuildSlotLayouts();
  void rebuildInteractionLookupCaches();
  void rebuildVisualLaneRectCache();
  void rebuildGlyphMaskSlotGeometryFingerprint();
  QRectF adjustedRectFor(const ui::EdgeInsets& insets) const;
  static QRectF insetRect(const QRectF& rect, const ui::EdgeInsets& insets);
  double slotWeightFor(const CQFastScrollIndexItem& item, double spacingWeightUnit) const;
  double normalizedAdditionalBottomSpacingFor(const CQFastScrollIndexItem& item) const;
  static double finiteValue(double value, double fallback);
  std::optional<EffectiveLayoutMetrics> effectiveLayoutMetrics() const;
  SizeMetrics currentSizeMetrics() const;
  static SizeMetrics sanitizedSizeMetrics(SizeMetrics metrics);
  double requiredContentHeight(const SizeMetrics& metrics) const;
  RenderableContent renderableContent(const CQFastScrollIndexItem& item) const;

  // --- drawing
  void drawItemRangeBackground(QPainter& painter);
  void drawCachedContentLayer(QPainter& painter);
  void drawSlotContents(QPainter& painter, bool mask);
  std::optional<QImage> contentLayerImage();
  long long contentLayerSignatureValue(double scale) const;
  std::optional<QImage> glyphMaskImage();
  QString glyphMaskSignature(double scale) const;
  void drawMovingReveal(QPainter& painter, double centerY, double opacity);
  void invalidateContentLayerCache();
  void invalidateGlyphMaskCache();
  bool hasCachedContentLayer() const { return cachedContentLayerImage_.has_value(); }
  bool hasCachedGlyphMask() const { return cachedGlyphMaskImage_.has_value(); }
  void drawTextContent(QPainter& painter, const QString& text, const QRectF& rect,
                       const QColor& color, double scaleMultiplier, bool isActive);
  void drawSymbolContent(QPainter& painter, const QString& name, const QRectF& rect,
                         const QColor& color, double scaleMultiplier, bool isActive);
  void drawImageContent(QPainter& painter, const QImage& image, const QRectF& rect,
                        const std::optional<QColor>& color, double scaleMultiplier);
  void drawHeatBarContent(QPainter& painter, const QRectF& rect, int count, const QColor& color,
                          double scaleMultiplier);
  static double resolvedGlyphSide(const QRectF& rect, double scaleMultiplier);
  std::optional<QImage> cachedSymbolImage(const QString& name, double pointSize, bool isActive);
  int cachedSymbolImageCount() const { return int(cachedSymbolImages_.size()); }
  static int symbolScaleFor(CQFastScrollIndexControlSize size) { return int(size) + 1; }
  static QString symbolScaleCacheKey(int scale);
  double heatBarCountProgressForCount(int count) const;
  double heatBarRestingOpacityForCount(int count) const;
  bool isHeatBarRestingItemAt(int index) const;
  static ui::Color defaultItemRangeBackgroundColor();
  double itemRangeBackgroundOpacity() const { return itemRangeBackgroundOpacity_; }

  // --- animations
  void beginRevealFadeOut();
  void beginItemRangeBackgroundFadeIn();
  void beginItemRangeBackgroundFadeOut();
  void beginCurrentIndexTransition(std::optional<int> from);
  void beginSelectedIndexTransition(std::optional<int> from);
  void invalidateAnimationTimers();
  double revealFadeOpacity() const { return revealFadeOpacity_; }
  double currentIndexTransitionProgress() const { return currentIndexTransitionProgress_; }
  double selectedIndexTransitionProgress() const { return selectedIndexTransitionProgress_; }
  std::optional<int> previousCurrentIndex() const { return previousCurrentIndex_; }
  std::optional<int> previousSelectedIndex() const { return previousSelectedIndex_; }

  // --- tooltip
  static double defaultSelectionTooltipHoverDelay();
  void updateDragSelectionTooltip(const ui::Event& event);
  void scheduleHoverSelectionTooltipIfNeeded(const ui::Event& event);
  void updateHoverSelectionTooltipIfVisible(const ui::Event& event);
  void cancelHoverSelectionTooltipTimer();
  void clearHoverSelectionTooltipState(bool animated);
  void showPendingHoverSelectionTooltipAtWindowPoint(const QPointF& windowPoint);
  void showPendingHoverSelectionTooltipFromPendingState(long long generation, int targetIndex);
  void installHoverSelectionTooltipWindowObserver();
  void removeHoverSelectionTooltipWindowObserver();
  void presentSelectionTooltip(const CQFastScrollIndexItem& item, const QPointF& windowPoint);
  void hideDragSelectionTooltip(bool animated);
  void clearSelectionTooltipDisplayCache();
  bool isShowingDragSelectionTooltip() const { return isShowingDragTooltip_; }
  bool isShowingHoverSelectionTooltip() const { return isShowingHoverTooltip_; }
  bool hasPendingHoverSelectionTooltip() const;
  const std::optional<QString>& dragSelectionTooltipMessage() const { return dragTooltipMessage_; }
  std::optional<QSizeF> dragSelectionTooltipEstimatedSize() const { return estimatedSizeCache_; }

  // ui::View
  bool isFlipped() const override { return true; }
  QSizeF intrinsicContentSize() const override;
  bool acceptsFirstMouse(const ui::Event*) const override { return true; }
  void resetCursorRects() override;
  void scrollWheel(const ui::Event& event) override;
  ui::View* hitTest(const QPointF& pointInSuperview) override;
  void updateTrackingAreas() override;
  void mouseDown(const ui::Event& event) override;
  void mouseDragged(const ui::Event& event) override;
  void mouseUp(const ui::Event& event) override;
  void mouseMoved(const ui::Event& event) override;
  void mouseEntered(const ui::Event& event);
  void mouseExited(const ui::Event& event);
  void viewWillMoveToWindow(ui::Window* newWindow) override;
  void viewDidMoveToWindow() override;
  void layout() override;
  void draw(const QRectF& dirtyRect) override;

private:
  void configureView();
  // The slot contents (or, with mask, the enabled glyphs in white) in a bitmap of the
  // bounds at the scale; none when it cannot be made.
  std::optional<QImage> renderSlotBitmap(double scale, bool mask);
  // Empties the layout's results and lookups.
  void clearSlotLayoutResults();
  void setPreferredWidthForControlSize(CQFastScrollIndexControlSize size);
  void setSelectedIndex(std::optional<int> index, bool animated);
  void setCurrentIndexTarget(std::optional<int> target);
  // Starts a frame-counted run of an animation; the step gets t in 0…1.
  struct AnimationRun;
  void startRun(AnimationRun& run, double duration, std::function<void(double)> step,
                std::function<void()> end);
  void stopRun(AnimationRun& run);
  std::optional<QColor> blend(const QColor& from, const QColor& to, double fraction) const;

  std::shared_ptr<CQFastScrollIndexViewModel> viewModel_;
  std::weak_ptr<ui::ScrollView> synchronizedScrollView_;
  std::optional<int> selectedIndex_;
  std::optional<int> currentIndex_;
  double preferredWidth_ = 22;
  bool adjustsPreferredWidth_ = true;
  bool keepsSelection_ = false;
  bool showsItemRangeBackground_ = true;
  bool showsDragTooltip_ = true;
  bool showsHoverTooltip_ = true;
  double hoverDelay_ = 0;
  bool autoControlSize_ = false;
  bool isTrackingSelection_ = false;
  std::shared_ptr<CQHapticFeedbackPerformer> haptics_;

  std::vector<SlotLayout> slotLayouts_;
  std::vector<int> enabledSlotIndexes_;
  std::vector<double> enabledSlotCenterYs_;
  std::optional<CenterYRange> enabledCenterYRange_;
  std::optional<QRectF> cachedVisualLaneRect_;
  long long glyphMaskFingerprint_ = 0;
  double layoutVisualScale_ = 1;
  CQFastScrollIndexControlSize layoutControlSize_ = CQFastScrollIndexControlSize::small;
  SizeMetrics layoutSizeMetrics_;

  std::map<QString, QImage> cachedSymbolImages_;
  std::optional<QImage> cachedGlyphMaskImage_;
  std::optional<QString> cachedGlyphMaskSignature_;
  std::optional<QImage> cachedContentLayerImage_;
  std::optional<long long> cachedContentLayerSignatureValue_;

  std::shared_ptr<ui::TrackingArea> indexTrackingArea_;
  std::optional<double> interactionRevealCenterY_;
  std::optional<int> hoverIndex_;
  bool hasReceivedDragEvent_ = false;

  struct AnimationRun {
    std::unique_ptr<KitTimer> timer;
    long long generation = 0;
  };
  double revealFadeOpacity_ = 1;
  AnimationRun revealFade_;
  double itemRangeBackgroundOpacity_ = 0;
  AnimationRun itemRangeBackgroundFade_;
  std::optional<int> previousCurrentIndex_;
  double currentIndexTransitionProgress_ = 1;
  AnimationRun currentIndexTransition_;
  std::optional<int> previousSelectedIndex_;
  double selectedIndexTransitionProgress_ = 1;
  AnimationRun selectedIndexTransition_;

  bool isShowingDragTooltip_ = false;
  std::optional<QString> dragTooltipMessage_;
  std::optional<QString> lastDragTooltipContentSignature_;
  std::optional<QSizeF> estimatedSizeCache_;
  std::optional<double> estimatedFontPointSize_;
  std::weak_ptr<ui::View> dragTooltipHostView_;
  std::unique_ptr<KitTimer> hoverTooltipTimer_;
  long long hoverTooltipGeneration_ = 0;
  std::optional<int> pendingHoverIndex_;
  std::optional<QPointF> pendingHoverWindowPoint_;
  bool isShowingHoverTooltip_ = false;
  KeyWindowObservation windowObservation_;
  bool isHoverTooltipHostWindowActive_ = true;
};

// The view builder's factory of an index bar.
std::shared_ptr<CQFastScrollIndexView> uFastScrollIndexView(
    ui::View& parent, const std::function<void(CQFastScrollIndexView&)>& configure = {});

} // namespace zentact
