#pragma once
// CQFlowLayoutView: a container that places its arranged subviews one after another
// along lines that wrap at the available width (right to left when its layout direction
// is), in the manner of a stack view's arranged-subview interface. The subviews are
// placed by frames; towards the constraint solver the view offers only an intrinsic
// height (no intrinsic width) and a first baseline.
//
// One computed layout is cached, keyed by the exact measurement width and the layout
// generation; every accepted invalidation advances the generation. A cached result is
// still re-validated against fresh measurements of the visible subviews on every use,
// so a subview whose wanted size changed without a frame change is caught.
//
// Re-entrance: the container changes its subviews' frames itself, and those changes
// come back as frame notifications. While it applies frames, or runs its layout pass,
// invalidations are only logged (isApplyingLayoutFrames, isPerformingLayoutPass).
// A layout pass announces a new intrinsic height to the superview only when it differs
// from the bounds by more than one device pixel, and never the same (width, height)
// twice from nested passes, so the container and the solver do not drive each other.
//
// Wrapped text fields (wrapping cell, more than one line) are measured through their
// cell at the width they would get, and a view that wraps such a field is measured as
// the field plus the room it adds around it. The kit's text field forwards its own
// intrinsic-size invalidations here (invalidateFlowLayoutMetrics); an edited field that
// holds text never measures narrower than its current frame, so typing does not make it
// jump.
//
// Debug lines go to `logwell` at the debug level only while enableLayoutDebugLogging is
// on; their text is built only then.
//
// Threads: main thread only, like every view. No locks.

#include "Logwell/Logwell.h"
#include "Viewscript/ViewDSL.h"
#include "basis/notify/ObservationToken.h"
#include "ui/controls/TextField.h"
#include "ui/layout/LayoutTypes.h"
#include "ui/view/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zentact {

class CQFlowLayoutView : public ui::View, public ViewDSL {
public:
  enum class HorizontalAlignment : std::int64_t { leading = 0, center = 1, trailing = 2 };
  enum class VerticalAlignment : std::int64_t { top = 0, center = 1, bottom = 2 };
  enum class OversizedItemPolicy : std::int64_t { overflow = 0, clampToAvailableWidth = 1 };
  // None for a number outside the cases.
  static std::optional<HorizontalAlignment> horizontalAlignmentFromRawValue(std::int64_t raw);
  static std::optional<VerticalAlignment> verticalAlignmentFromRawValue(std::int64_t raw);
  static std::optional<OversizedItemPolicy> oversizedItemPolicyFromRawValue(std::int64_t raw);

  // One computed layout: the normalised width it was computed for, a frame per laid-out
  // subview (flipped coordinates, keyed by identity) and the height the content needs.
  struct LayoutResult {
    double measurementWidth = 0;
    std::unordered_map<const ui::View*, QRectF> frames;
    double contentHeight = 0;
  };

  explicit CQFlowLayoutView(const QRectF& frame = QRectF());
  // A decoded view keeps nothing of its own configuration from the archive: it starts
  // with the defaults.
  explicit CQFlowLayoutView(basis::KeyedUnarchiver& coder);
  ~CQFlowLayoutView() override;
  QString className() const override { return QStringLiteral("CorvaneAppKit.CQFlowLayoutView"); }
  bool isKindOfClassNamed(const QString& name) const override {
    return name == className() || View::isKindOfClassNamed(name);
  }

