// First responder changes that may be refused, the key-view loop with and without full
// keyboard access, the chain that events and actions travel, and menus.

#include "ui/events/Event.h"
#include "ui/menus/Menu.h"
#include "ui/responder/Responder.h"
#include "ui/testing/Scene.h"
#include "ui/view/View.h"
#include "ui/window/ViewController.h"
#include "ui/window/Window.h"

#include "basis/undo/UndoManager.h"

#include <gtest/gtest.h>

namespace {

using ui::Event;
using Type = ui::Event::Type;

Event eventOf(Type type, QPointF at = {}) {
  Event e;
  e.type = type;
  e.locationInWindow = at;
  return e;
}

Event keyDown(int keyCode, QString characters = {}, unsigned modifiers = 0) {
  Event e = eventOf(Type::keyDown);
  e.keyCode = keyCode;
  e.characters = e.charactersIgnoringModifiers = characters;
  e.modifierFlags = modifiers;
  return e;
}

// A text field's focus rules: without user interaction it takes focus only once
// editing was asked for; it may refuse to resign while editing.
class Field : public ui::View {
public:
  using View::View;
  bool allowsUserInteraction = false;
  bool editingByUserRequest = false;
  bool isEditing = false;
  bool refusesResign = false;

  bool acceptsFirstResponder() const override {
    return allowsUserInteraction || editingByUserRequest;
  }
  bool becomeFirstResponder() override {
    if (!allowsUserInteraction && !editingByUserRequest) return false;
    isEditing = true;
    return true;
  }
  bool resignFirstResponder() override {
    if (refusesResign) return false;
    isEditing = false;
    return true;
  }
  void beginEditing() {
    isEditing = true;
    editingByUserRequest = true;
    window()->makeFirstResponder(this);
  }
};

// A button that takes focus only with full keyboard access, and only from the keyboard.
class Button : public ui::View {
public:
  using View::View;
  bool isFirstResponder = false;
  bool canBecomeFirstResponder() const { return canBecome_; }
  void setCanBecomeFirstResponder(bool can) {
    canBecome_ = can;
    if (!can && isFirstResponder && window()) window()->makeFirstResponder(nullptr);
  }
  int clicks = 0;

