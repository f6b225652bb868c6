// What reaches a CQTextField's owner from the window's events: the local monitor exists
// only while somebody listens, keys and clicks go to the intercepting delegate, else the
// closure, else the hook; force clicks, first mouse, drops; the link rectangle and the
// clickable link runs of the value.

#include "CorvaneAppKit/TextFields/CQTextField.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "ui/pasteboard/Pasteboard.h"
#include "ui/testing/Scene.h"
#include "ui/text/TextView.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

namespace {

using zentact::CQTextField;
using Type = ui::Event::Type;

// The application is active, the window key, and the pointer where the test puts it.
struct ScriptedEnvironment : zentact::NativeAppKitInputEnvironment {
  QPointF pointer;
  bool isApplicationActive() const override { return true; }
  bool isKeyWindow(const ui::Window&) const override { return true; }
  QPointF mouseLocation(const ui::Window&) const override { return pointer; }
};

ui::Event eventOf(Type type, QPointF at = {}) {
  ui::Event e;
  e.type = type;
  e.locationInWindow = at;
  return e;
}

ui::Event key(int code, const QString& characters) {
  ui::Event e = eventOf(Type::keyDown);
  e.keyCode = code;
  e.characters = e.charactersIgnoringModifiers = characters;
  return e;
}

// Records which of the three sources a key or click reached.
struct Probe : CQTextField {
  using CQTextField::CQTextField;
  std::vector<std::string>* log = nullptr;
  bool interceptsKeys = false;
  bool shouldInterceptKeyEvent(Editor, const ui::Event&) override {
    log->push_back("hook intercept?");
    return interceptsKeys;
  }
  void onKeyPressed(Editor, const ui::Event&) override { log->push_back("hook key"); }
  void onMouseDown(Editor, const ui::Event&) override { log->push_back("hook down"); }
  void onForceMouseDown(Editor, const ui::Event& e) override {
    log->push_back("hook force " + std::to_string(e.stage));
  }
};

struct Delegate : zentact::CQInterceptingTextViewDelegate {
  std::vector<std::string>* log = nullptr;
  bool intercepts = false;
  bool hearsMouse = false;
  bool shouldInterceptKeyEventInFieldEditor(ui::TextView*, const ui::Event&) override {
    log->push_back("delegate intercept?");
    return intercepts;
  }
  bool respondsToMouseDownInFieldEditor() const override { return hearsMouse; }
  void mouseDownInFieldEditor(ui::TextView*, const ui::Event&) override {
    log->push_back("delegate down");
  }
};

struct EventScene {
  ui::testing::Scene scene;
  ui::Window window{QRectF(100, 100, 320, 200), ui::Window::kTitled};
  std::shared_ptr<Probe> field = std::make_shared<Probe>(QRectF(10, 150, 200, 22));
  std::shared_ptr<ScriptedEnvironment> environment = std::make_shared<ScriptedEnvironment>();
  std::vector<std::string> log;
  // Inside the field, in window coordinates.
  QPointF inside = field->frame().center();