  // --- properties; a change stores the value, then invalidates only when it differs
  // (numbers exactly, a NaN always counting as a change)
  double itemSpacing() const { return itemSpacing_; }
  void setItemSpacing(double spacing);
  double lineSpacing() const { return lineSpacing_; }
  void setLineSpacing(double spacing);
  ui::EdgeInsets contentInsets() const { return contentInsets_; }
  void setContentInsets(const ui::EdgeInsets& insets);
  HorizontalAlignment horizontalAlignment() const { return horizontalAlignment_; }
  void setHorizontalAlignment(HorizontalAlignment alignment);
  VerticalAlignment verticalAlignment() const { return verticalAlignment_; }
  void setVerticalAlignment(VerticalAlignment alignment);
  OversizedItemPolicy oversizedItemPolicy() const { return oversizedItemPolicy_; }
  void setOversizedItemPolicy(OversizedItemPolicy policy);
  // The setters callers reach with plain integers: a number outside the enumeration
  // keeps the previous value.
  void setHorizontalAlignmentRawValue(std::int64_t raw);
  void setVerticalAlignmentRawValue(std::int64_t raw);
  void setOversizedItemPolicyRawValue(std::int64_t raw);
  // When true, hidden arranged subviews take no place; when false they keep it.
  bool detachesHiddenViews() const { return detachesHiddenViews_; }
  void setDetachesHiddenViews(bool detaches);
  bool stretchesSingleVisibleArrangedSubviewToAvailableWidth() const { return stretchesSingle_; }
  void setStretchesSingleVisibleArrangedSubviewToAvailableWidth(bool stretches);
  // Above 0: the width at which the intrinsic height is measured.
  double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
  void setPreferredMaxLayoutWidth(double width);
  // Masks the layer to the bounds; no invalidation.
  bool clipsContentToBounds() const { return clipsContentToBounds_; }
  void setClipsContentToBounds(bool clips);
  bool enableLayoutDebugLogging() const { return enableLayoutDebugLogging_; }
  void setEnableLayoutDebugLogging(bool enabled) { enableLayoutDebugLogging_ = enabled; }
  // Receives the debug lines; the default discards them.
  const Logwell& logwell() const { return logwell_; }
  void setLogwell(Logwell logwell) { logwell_ = std::move(logwell); }

  // --- arranged subviews
  const std::vector<std::shared_ptr<ui::View>>& arrangedSubviews() const {
    return arrangedSubviews_;
  }
  virtual void addArrangedSubview(std::shared_ptr<ui::View> view);
  // The index is clamped; for a view already arranged it names the view before which it
  // lands, as the list stood before the move.
  virtual void insertArrangedSubview(std::shared_ptr<ui::View> view, std::int64_t index);
  // The view stays a subview with its frame; a view not arranged changes nothing.
  virtual void removeArrangedSubview(const ui::View* view);
  virtual void removeAllArrangedSubviews(bool removeFromSuperview);
  // Replaces the list (repeats dropped, first occurrence kept); views dropped stay
  // subviews. Invalidates once, even when nothing changed.
  virtual void updateArrangedSubviews(const std::vector<std::shared_ptr<ui::View>>& views);
  // For descendants whose wanted size changed while their frame did not.
  virtual void invalidateFlowLayout();
  // ViewDSL: views declared inside become arranged subviews; null is ignored.
  void put(std::shared_ptr<ui::View> child) override;

  // --- view overrides
  bool isFlipped() const override { return true; }
  void setFrameSize(const QSizeF& size) override;
  void layout() override;
  void updateConstraints() override;
  QSizeF intrinsicContentSize() const override;
  double firstBaselineOffsetFromTop() const override;
  void arrangedSubviewDidChangeHidden(ui::View* view) override;

