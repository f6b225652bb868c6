#pragma once
// The tooltip bubble: a small dark, translucent, rounded view inside a host view, above
// the host's other subviews, that never takes a click. It shows either its standard
// content (an optional progress pie beside one label) or one custom view, fades in and
// out, follows the pointer on a 5 ms timer or stays where it was placed, keeps itself 5
// points inside its host, turns transparent while the point it is placed at is outside
// the host, and hides when its window stops being key. A style decides what it shows;
// the tooltip manager (or an owner of its own tooltip view) decides when and where.
//
// The bubble is frame-placed in its host: its size is its content's fitting size plus
// the 4-point inset on each side, taken whenever a style is shown.
//
// Main thread only.

#include "CorvaneAppKit/Rounded/CQRoundedViews.h"
#include "CorvaneAppKit/Tooltips/CQTooltipStyles.h"
#include "CorvaneAppKit/Tracking/CQInputEnvironment.h"

#include "Fundex/CALayer/Animation.h"
#include "basis/notify/ObservationToken.h"
#include "ui/containers/StackView.h"

#include <functional>
#include <memory>
#include <optional>

namespace zentact {

class KitTimer;

// The production input environment the tooltip code shares.
std::shared_ptr<AppKitInputEnvironment> sharedTooltipInputEnvironment();

class CQTooltipView : public CQRoundedView {
public:
  static constexpr double kContentEdgeInset = 4;

  explicit CQTooltipView(const QRectF& frame = QRectF());
  ~CQTooltipView() override;
  QString className() const override { return QStringLiteral("CQTooltipView"); }

  CQRoundedPieProgressView* progressView() const { return progressView_.get(); }
  CQLabel* titleView() const { return titleView_.get(); }
  ui::StackView* contentView() const { return contentView_.get(); }
  const CQTooltipStyleRef& currentStyle() const { return currentStyle_; }

  bool isShowing() const { return isShowing_; }
  double zPosition() const { return zPosition_; }
  void setZPosition(double z);
  bool autoFollowCursor() const { return autoFollowCursor_; }
  // Starts or stops the follow timer at once.
  void setAutoFollowCursor(bool follow);
  bool isFollowTimerRunning() const;
  const std::shared_ptr<AppKitInputEnvironment>& inputEnvironment() const { return input_; }
  void setInputEnvironment(std::shared_ptr<AppKitInputEnvironment> input) {
    input_ = std::move(input);
  }
  // Called instead of hiding when the window resigns key.
  std::function<void(CQTooltipView&)> windowResignHideHandler;

  virtual void show(const CQTooltipStyleRef& style, double animationDuration);
  virtual void hide(double animationDuration);
  // A fraction 0 to 1, shown in whole percents; only for styles that support progress.
  virtual void updateProgress(double progress);
  virtual void updatePosition(double animationDuration);
  virtual void updatePosition(const std::optional<ui::Event>& event, double animationDuration);
  virtual void updatePositionAtWindowPoint(const QPointF& point, double animationDuration);
  virtual void placeTooltip(const QPointF& windowPoint, double animationDuration);

  virtual void clearContent();
  virtual void prepareStandardContent();
  virtual void configureStandardText(const QString& text, const QFont& font,
                                     bool usesSingleLineMode, int maximumNumberOfLines,
                                     attributed::TextAlignment alignment,
                                     ui::LineBreakMode lineBreakMode);
  virtual void addCustomContent(std::shared_ptr<ui::View> view);
  // The origin moved so the bubble stays 5 points inside the superview's bounds.
  virtual QPointF clampedOrigin(const QPointF& origin, const ui::View& superview) const;
  // One step of the follow timer.
  virtual void followPointer();

  // ui::View
  ui::View* hitTest(const QPointF& pointInSuperview) override;
  void viewWillMoveToWindow(ui::Window* newWindow) override;
  void viewDidMoveToWindow() override;
  // Leaving the superview hides at once and stops the follow timer.
  void viewWillMoveToSuperview(ui::View* newSuperview) override;

protected:
  virtual void setUpTooltipView();
  virtual void installWindowObserver();
  virtual void startPositionTimer();
  virtual void updateVisibility(bool pointerInside);

private:
  void stopPositionTimer();
  void animateAlpha(double alpha, double duration, const TimingFunction& timing,
                    std::function<void()> completion = {});
  void resetProgressAndStyle();
  void sizeToContent();

  std::shared_ptr<CQRoundedPieProgressView> progressView_;
  std::shared_ptr<CQLabel> titleView_;
  std::shared_ptr<ui::StackView> contentView_;
  std::shared_ptr<ui::StackView> standardContentStackView_;
  CQTooltipStyleRef currentStyle_;
  bool isShowing_ = false;
  double zPosition_ = 100;
  bool autoFollowCursor_ = true;
  std::shared_ptr<AppKitInputEnvironment> input_;
  std::unique_ptr<KitTimer> positionUpdateTimer_;
  int visibilityGeneration_ = 0;
  std::optional<QPointF> lastMouseViewLocation_;
  basis::ObservationToken windowObserver_;
  ui::Window* observedWindow_ = nullptr;
};

} // namespace zentact