  EventScene() {
    field->log = &log;
    field->setInputEnvironment(environment);
    window.contentView()->addSubview(field);
    window.makeKeyAndOrderFront();
  }
  void send(const ui::Event& e) { window.sendEvent(e); }
};

TEST(CQTextFieldEvents, InstallsTheMonitorOnlyWhileSomebodyListensAndTheFieldShows) {
  EventScene s;
  EXPECT_FALSE(s.field->isMonitoringEvents());
  s.field->setOnKeyDown([](auto, const auto&) {});
  EXPECT_TRUE(s.field->isMonitoringEvents());
  s.field->setAlphaValue(0);
  EXPECT_FALSE(s.field->isMonitoringEvents());
  s.field->setAlphaValue(0.5);
  EXPECT_TRUE(s.field->isMonitoringEvents());
  s.field->setHidden(true);
  EXPECT_FALSE(s.field->isMonitoringEvents());
  s.field->setHidden(false);
  s.field->removeFromSuperview();
  EXPECT_FALSE(s.field->isMonitoringEvents());
}

TEST(CQTextFieldEvents, OffersAKeyToTheFirstPresentSourceOnly) {
  struct Case {
    bool withDelegate, delegateIntercepts, withCallback, callbackIntercepts, hookIntercepts;
    std::vector<std::string> expected;
    bool reachesEditor;
  };
  const Case cases[] = {
      {true, false, true, true, true, {"delegate intercept?", "on key", "hook key"}, true},
      {true, true, true, false, false, {"delegate intercept?"}, false},
      {false, false, true, true, false, {"callback intercept?"}, false},
      {false, false, false, false, true, {"hook intercept?"}, false},
  };
  for (const Case& c : cases) {
    EventScene s;
    auto delegate = std::make_shared<Delegate>();
    delegate->log = &s.log;
    delegate->intercepts = c.delegateIntercepts;
    if (c.withDelegate) s.field->setInterceptingDelegate(delegate);
    if (c.withCallback)
      s.field->setShouldInterceptKeyEvent([&s, c](auto, const auto&) {
        s.log.push_back("callback intercept?");
        return c.callbackIntercepts;
      });
    s.field->interceptsKeys = c.hookIntercepts;
    s.field->setOnKeyDown([&s](auto, const auto&) { s.log.push_back("on key"); });
    s.field->beginEditing(false, false, true);
    ASSERT_NE(s.field->currentEditor(), nullptr);
    s.log.clear();
    s.send(key(0, QStringLiteral("x")));
    EXPECT_EQ(s.log, c.expected);
    EXPECT_EQ(s.field->currentEditor()->string() == QStringLiteral("x"), c.reachesEditor);
  }
}

TEST(CQTextFieldEvents, AKeyWhileTheFieldDoesNotEditPassesUntouched) {
  EventScene s;
  s.field->setOnKeyDown([&s](auto, const auto&) { s.log.push_back("on key"); });
  s.send(key(0, QStringLiteral("x")));
  EXPECT_TRUE(s.log.empty());
}

TEST(CQTextFieldEvents, RoutesClicksToTheDelegateOrTheClosureAndAlwaysTheHook) {
  for (const bool withDelegate : {false, true}) {
    EventScene s;
    auto delegate = std::make_shared<Delegate>();
    delegate->log = &s.log;
    if (withDelegate) s.field->setInterceptingDelegate(delegate); // hears no mouse
    s.field->setOnMouseDown([&s](auto, const auto&) {
      s.log.push_back("closure down");
      return true;
    });
    s.send(eventOf(Type::leftMouseDown, s.inside));
    const std::vector<std::string> expected =
        withDelegate ? std::vector<std::string>{"hook down"}
                     : std::vector<std::string>{"closure down", "hook down"};
    EXPECT_EQ(s.log, expected) << "a delegate without the message still keeps the closure out";
    EXPECT_EQ(s.field->isEditing(), withDelegate) << "a consumed click begins no editing";
  }
}

TEST(CQTextFieldEvents, AClickWithSelectAllOnClickEditsWithEverythingSelected) {
  EventScene s;
  s.field->setStringValue(QStringLiteral("hello"));
  s.field->selectAllOnClick = true;
  s.field->setOnMouseUp([](auto, const auto&) {});
  s.send(eventOf(Type::leftMouseDown, s.inside));
  ASSERT_TRUE(s.field->isEditing());
  ASSERT_NE(s.field->currentEditor(), nullptr);
  EXPECT_EQ(s.field->currentEditor()->selectedRange(), (basis::TextRange{0, 5}));
}

TEST(CQTextFieldEvents, AForceClickReachesTheClosureAndTheHook) {
  EventScene s;
  s.field->setOnForceMouseDown([&s](auto, const ui::Event& e) {
    s.log.push_back("closure force " + std::to_string(e.stage));
  });
  for (const int stage : {1, 2}) {
    ui::Event e = eventOf(Type::pressure, s.inside);
    e.stage = stage;
    s.field->pressureChange(e);
  }
  EXPECT_EQ(s.log, (std::vector<std::string>{"closure force 2", "hook force 2"}));
}

TEST(CQTextFieldEvents, AnswersFirstMouseForRightClicksOnSelectableLabelsOnly) {
  EventScene s;
  const ui::Event right = eventOf(Type::rightMouseDown, s.inside);
  const ui::Event left = eventOf(Type::leftMouseDown, s.inside);
  EXPECT_FALSE(s.field->acceptsFirstMouse(&right)) << "editable";
  s.field->setEditable(false);
  s.field->setSelectable(true);
  EXPECT_TRUE(s.field->acceptsFirstMouse(&right));
  EXPECT_FALSE(s.field->acceptsFirstMouse(&left));
  s.field->acceptsFirstMouseSetting = true;
  EXPECT_TRUE(s.field->acceptsFirstMouse(&left));
}

TEST(CQTextFieldEvents, RefusesDropsWhenItTakesNoTextAndFlagsTheDropWhileItRuns) {
  EventScene s;
  ui::Pasteboard& pasteboard = ui::Pasteboard::withName(QStringLiteral("drag-test"));
  ui::DraggingInfo info(pasteboard, s.inside, ui::kDragOperationCopy);
  bool flagDuringDrop = false;
  int entered = 0;
  s.field->onDraggingEntered = [&](ui::DraggingInfo&) -> std::optional<unsigned> {
    ++entered;
    return ui::kDragOperationCopy;
  };
  s.field->onPerformDragOperation = [&](ui::DraggingInfo&) -> std::optional<bool> {
    flagDuringDrop = s.field->isPerformingUserDropOperation();
    return true;
  };
  EXPECT_EQ(s.field->draggingEntered(info), ui::kDragOperationCopy);
  EXPECT_TRUE(s.field->performDragOperation(info));
  EXPECT_TRUE(flagDuringDrop);
  EXPECT_FALSE(s.field->isPerformingUserDropOperation());
  s.field->setAcceptsTextDrops(false);
  EXPECT_EQ(s.field->draggingEntered(info), ui::kDragOperationNone);
  EXPECT_EQ(entered, 1) << "the closure is not asked";
  EXPECT_FALSE(s.field->performDragOperation(info));
  EXPECT_FALSE(s.field->isPerformingUserDropOperation());
}

// --- links

TEST(CQTextFieldLinks, TheLinkRectangleCoversTheMeasuredTextAndTakesAClickInside) {
  EventScene s;
  s.field->setEditable(false);
  s.field->setStringValue(QStringLiteral("example.org"));
  int clicks = 0;
  s.field->onLinkInteractionClicked = [&] { ++clicks; };
  const QRectF drawing = s.field->cell()->drawingRectForBounds(s.field->bounds());
  s.field->calcLinkCursorRect(true, true, false, QSizeF(4, 1));
  EXPECT_EQ(s.field->linkInteractionCursorRect(), drawing.adjusted(0, 0, 0, 0))
      << "while editing: the whole drawing rectangle";
  EXPECT_FALSE(s.field->isLinkInteractionClickable());
  s.field->calcLinkCursorRect(false, true, true, QSizeF(4, 1));
  const QRectF link = s.field->linkInteractionCursorRect();
  EXPECT_EQ(link.topLeft(), drawing.topLeft());
  EXPECT_LT(link.width(), drawing.width()) << "only as wide as the text";
  EXPECT_TRUE(s.field->isMonitoringEvents());
  const QPointF onLink = s.field->convertPointTo(link.topLeft() + QPointF(3, 3), nullptr);
  s.send(eventOf(Type::rightMouseDown, onLink));
  s.send(eventOf(Type::rightMouseUp, onLink));
  EXPECT_EQ(clicks, 0) << "right clicks are not the link's";
  s.send(eventOf(Type::leftMouseDown, onLink));
  s.send(eventOf(Type::leftMouseUp, onLink));
  EXPECT_EQ(clicks, 1);
  const QPointF offLink =
      s.field->convertPointTo(QPointF(link.right() + 20, link.center().y()), nullptr);
  s.send(eventOf(Type::leftMouseDown, onLink));
  s.send(eventOf(Type::leftMouseUp, offLink));
  EXPECT_EQ(clicks, 1) << "released off the link, still on the field: no click";
}

TEST(CQTextFieldLinks, HoverIsReportedOnEnteringAndLeavingAndAPressCanBeWithdrawn) {
  EventScene s;
  s.field->setEditable(false);
  s.field->setStringValue(QStringLiteral("example.org"));
  std::vector<std::string>& log = s.log;
  s.field->onLinkInteractionHoverChanged = [&](bool on) {
    log.push_back(on ? "hover" : "unhover");
  };
  s.field->onLinkInteractionMouseEntered = [&] { log.push_back("entered"); };
  s.field->onLinkInteractionMouseExited = [&] { log.push_back("exited"); };
  s.field->onLinkInteractionClicked = [&] { log.push_back("click"); };
  s.field->calcLinkCursorRect(false, true, true, QSizeF(0, 0));
  const QRectF link = s.field->linkInteractionCursorRect();
  const QPointF onLink = s.field->convertPointTo(link.center(), nullptr);
  const QPointF away(5, 5);
  s.send(eventOf(Type::mouseMoved, away));
  s.send(eventOf(Type::mouseMoved, onLink));
  s.send(eventOf(Type::mouseMoved, away));
  EXPECT_EQ(log, (std::vector<std::string>{"hover", "entered", "unhover", "exited"}));

  log.clear();
  bool disabled = false;
  s.field->isLinkInteractionTemporarilyDisabled = [&] { return disabled; };
  s.send(eventOf(Type::leftMouseDown, onLink));
  disabled = true;
  s.send(eventOf(Type::leftMouseUp, onLink));
  EXPECT_TRUE(log.empty()) << "switched off between press and release: no click";

  disabled = false;
  s.environment->pointer = onLink;
  s.send(eventOf(Type::mouseMoved, onLink));
  ASSERT_EQ(log, (std::vector<std::string>{"hover", "entered"}));
  log.clear();
  s.field->clearLinkCursorRect();
  EXPECT_EQ(log, (std::vector<std::string>{"unhover"})) << "clearing reports no exit";
  EXPECT_TRUE(s.field->linkInteractionCursorRect().isNull());
}

TEST(CQTextFieldLinks, ClickableLinkRunsReportTheLinkAndTheIndexOfThePress) {
  EventScene s;
  namespace attributed = zentact::attributed;
  basis::AttributedString text(QStringLiteral("see "), {{attributed::kFontAttribute,
                                                         attributed::fontValue(s.field->font())}});
  text.append(basis::AttributedString(
      QStringLiteral("docs"),
      CQTextField::attributesForLink(s.field->font(), QStringLiteral("https://x"), std::nullopt,
                                     true)));
  s.field->setEditable(false);
  s.field->setAttributedStringValue(text);
  std::vector<std::pair<QString, qsizetype>> clicks;
  s.field->setOnAttributedLinkClicked([&](const basis::Value& link, qsizetype index) {
    clicks.emplace_back(link.toString().value_or(QString()), index);
    return true;
  });
  // Find a point over the link run: scan the field's drawing rectangle.
  const QRectF drawing = s.field->cell()->drawingRectForBounds(s.field->bounds());
  std::optional<QPointF> onLink;
  std::optional<QPointF> onPlain;
  for (double x = drawing.left() + 1; x < drawing.right(); x += 1) {
    const QPointF p = s.field->convertPointTo(QPointF(x, drawing.center().y()), nullptr);
    s.send(eventOf(Type::leftMouseDown, p));
    s.send(eventOf(Type::leftMouseUp, p));
    if (!clicks.empty()) {
      onLink = p;
      break;
    }
    if (!onPlain) onPlain = p;
  }
  ASSERT_TRUE(onLink) << "some point of the drawing rectangle lies on the link";
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].first, QStringLiteral("https://x"));
  EXPECT_GE(clicks[0].second, 4);
  ASSERT_TRUE(onPlain);
  s.send(eventOf(Type::leftMouseDown, *onLink));
  s.send(eventOf(Type::leftMouseUp, *onPlain));
  EXPECT_EQ(clicks.size(), 1u) << "released off the link";
}

} // namespace