  // --- layout machinery (CQFlowLayoutView+Internals.cpp), open to subclasses
  virtual void startObservingArrangedSubview(ui::View* view);
  virtual void stopObservingArrangedSubview(ui::View* view);
  virtual void arrangedSubviewDidChangeLayout();
  // Drops the cached layout and settled heights, advances the generation and asks for
  // a new pass; only logged while frames are applied or a layout pass runs.
  virtual void invalidateFlowLayoutMetrics();
  virtual std::vector<ui::View*> resolvedVisibleArrangedSubviews() const;
  static double normalizeMeasurementWidth(double width);
  static bool areDimensionsEqual(double a, double b);
  static bool areInsetsEqual(const ui::EdgeInsets& a, const ui::EdgeInsets& b);
  bool isLayoutDirectionRightToLeft() const;
  double resolvedArrangedSubviewWidth(double measuredWidth, double availableContentWidth,
                                      bool isSingleVisibleItem) const;
  double lineOriginOffsetForExtraSpace(double extra) const;
  double verticalOffsetForItemHeight(double itemHeight, double lineHeight) const;
  bool settlesSeededArrangedSubviews() const { return !isUpdatingConstraints_; }
  bool seedZeroFrameIfNeeded(ui::View& view, const QSizeF& measuredSize);
  void recordSettledHeightFor(const ui::View* view, double width, double unsettledHeight,
                              double height);
  double resolvedMeasurementWidthForIntrinsicContentSize();
  double naturalSingleLineWidth();

  // --- measurement (CQFlowLayoutView+Measurement.cpp)
  QSizeF measuredSizeFor(ui::View& view);
  QSizeF measuredSizeFor(ui::View& view, double maximumWidth);
  QSizeF measuredConstrainedWrappedTextFieldSizeFor(ui::TextField& field, double maximumWidth);
  static bool shouldUseWrappedTextFieldMeasurement(const ui::TextField& field);
  static ui::TextField* firstWrappedTextFieldDescendantIn(const ui::View& view);
  static bool isValidIntrinsicDimension(double value);
  static double naturalSingleLineTextWidthOf(const ui::TextField& field);
  static double resolvedColdWrapperHorizontalChromeWidth(const ui::TextField& field,
                                                         const QSizeF& baselineWrapperSize,
                                                         double availableWidth);
  static double resolvedWrapperVerticalChromeHeight(const QSizeF& baselineWrapperSize,
                                                    const QSizeF& baselineWrappedFieldSize);
  static bool syncPreferredMaxLayoutWidthIfNeededOn(ui::TextField& field,
                                                    double preferredMaxLayoutWidth);
  bool syncPreferredMaxLayoutWidthForArrangedSubviewIfNeeded(ui::View& view,
                                                             double preferredMaxLayoutWidthCap,
                                                             bool isSingleVisibleItem);
  double backingPixelStep() const;
  QSizeF pixelAlignedSize(const QSizeF& size) const;
  QRectF pixelAlignedFrame(const QRectF& frame) const;

  // --- configuration and debug log (CQFlowLayoutView+Configuration.cpp)
  virtual void configureFlowView();
  virtual void updateClippingBehavior();
  // The producer runs only when the line is written.
  void emitLayoutDebugLog(const std::function<QString()>& message) const;
  static QString resolvedLayoutDebugNameFor(const ui::View& view);
  static std::optional<QString> resolvedTrimmedIdentifierStringFor(const ui::View& view);
  static std::optional<QString> resolvedNearestAncestorIdentifierStringFor(const ui::View& view);
  static std::optional<QString> resolvedPlaceholderDebugStringFor(const ui::View& view);
  // Rectangles and sizes in their standard textual form ("{{x, y}, {w, h}}", "{w, h}").
  static QString debugText(const QRectF& rect);
  static QString debugText(const QSizeF& size);

  // --- internal state, readable and writable as plain values
  std::uint64_t layoutGeneration() const { return layoutGeneration_; }
  void setLayoutGeneration(std::uint64_t generation) { layoutGeneration_ = generation; }
  double lastMeasuredWidth() const { return lastMeasuredWidth_; }
  void setLastMeasuredWidth(double width) { lastMeasuredWidth_ = width; }
  bool isApplyingLayoutFrames() const { return isApplyingLayoutFrames_; }
  void setIsApplyingLayoutFrames(bool applying) { isApplyingLayoutFrames_ = applying; }
  bool isPerformingLayoutPass() const { return isPerformingLayoutPass_; }
  void setIsPerformingLayoutPass(bool performing) { isPerformingLayoutPass_ = performing; }
  bool isUpdatingConstraints() const { return isUpdatingConstraints_; }
  void setIsUpdatingConstraints(bool updating) { isUpdatingConstraints_ = updating; }
  // The layout last computed, if it is still cached.
  const std::optional<LayoutResult>& cachedLayoutResult() const { return cachedLayoutResult_; }

