#pragma once
// A layer-backed view that fades its contents out toward one edge or two opposite edges
// through a gradient mask on its own layer: where the mask is black the contents show,
// where it is clear they are hidden, and the ramp between is the fade length long.
//
// The gradient is built on the first update and reused (frame, locations, colours and
// transform adjusted) until the edge, the layout direction or the direction of a
// trailing fade over a line of text changes; the mask goes when the view leaves its
// window. Made in code only; main thread only.

#include "ui/layout/LayoutTypes.h"
#include "ui/view/View.h"

#include <optional>

namespace zentact {

class GradientLayer;

// The faded edges, an option set; only the six named values are supported by the mask.
struct FadedEdge {
  int rawValue = 0;
  static const FadedEdge top, bottom, leading, trailing, topAndBottom, leadingAndTrailing;
  constexpr FadedEdge operator|(FadedEdge other) const { return {rawValue | other.rawValue}; }
  constexpr bool contains(FadedEdge other) const {
    return (rawValue & other.rawValue) == other.rawValue;
  }
  constexpr bool operator==(const FadedEdge&) const = default;
};
inline constexpr FadedEdge FadedEdge::top{1};
inline constexpr FadedEdge FadedEdge::bottom{2};
inline constexpr FadedEdge FadedEdge::leading{4};
inline constexpr FadedEdge FadedEdge::trailing{8};
inline constexpr FadedEdge FadedEdge::topAndBottom{3};
inline constexpr FadedEdge FadedEdge::leadingAndTrailing{12};

class CQFadedContainerView : public ui::View {
public:
  // The single line of text the container shows: a trailing fade over text that runs
  // into it follows the text's writing direction.
  struct FadedTextLine {
    double width = 0;
    bool runsRightToLeft = false;
    bool operator==(const FadedTextLine&) const = default;
  };

  explicit CQFadedContainerView(const QRectF& frame = QRectF());
  CQFadedContainerView(const QRectF& frame, double fadeLength, FadedEdge fadedEdge,
                       const ui::EdgeInsets& fadeInsets);
  QString className() const override { return QStringLiteral("CQFadedContainerView"); }

  // The configured fade length, the one sides return to when switched on again.
  double origFadeLength() const { return origFadeLength_; }
  void setOrigFadeLength(double length) { origFadeLength_ = length; }
  double fadeLengthFirstSide() const { return fadeLengthFirstSide_; }
  double fadeLengthSecondSide() const { return fadeLengthSecondSide_; }
  // Makes the ramp of a two-sided fade cover only the inner 40 % of the fade length
  // (taking effect at the next update).
  bool useShorterLengthGradient() const { return useShorterLengthGradient_; }
  void setUseShorterLengthGradient(bool shorter) { useShorterLengthGradient_ = shorter; }
  // Insets of the masked area; for a single edge the margins are hidden.
  const ui::EdgeInsets& fadeInsets() const { return fadeInsets_; }
  void setFadeInsets(const ui::EdgeInsets& insets);
  bool isSemanticsRTL() const;
  void setSemanticsRTL(bool rightToLeft);
  const std::optional<FadedTextLine>& fadedTextLine() const { return fadedTextLine_; }
  void setFadedTextLine(std::optional<FadedTextLine> line);
  FadedEdge fadedEdge() const { return fadedEdge_; }
  void setFadedEdge(FadedEdge edge);

  // Both sides to the length (and the configured length too with overrideOriginal);
  // nothing happens when both sides have it already.
  void setFadeLength(double length, bool overrideOriginal, bool animated);
  void setFadeLengthForSides(double firstSide, double secondSide, bool animated);

  // Rebuilds or adjusts the mask.
  void updateMask(bool animated);

  // ui::View
  void layout() override;
  void setFrame(const QRectF& frame) override;
  void viewWillMoveToWindow(ui::Window* newWindow) override;
  void viewDidMoveToWindow() override;

private:
  QRectF maskFrame() const;
  GradientLayer* currentGradientMask() const;

  double origFadeLength_ = 25;
  double fadeLengthFirstSide_ = 25;
  double fadeLengthSecondSide_ = 25;
  bool requiresRecreatingMaskLayer_ = false;
  bool useShorterLengthGradient_ = false;
  ui::EdgeInsets fadeInsets_;
  std::optional<bool> semanticsRTLOverride_;
  std::optional<FadedTextLine> fadedTextLine_;
  std::optional<bool> maskTrailingFadeRunsRightToLeft_;
  FadedEdge fadedEdge_ = FadedEdge::trailing;
};

} // namespace zentact
