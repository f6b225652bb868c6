#include "VantoCoreUI/Controls/EventMonitors.h"

#include "ui/testing/Scene.h"
#include "ui/view/View.h"
#include "ui/window/Alert.h"
#include "ui/window/Window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zentact;

namespace {

// Counts the mouse-downs that reach it.
class Recorder : public ui::View {
public:
  using ui::View::View;
  void mouseDown(const ui::Event&) override { ++downs; }
  bool acceptsFirstMouse(const ui::Event*) const override { return true; }
  int downs = 0;
};

class MouseDownMonitor : public ::testing::Test {
protected:
  MouseDownMonitor() {
    for (ui::Window* w : {&window, &other}) w->orderFront();
    window.contentView()->addSubview(view);
    view->addSubview(inner);
  }
  ~MouseDownMonitor() override { removeAllMonitorsForEvents(*view); }
  void clickAt(ui::Window& in, QPointF pointInView) {
    ui::Event event;
    event.type = ui::Event::Type::leftMouseDown;
    event.window = &in;
    event.locationInWindow = view->convertPointTo(pointInView, nullptr);
    in.sendEvent(event);
  }

  ui::testing::Scene scene;
  ui::Window window{QRectF(100, 100, 300, 200), ui::Window::kTitled};
  ui::Window other{QRectF(100, 100, 300, 200), ui::Window::kTitled};
  std::shared_ptr<Recorder> view = std::make_shared<Recorder>(QRectF(20, 20, 200, 100));
  std::shared_ptr<Recorder> inner = std::make_shared<Recorder>(QRectF(0, 0, 50, 50));
};

TEST_F(MouseDownMonitor, ReportsClicksOnTheViewItselfInItsWindow) {
  int reported = 0;
  bool handled = false;
  QPointF where;
  addMouseDownEventMonitor(*view, [&](const ui::Event&, ui::View& v, const QPointF& point) {
    ++reported;
    EXPECT_EQ(&v, view.get());
    where = point;
    return handled;
  });
  clickAt(window, QPointF(100, 80));
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(where, view->convertPointTo(QPointF(100, 80), window.contentView()));
  EXPECT_EQ(view->downs, 1); // not handled: the view still gets it
  handled = true;
  clickAt(window, QPointF(100, 80));
  EXPECT_EQ(reported, 2);
  EXPECT_EQ(view->downs, 1);        // swallowed
  clickAt(window, QPointF(10, 10)); // on the subview
  EXPECT_EQ(reported, 2);
  EXPECT_EQ(inner->downs, 1);
  clickAt(other, QPointF(100, 80)); // the same point in another window
  EXPECT_EQ(reported, 2);
  removeAllMonitorsForEvents(*view);
  clickAt(window, QPointF(100, 80));
  EXPECT_EQ(reported, 2);
  EXPECT_EQ(view->downs, 2);
}

TEST(MouseTracking, OneAreaPerViewReportingEventTypes) {
  ui::testing::Scene scene;
  auto view = std::make_shared<ui::View>(QRectF(0, 0, 50, 50));
  removeMouseTracking(*view); // none: nothing happens
  std::vector<int> first, second;
  addMouseTracking(*view, ui::TrackingArea::kMouseEnteredAndExited,
                   [&](int type) { first.push_back(type); });
  addMouseTracking(*view,
                   ui::TrackingArea::kMouseEnteredAndExited | ui::TrackingArea::kCursorUpdate,
                   [&](int type) { second.push_back(type); });
  ASSERT_EQ(view->trackingAreas().size(), 1u);
  const ui::TrackingArea& area = *view->trackingAreas().front();
  EXPECT_EQ(area.rect(), QRectF());
  const ui::Event event;
  area.mouseEntered(event);
  area.cursorUpdate(event);
  area.mouseExited(event);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(second, (std::vector<int>{8, 17, 9}));
  EXPECT_NE(mouseTrackingObserver(*view), nullptr);
  removeMouseTracking(*view);
  EXPECT_TRUE(view->trackingAreas().empty());
  EXPECT_EQ(mouseTrackingObserver(*view), nullptr);
}

TEST(SynchronousSheet, AnswersThePressedButtonsResponse) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 300, 200), ui::Window::kTitled);
  window.orderFront();
  for (int pressed = 0; pressed < 3; ++pressed) {
    ui::Alert alert;
    alert.addButton(QStringLiteral("One"));
    alert.addButton(QStringLiteral("Two"));
    alert.addButton(QStringLiteral("Three"));
    QTimer::singleShot(0, [pressed] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      const QString title = QStringList{QStringLiteral("One"), QStringLiteral("Two"),
                                        QStringLiteral("Three")}[pressed];
      for (QAbstractButton* b : box->buttons())
        if (b->text() == title) b->click();
    });
    EXPECT_EQ(runModalSheet(alert, &window), 1000 + pressed);
  }
}

} // namespace
