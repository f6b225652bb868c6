// The window's content layout guide.
#include "ui/layout/LayoutEngine.h"
#include "ui/layout/LayoutGuide.h"
#include "ui/view/View.h"
#include "ui/window/Window.h"

namespace ui {

namespace {

// Spans the content layout rectangle: its edges keep the rectangle's distances from the
// frame view's edges as the window resizes.
class ContentLayoutGuide final : public LayoutGuide {
public:
  explicit ContentLayoutGuide(const Window* window) : window_(window) {
    setIdentifier(QStringLiteral("NSWindow-contentLayoutGuide"));
  }

  void addItemConstraints(LayoutEngine& engine) override {
    const View* frameView = window_->frameView();
    if (!frameView || engine.isMeasuring()) return;
    using layout::Expression;
    using layout::LinearConstraint;
    using layout::Relation;
    // The rectangle is in window coordinates (y up from the bottom); the layout space
    // runs down from the frame view's top.
    const QRectF rect = window_->contentLayoutRect();
    const QSizeF size = frameView->frame().size();
    const double top = size.height() - rect.bottom();
    const double right = size.width() - rect.right();
    const Expression fvWidth(frameView->widthVariable()), fvHeight(frameView->heightVariable());
    for (const auto& c :
         {LinearConstraint(leftVariable(), Relation::Equal, rect.left()),
          LinearConstraint(topVariable(), Relation::Equal, top),
          LinearConstraint(widthVariable(), Relation::Equal, fvWidth - rect.left() - right),
          LinearConstraint(heightVariable(), Relation::Equal, fvHeight - top - rect.top())})
      (void)engine.addItemConstraint(c, this);
  }

private:
  const Window* window_;
};

} // namespace

LayoutGuide* Window::contentLayoutGuide() {
  if (!contentLayoutGuide_) {
    contentLayoutGuide_ = std::make_shared<ContentLayoutGuide>(this);
    frameView()->addLayoutGuide(contentLayoutGuide_);
  }
  return contentLayoutGuide_.get();
}

} // namespace ui
