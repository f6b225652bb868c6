#pragma once
// ui::ViewHost: the one QWidget that paints a tree of ui::View objects and dispatches
// Qt's input to it, the way one native window hosts a whole views tree. A window
// owns one; a Qt dialog may embed one for a view-based part.
//
// The root view fills the widget. Before each paint the host lays the tree out
// (layoutSubtreeIfNeeded) and lets layer-backed views that update their layers do
// so; it then paints only the widget rectangles that views marked dirty, and of those
// views only the ones that intersect them.
//
// Mouse events go to the view under the pointer (hitTest from the root), drags and
// the release to the view that got the press; wheel events to the view under the
// pointer, each passing up the responder chain unless handled. A press makes the hit
// view first responder when it accepts; in a window that is not key it makes the
// window key and reaches the view only when the view accepts the first mouse. Keys
// with Command go through the views' key equivalents first; keys go to the window's
// first responder. Local event monitors see every event first and tracking areas hear
// the pointer cross them. The gesture recognizers of the pressed view and its ancestors
// see a left press, its drags and its release just before the view does. While a view runs a nested event loop (Window::nextEvent),
// Qt's input goes into the window's queue instead.
//
// Main thread only.

#include <QWidget>

#include <memory>
#include <vector>

namespace ui {

class View;
class Window;
class TrackingArea;
class GestureRecognizer;
struct Event;

class ViewHost : public QWidget {
public:
  explicit ViewHost(QWidget* parent = nullptr);
  ~ViewHost() override;

  View* rootView() const { return root_.get(); }
  void setRootView(std::shared_ptr<View> root);
  // The window that owns the host; nullptr for a host inside a dialog.
  Window* hostWindow() const { return window_; }

  // Marks a rectangle of the widget for repainting.
  void invalidateRect(const QRectF& rect);
  void scheduleLayout();
  void layoutIfNeeded();
  // The union of rectangles waiting to be repainted (empty when nothing is dirty).
  QRectF dirtyRect() const { return dirty_; }

  // Paints a view and its subtree. With placeInParent, the painter's space is the
  // superview's local space (top-down from its top-left corner), else the view's own
  // local space. dirty (widget coordinates; empty for everything) skips views outside.
  static void paintView(QPainter& painter, View& view, const QRectF& dirty, double mediaTime,
                        bool placeInParent);

  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

  // Delivers an event as the widget would deliver the Qt event.
  void dispatch(const Event& event);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  // Input methods work on the window's first responder when it takes text
  // (ui/text/TextInputClient.h; text/ViewHost+TextInput.cpp).
  void inputMethodEvent(QInputMethodEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  // Tool tips: the tool tip of the view under the pointer (View::toolTip).
  bool event(QEvent* event) override;

private:
  friend class Window;
  Event mouseEvent(QMouseEvent* event, int type, int clickCount) const;
  // Sends Qt's input on: through the window (its queue during a nested loop), else here.
  void deliver(const Event& event);
  // The press sequence, for click counts.
  struct LastPress {
    double timestamp = -1;
    QPointF location;
    int button = -1;
    int clickCount = 0;
  };
  LastPress lastPress_;
  void displayLayersIfNeeded(View& view);

  std::shared_ptr<View> root_;
  Window* window_ = nullptr;
  void updateTracking(const Event& event);

  std::weak_ptr<View> mouseDownView_;
  // The gesture recognizers that got the left press, for its drags and release.
  std::vector<std::weak_ptr<GestureRecognizer>> pressRecognizers_;
  // The tracking areas the pointer is in.
  std::vector<std::weak_ptr<TrackingArea>> inside_;
  QRectF dirty_;
};

// The painter a view's draw() (or an image's drawing handler) paints with; nullptr
// outside painting.
QPainter* currentPainter();

namespace detail {
// Makes the painter current and answers the one it replaces.
QPainter* swapCurrentPainter(QPainter* painter);
// Draws the view's focus ring when it has one now (view/FocusRing.cpp); the painter is
// in the view's coordinates.
void drawFocusRingIfNeeded(QPainter& painter, View& view);
} // namespace detail

} // namespace ui