  // The cached layout for the width, recomputed when missing or stale.
  LayoutResult layoutResultForMeasurementWidth(double width);
  // The layout for the width, not cached.
  LayoutResult computeLayoutResult(double width);
  bool isCachedLayoutResultValid(const LayoutResult& result, double requestedWidth);
  // Computes and applies the frames for the current bounds.
  LayoutResult applyLayoutForCurrentBounds();

private:
  struct LayoutCacheKey {
    double measurementWidth = 0;
    std::uint64_t generation = 0;
  };
  struct SettledArrangedSubviewHeight {
    double width = 0;
    double unsettledHeight = 0;
    double height = 0;
  };
  struct IntrinsicHeightPropagation {
    double measurementWidth = 0;
    double contentHeight = 0;
    bool operator==(const IntrinsicHeightPropagation&) const = default;
  };
  struct ArrangedSubviewObservation {
    basis::ObservationToken frameObserver;
  };

  void applyLayoutResult(const LayoutResult& result, double widthCap,
                         const ui::View* singleVisibleSubview, int& appliedFrames);
  // The settled-height rule: the recorded height stands in only for the measurement
  // taken before the subview's subtree was laid out at that width.
  double settledHeightFor(const ui::View* view, double width, double measuredHeight) const;
  // Room a wrapper adds beside its field, from its frames and its natural and cold
  // measurements at the given width.
  double wrapperHorizontalChrome(ui::View& wrapper, ui::TextField& field, const QSizeF& wrapperSize,
                                 const QSizeF& fieldSize, double maximumWidth);
  std::optional<QSizeF> measuredWrapperSize(ui::View& view, double maximumWidth);
  void stopAllObservations();
  template <typename T>
  void assignInvalidating(T& stored, const T& value);

  double itemSpacing_ = 0;
  double lineSpacing_ = 0;
  ui::EdgeInsets contentInsets_;
  HorizontalAlignment horizontalAlignment_ = HorizontalAlignment::leading;
  VerticalAlignment verticalAlignment_ = VerticalAlignment::center;
  bool detachesHiddenViews_ = true;
  bool stretchesSingle_ = false;
  OversizedItemPolicy oversizedItemPolicy_ = OversizedItemPolicy::overflow;
  double preferredMaxLayoutWidth_ = 0;
  bool clipsContentToBounds_ = false;
  bool enableLayoutDebugLogging_ = false;
  Logwell logwell_;
  std::vector<std::shared_ptr<ui::View>> arrangedSubviews_;

  std::uint64_t layoutGeneration_ = 0;
  double lastMeasuredWidth_ = 0;
  std::optional<LayoutCacheKey> cachedLayoutKey_;
  std::optional<LayoutResult> cachedLayoutResult_;
  std::unordered_map<const ui::View*, ArrangedSubviewObservation> arrangedSubviewObservations_;
  bool isApplyingLayoutFrames_ = false;
  bool isPerformingLayoutPass_ = false;
  bool isUpdatingConstraints_ = false;
  std::optional<IntrinsicHeightPropagation> activeIntrinsicHeightPropagation_;
  std::unordered_map<const ui::View*, SettledArrangedSubviewHeight> settledArrangedSubviewHeights_;
};

// The view builder's factory: a new flow view put into the parent, configured, returned.
std::shared_ptr<CQFlowLayoutView> uFlowLayoutView(
    ui::View& parent, const std::function<void(CQFlowLayoutView&)>& configure = {});

} // namespace zentact