  bool acceptsFirstResponder() const override { return !isHidden(); }
  bool canBecomeKeyView() const override {
    return focusAllowed() && !isHidden() && alphaValue() != 0;
  }
  bool becomeFirstResponder() override {
    if (!focusAllowed()) return false;
    const Event* current = window() ? window()->currentEvent() : nullptr;
    if (!current || current->type != Type::keyDown) return false;
    isFirstResponder = true;
    return true;
  }
  bool resignFirstResponder() override {
    isFirstResponder = false;
    return true;
  }
  void mouseDown(const Event&) override { ++clicks; }

private:
  bool focusAllowed() const {
    return canBecome_ && ui::ApplicationResponder::isFullKeyboardAccessEnabled();
  }
  bool canBecome_ = false;
};

struct FocusScene {
  ui::testing::Scene scene;
  ui::Window window{QRectF(0, 0, 300, 200), ui::Window::kTitled};
  std::shared_ptr<Field> field = std::make_shared<Field>(QRectF(10, 150, 100, 20));
  std::shared_ptr<Button> button = std::make_shared<Button>(QRectF(10, 100, 80, 20));
  std::shared_ptr<Field> other = std::make_shared<Field>(QRectF(10, 50, 100, 20));
  FocusScene() {
    for (const auto& v : {std::shared_ptr<ui::View>(field), std::shared_ptr<ui::View>(button),
                          std::shared_ptr<ui::View>(other)})
      window.contentView()->addSubview(v);
    other->allowsUserInteraction = true;
  }
  ~FocusScene() { ui::ApplicationResponder::setFullKeyboardAccessEnabled(false); }
};

TEST(FirstResponder, AFieldWithoutInteractionRefusesUntilEditingBegins) {
  FocusScene s;
  EXPECT_FALSE(s.window.makeFirstResponder(s.field.get()));
  EXPECT_EQ(s.window.firstResponder(), &s.window);
  s.field->beginEditing();
  EXPECT_EQ(s.window.firstResponder(), s.field.get());

  // A refused resign keeps the field first responder and in edit mode.
  s.field->refusesResign = true;
  EXPECT_FALSE(s.window.makeFirstResponder(s.other.get()));
  EXPECT_EQ(s.window.firstResponder(), s.field.get());
  EXPECT_TRUE(s.field->isEditing);

  s.field->refusesResign = false;
  EXPECT_TRUE(s.window.makeFirstResponder(s.other.get()));
  EXPECT_FALSE(s.field->isEditing);
  // A view taken out of the window stops being its first responder.
  s.other->removeFromSuperview();
  EXPECT_EQ(s.window.firstResponder(), &s.window);
}

TEST(FirstResponder, TurningFocusOffLeavesTheWindowWithoutOne) {
  FocusScene s;
  ui::ApplicationResponder::setFullKeyboardAccessEnabled(true);
  s.button->setCanBecomeFirstResponder(true);
  s.window.sendEvent(keyDown(Event::kKeyTab));
  ASSERT_EQ(s.window.firstResponder(), s.button.get());
  s.button->setCanBecomeFirstResponder(false);
  EXPECT_EQ(s.window.firstResponder(), &s.window);
  EXPECT_FALSE(s.button->isFirstResponder);
}

TEST(FirstResponder, FullKeyboardAccessLetsTabButNotAClickFocusTheButton) {
  struct Row {
    bool fullKeyboardAccess;
    bool tabFocusesButton;
  };
  for (const Row row : {Row{false, false}, Row{true, true}}) {
    FocusScene s;
    s.button->setCanBecomeFirstResponder(true);
    ui::ApplicationResponder::setFullKeyboardAccessEnabled(row.fullKeyboardAccess);

    s.window.sendEvent(eventOf(Type::leftMouseDown, {20, 110}));
    s.window.sendEvent(eventOf(Type::leftMouseUp, {20, 110}));
    EXPECT_EQ(s.button->clicks, 1);
    EXPECT_NE(s.window.firstResponder(), s.button.get()) << "a click never focuses it";

    // Reading order: the field at the top is skipped (it refuses), then the button.
    s.window.sendEvent(keyDown(Event::kKeyTab));
    EXPECT_EQ(s.window.firstResponder() == s.button.get(), row.tabFocusesButton);
    EXPECT_EQ(s.button->isFirstResponder, row.tabFocusesButton);
    s.window.sendEvent(keyDown(Event::kKeyTab));
    EXPECT_EQ(s.window.firstResponder(), s.other.get());
    // Shift-Tab goes back.
    s.window.sendEvent(keyDown(Event::kKeyTab, {}, Event::kShift));
    EXPECT_EQ(s.window.firstResponder() == s.button.get(), row.tabFocusesButton);
  }
}

TEST(FirstResponder, AnExplicitKeyViewLoopIsFollowedAndEndsOnACycle) {
  FocusScene s;
  s.field->allowsUserInteraction = true;
  auto hidden = std::make_shared<Field>(QRectF(0, 0, 1, 1));
  hidden->allowsUserInteraction = true;
  hidden->setHidden(true);
  s.window.contentView()->addSubview(hidden);
  s.other->setNextKeyView(hidden.get());
  hidden->setNextKeyView(s.field.get());
  s.field->setNextKeyView(s.other.get());
  ASSERT_TRUE(s.window.makeFirstResponder(s.other.get()));
  s.window.selectNextKeyView();
  EXPECT_EQ(s.window.firstResponder(), s.field.get()) << "the hidden view is passed over";
  s.window.selectPreviousKeyView();
  EXPECT_EQ(s.window.firstResponder(), s.other.get());
  // A chain that closes on itself without a valid view finds none and stops.
  s.field->allowsUserInteraction = false;
  hidden->setNextKeyView(hidden.get());
  EXPECT_EQ(s.other->nextValidKeyView(), nullptr);
}

TEST(FirstResponder, AClickInAnInactiveWindowReachesOnlyViewsThatTakeTheFirstMouse) {
  ui::testing::Scene scene;
  ui::Window other(QRectF(300, 0, 100, 100), ui::Window::kTitled);
  ui::Window window(QRectF(0, 0, 200, 100), ui::Window::kTitled);
  struct Clickable : ui::View {
    Clickable(const QRectF& frame, bool firstMouse) : View(frame), firstMouse_(firstMouse) {}
    int clicks = 0;
    bool acceptsFirstMouse(const Event*) const override { return firstMouse_; }
    void mouseDown(const Event&) override { ++clicks; }
    bool firstMouse_;
  };
  auto plain = std::make_shared<Clickable>(QRectF(0, 0, 50, 50), false);
  auto eager = std::make_shared<Clickable>(QRectF(100, 0, 50, 50), true);
  window.contentView()->addSubview(plain);
  window.contentView()->addSubview(eager);
  for (const auto& [view, expected] : {std::pair{plain, 0}, std::pair{eager, 1}}) {
    window.orderFront();
    other.makeKeyAndOrderFront();
    ASSERT_FALSE(window.isKeyWindow());
    window.sendEvent(eventOf(Type::leftMouseDown, view->frame().center()));
    EXPECT_TRUE(window.isKeyWindow()) << "the click made the window key";
    EXPECT_EQ(view->clicks, expected);
    window.sendEvent(eventOf(Type::leftMouseDown, view->frame().center()));
    EXPECT_EQ(view->clicks, expected + 1) << "in the key window every click arrives";
  }
}

// --- the chain

class Recorder : public ui::View {
public:
  using View::View;
  std::vector<QString> performed;
  bool allowsPaste = true;
  void copy(const ui::ActionSender&) { performed.push_back(QStringLiteral("copy:")); }
  void paste(const ui::ActionSender& sender) {
    const auto* item = std::any_cast<ui::MenuItem*>(&sender);
    performed.push_back(QStringLiteral("paste:") + (item ? (*item)->title() : QString()));
  }
  const ui::ActionTable& actionTable() const override {
    static const ui::ActionTable table(&View::actionTable(),
                                       {{QStringLiteral("copy:"), ui::action(&Recorder::copy)},
                                        {QStringLiteral("paste:"), ui::action(&Recorder::paste)}});
    return table;
  }
  bool validateMenuItem(const ui::MenuItem& item) const override {
    return item.action() != QLatin1String("paste:") || allowsPaste;
  }
  bool acceptsFirstResponder() const override { return true; }
};

class Controller : public ui::ViewController {
public:
  std::vector<Type> keys;
  void keyDown(const Event& e) override { keys.push_back(e.type); }
  void selectAll(const ui::ActionSender&) { ++selectAlls; }
  int selectAlls = 0;
  const ui::ActionTable& actionTable() const override {
    static const ui::ActionTable table(
        &ViewController::actionTable(),
        {{QStringLiteral("selectAll:"), ui::action(&Controller::selectAll)}});
    return table;
  }
};

struct ChainScene {
  ui::testing::Scene scene;
  ui::Window window{QRectF(0, 0, 300, 200), ui::Window::kTitled};
  std::shared_ptr<Controller> controller = std::make_shared<Controller>();
  std::shared_ptr<Recorder> outer = std::make_shared<Recorder>(QRectF(0, 0, 300, 200));
  std::shared_ptr<ui::View> inner = std::make_shared<ui::View>(QRectF(10, 10, 50, 50));
  ChainScene() {
    controller->setView(inner);
    outer->addSubview(inner);
    window.contentView()->addSubview(outer);
  }
};

TEST(ResponderChain, ViewControllerSuperviewWindowApplicationInOrder) {
  ChainScene s;
  std::vector<ui::Responder*> chain;
  for (ui::Responder* r = s.inner.get(); r; r = r->nextResponder()) chain.push_back(r);
  ASSERT_GE(chain.size(), 4u);
  EXPECT_EQ(chain[0], s.inner.get());
  EXPECT_EQ(chain[1], s.controller.get());
  EXPECT_EQ(chain[2], s.outer.get());
  EXPECT_EQ(chain.back(), &s.window);

  // Keys go to the first responder and up from there.
  ASSERT_FALSE(s.window.makeFirstResponder(s.inner.get())) << "a plain view does not accept";
  struct Focusable : ui::View {
    using View::View;
    bool acceptsFirstResponder() const override { return true; }
  };
  auto leaf = std::make_shared<Focusable>(QRectF(0, 0, 5, 5));
  s.inner->addSubview(leaf);
  ASSERT_TRUE(s.window.makeFirstResponder(leaf.get()));
  s.window.sendEvent(keyDown(Event::kKeyReturn, QStringLiteral("\r")));
  EXPECT_EQ(s.controller->keys, std::vector<Type>{Type::keyDown});

  // Actions: tryToPerform walks up; the application's target search starts at the key
  // window's first responder.
  EXPECT_TRUE(leaf->tryToPerform(QStringLiteral("selectAll:")));
  EXPECT_EQ(s.controller->selectAlls, 1);
  EXPECT_TRUE(leaf->tryToPerform(QStringLiteral("copy:")));
  EXPECT_FALSE(leaf->tryToPerform(QStringLiteral("nothing:")));
  EXPECT_TRUE(s.outer->respondsToAction(QStringLiteral("paste:")));
  EXPECT_FALSE(s.inner->respondsToAction(QStringLiteral("paste:")));
  s.window.makeKeyWindow();
  EXPECT_EQ(ui::ApplicationResponder::shared().targetForAction(QStringLiteral("copy:")),
            s.outer.get());
  EXPECT_EQ(s.outer->performed, std::vector<QString>{QStringLiteral("copy:")});
  // The window's undo manager serves the whole chain.
  EXPECT_EQ(leaf->undoManager(), s.window.undoManager());
  EXPECT_NE(leaf->undoManager(), nullptr);
}

TEST(Menus, ValidationKeyEquivalentsAlternatesAndThePicker) {
  ChainScene s;
  s.window.makeKeyWindow();
  ASSERT_TRUE(s.window.makeFirstResponder(s.outer.get()));
  auto menu = std::make_shared<ui::Menu>(QStringLiteral("Edit"));
  menu->addItem(QStringLiteral("Copy"), QStringLiteral("copy:"), QStringLiteral("c"));
  ui::MenuItem* paste =
      menu->addItem(QStringLiteral("Paste"), QStringLiteral("paste:"), QStringLiteral("v"));
  ui::MenuItem* pasteStyle = menu->addItem(QStringLiteral("Paste and Match Style"),
                                           QStringLiteral("paste:"), QStringLiteral("V"));
  pasteStyle->setAlternate(true);
  pasteStyle->setKeyEquivalentModifierMask(Event::kCommand | Event::kOption);
  menu->addItem(ui::MenuItem::separator());
  ui::MenuItem* orphan =
      menu->addItem(QStringLiteral("Orphan"), QStringLiteral("orphan:"), QString());
  orphan->setTag(7);
  orphan->setRepresentedObject(QStringLiteral("payload"));
  orphan->setState(ui::MenuItem::State::mixed);
  ui::Menu::setMainMenu(menu);

  menu->update();
  EXPECT_TRUE(paste->isEnabled());
  EXPECT_FALSE(orphan->isEnabled()) << "nobody responds to it";
  s.outer->allowsPaste = false;
  menu->update();
  EXPECT_FALSE(paste->isEnabled()) << "validateMenuItem said no";
  s.outer->allowsPaste = true;

  // Alternates replace their primary only while their modifiers are held; a trailing
  // separator is not shown.
  const auto titles = [&](unsigned flags) {
    std::vector<QString> out;
    for (ui::MenuItem* item : menu->visibleItems(flags)) out.push_back(item->title());
    return out;
  };
  EXPECT_EQ(titles(0), (std::vector<QString>{"Copy", "Paste", "", "Orphan"}));
  EXPECT_EQ(titles(Event::kOption),
            (std::vector<QString>{"Copy", "Paste and Match Style", "", "Orphan"}));
  orphan->setHidden(true);
  EXPECT_EQ(titles(0), (std::vector<QString>{"Copy", "Paste"}));
  orphan->setHidden(false);

  // Key equivalents: the views first, then the main menu.
  s.window.sendEvent(keyDown(8, QStringLiteral("c"), Event::kCommand));
  EXPECT_EQ(s.outer->performed, std::vector<QString>{QStringLiteral("copy:")});
  s.window.sendEvent(
      keyDown(9, QStringLiteral("v"), Event::kCommand | Event::kOption | Event::kShift));
  EXPECT_EQ(s.outer->performed.back(), QStringLiteral("paste:Paste and Match Style"));

  // A popped-up menu picks through the test hook.
  std::vector<QString> offered;
  ui::Menu::setTestPicker([&](ui::Menu&, const std::vector<ui::MenuItem*>& shown) {
    for (ui::MenuItem* item : shown) offered.push_back(item->title());
    return shown[1];
  });
  EXPECT_TRUE(menu->popUp(QPointF(5, 5), s.outer.get()));
  EXPECT_EQ(s.outer->performed.back(), QStringLiteral("paste:Paste"));
  EXPECT_EQ(offered.size(), 4u);
  ui::Menu::setTestPicker(
      [&](ui::Menu& m, const std::vector<ui::MenuItem*>&) { return m.itemWithTag(7); });
  EXPECT_FALSE(menu->popUp(QPointF(5, 5), s.outer.get())) << "a disabled item does nothing";
  EXPECT_EQ(std::any_cast<QString>(menu->itemWithTag(7)->representedObject()),
            QStringLiteral("payload"));
  ui::Menu::setTestPicker({});
  ui::Menu::setMainMenu(nullptr);
}

} // namespace
