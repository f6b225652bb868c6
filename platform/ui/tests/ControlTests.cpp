// Buttons and pop-up buttons: what a click does to the state per type, the builders a
// kit writes over them, sizes that follow the selected title, and a pop-up's choice
// through its menu.
#include "ui/controls/Control.h"
#include "ui/controls/Switch.h"
#include "ui/controls/ValueControls.h"
#include "ui/image/Image.h"
#include "ui/menus/Menu.h"
#include "ui/testing/Scene.h"

#include <gtest/gtest.h>

namespace {

using namespace ui;

// A kit's builders: a button of a type (a checkbox has an empty title and no action)
// and a pop-up button, each handed to an apply block.
std::shared_ptr<Button> uButton(Button::Type type, const std::function<void(Button&)>& apply) {
  std::shared_ptr<Button> button;
  if (type == Button::Type::switchButton)
    button = Button::checkbox(QString());
  else if (type == Button::Type::radio)
    button = Button::radioButton(QString());
  else
    button = std::make_shared<Button>();
  button->setButtonType(type);
  apply(*button);
  return button;
}
std::shared_ptr<PopUpButton> uPopUpButton(bool pullsDown,
                                          const std::function<void(PopUpButton&)>& apply) {
  auto button = std::make_shared<PopUpButton>(QRectF(), pullsDown);
  apply(*button);
  return button;
}

TEST(Button, BuildersMakeCheckboxesRadiosAndPullDowns) {
  ui::testing::Scene scene;
  auto check = uButton(Button::Type::switchButton, [](Button&) {});
  EXPECT_EQ(check->buttonType(), Button::Type::switchButton);
  EXPECT_TRUE(check->title().isEmpty());
  EXPECT_TRUE(check->action().isEmpty());
  EXPECT_EQ(uButton(Button::Type::radio, [](Button&) {})->buttonType(), Button::Type::radio);
  auto pull = uPopUpButton(true, [](PopUpButton& b) { b.addItems({"Actions", "Copy"}); });
  EXPECT_TRUE(pull->pullsDown());
  EXPECT_EQ(pull->indexOfSelectedItem(), -1);
  EXPECT_EQ(pull->displayedTitle(), QStringLiteral("Actions"));
}

TEST(Button, AClickMovesTheStateByType) {
  ui::testing::Scene scene;
  using S = Button::State;
  using T = Button::Type;
  struct Case {
    T type;
    bool mixed;
    S from, to;
  };
  const Case cases[] = {
      {T::momentaryPushIn, false, S::off, S::off},
      {T::switchButton, false, S::off, S::on},
      {T::switchButton, false, S::on, S::off},
      {T::switchButton, true, S::on, S::mixed},
      {T::switchButton, true, S::mixed, S::off},
      {T::radio, false, S::on, S::on},
      {T::radio, false, S::off, S::on},
      {T::pushOnPushOff, false, S::on, S::off},
  };
  for (const Case& c : cases) {
    Button button;
    button.setButtonType(c.type);
    button.setAllowsMixedState(c.mixed);
    button.setState(c.from);
    button.performClick();
    EXPECT_EQ(button.state(), c.to)
        << static_cast<int>(c.type) << " from " << static_cast<int>(c.from);
  }
  Button disabled;
  disabled.setButtonType(T::switchButton);
  disabled.setEnabled(false);
  disabled.performClick();
  EXPECT_EQ(disabled.state(), S::off);
}

TEST(PopUpButton, SizedToItsSelectionWithoutChangingIt) {
  ui::testing::Scene scene;
  PopUpButton button;
  button.addItems({"A", "A much longer title"});
  auto* menuBefore = button.menu();
  button.selectItemAtIndex(0);
  const double shortWidth = button.cellSizeForBounds({}).width();
  button.selectItemAtIndex(1);
  const double longWidth = button.cellSizeForBounds({}).width();
  EXPECT_LT(shortWidth, longWidth);
  EXPECT_EQ(button.indexOfSelectedItem(), 1);
  EXPECT_EQ(button.menu(), menuBefore);
  EXPECT_EQ(button.numberOfItems(), 2);
  button.setControlSize(ControlSize::small);
  EXPECT_LT(button.cellSizeForBounds({}).width(), longWidth);
}

TEST(PopUpButton, AChosenItemBecomesTheSelection) {
  ui::testing::Scene scene;
  PopUpButton button(QRectF(0, 0, 120, 21));
  button.addItems({"One", "Two", "Three"});
  Menu::setTestPicker([](Menu&, const std::vector<MenuItem*>& shown) { return shown.at(2); });
  button.mouseDown(Event());
  Menu::setTestPicker(nullptr);
  EXPECT_EQ(button.titleOfSelectedItem(), QStringLiteral("Three"));
}

} // namespace

namespace {

TEST(Slider, ValuesStayWithinLimitsAndSnapToTicks) {
  ui::testing::Scene scene;
  ui::Slider slider(QRectF(0, 0, 100, 21));
  slider.setMaxValue(10);
  struct Case {
    int ticks;
    bool only;
    double set, expected;
  };
  const Case cases[] = {{0, false, 3.3, 3.3}, {0, false, 12, 10}, {0, false, -1, 0},
                        {6, true, 3.3, 4},    {6, true, 2.9, 2},  {6, false, 2.9, 2.9}};
  for (const Case& c : cases) {
    slider.setNumberOfTickMarks(c.ticks);
    slider.setAllowsTickMarkValuesOnly(c.only);
    slider.setDoubleValue(c.set);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), c.expected) << c.set;
  }
  slider.setAllowsTickMarkValuesOnly(false);
  EXPECT_DOUBLE_EQ(slider.valueAtPoint(QPointF(25, 5)), 2.5);
}

TEST(Stepper, StepsStopOrWrapAtTheLimits) {
  ui::testing::Scene scene;
  ui::Stepper stepper;
  stepper.setMinValue(0);
  stepper.setMaxValue(2);
  stepper.stepBy(1);
  stepper.stepBy(1);
  stepper.stepBy(1);
  EXPECT_EQ(stepper.doubleValue(), 2);
  stepper.setValueWraps(true);
  stepper.stepBy(1);
  EXPECT_EQ(stepper.doubleValue(), 0);
  stepper.stepBy(-1);
  EXPECT_EQ(stepper.doubleValue(), 2);
}

TEST(ProgressIndicator, FractionOnlyWhenDeterminate) {
  ui::testing::Scene scene;
  ui::ProgressIndicator progress;
  progress.setDoubleValue(40);
  EXPECT_EQ(progress.fraction(), 0);
  progress.setIndeterminate(false);
  EXPECT_DOUBLE_EQ(progress.fraction(), 0.4);
  progress.incrementBy(100);
  EXPECT_DOUBLE_EQ(progress.fraction(), 1);
}

} // namespace

namespace {

TEST(SegmentedControl, ClicksSelectByTrackingMode) {
  ui::testing::Scene scene;
  using M = ui::SegmentedControl::TrackingMode;
  ui::SegmentedControl control;
  control.setSegmentCount(3);
  for (int i = 0; i < 3; ++i) control.setWidth(40, i);
  control.setFrameSize(control.cellSizeForBounds({}));
  EXPECT_EQ(control.frame().width(), 120);
  const auto click = [&](double x) {
    ui::Event event;
    event.locationInWindow = control.convertPointTo(QPointF(x, 5), nullptr);
    control.mouseDown(event);
  };
  click(50);
  click(90);
  EXPECT_EQ(control.selectedSegment(), 2);
  EXPECT_FALSE(control.isSelectedForSegment(1));
  control.setTrackingMode(M::selectAny);
  click(10);
  EXPECT_TRUE(control.isSelectedForSegment(0) && control.isSelectedForSegment(2));
  click(10);
  EXPECT_FALSE(control.isSelectedForSegment(0));
  control.setTrackingMode(M::momentary);
  click(50);
  EXPECT_FALSE(control.isSelectedForSegment(1));
  EXPECT_EQ(control.selectedSegment(), 1);
  EXPECT_EQ(control.segmentAtX(130), -1);
}

} // namespace

namespace {

TEST(LevelIndicatorAndImageView, LevelsAndFittedImages) {
  ui::testing::Scene scene;
  ui::LevelIndicator level;
  level.setWarningValue(3);
  level.setCriticalValue(4);
  const std::pair<double, ui::LevelIndicator::Level> cases[] = {
      {2, ui::LevelIndicator::Level::normal},
      {3, ui::LevelIndicator::Level::warning},
      {9, ui::LevelIndicator::Level::critical}};
  for (const auto& [value, expected] : cases) {
    level.setDoubleValue(value);
    EXPECT_EQ(level.level(), expected) << value;
  }
  EXPECT_EQ(level.doubleValue(), 5);

  ui::ImageView image(QRectF(0, 0, 100, 50));
  QImage wide(200, 50, QImage::Format_ARGB32);
  image.setImage(wide);
  EXPECT_EQ(image.imageRect(), QRectF(0, 12.5, 100, 25));
  EXPECT_EQ(image.intrinsicContentSize(), QSizeF(200, 50));
}

} // namespace

namespace {

using namespace ui;

// A target that records each action with what the sender showed while it ran.
struct ActionLog : View {
  std::vector<QString> seen;
  void act(const ActionSender& sender) {
    auto* const* view = std::any_cast<View*>(&sender);
    if (auto* button = view ? dynamic_cast<Button*>(*view) : nullptr)
      seen.push_back(button->displayedImage() ? button->displayedImage()->name() : "none");
    else
      seen.push_back(QStringLiteral("act"));
  }
  const ActionTable& actionTable() const override {
    static const ActionTable table(&View::actionTable(),
                                   {{QStringLiteral("act:"), ui::action(&ActionLog::act)}});
    return table;
  }
};

std::shared_ptr<Image> namedImage(const QString& name, double side) {
  auto image = Image::withSize(QSizeF(side, side), false, [](const QRectF&) { return true; });
  Image::setNamed(name, image);
  return Image::named(name);
}

TEST(Button, AlternateImageAndTitleShowWhileOnOrPressed) {
  ui::testing::Scene scene;
  auto log = std::make_shared<ActionLog>();
  auto plain = namedImage(QStringLiteral("plain"), 16);
  auto alternate = namedImage(QStringLiteral("alternate"), 24);
  Button button;
  button.setTarget(log.get());
  button.setAction(QStringLiteral("act:"));
  button.setImage(plain);
  button.setAlternateImage(alternate);
  EXPECT_EQ(button.imagePosition(), Button::ImagePosition::imageOnly);

  // A momentary-change button shows the alternate only while the click runs.
  button.setButtonType(Button::Type::momentaryChange);
  button.mouseDown(Event());
  EXPECT_EQ(button.displayedImage(), plain);
  // An on-off button shows it while on.
  button.setButtonType(Button::Type::pushOnPushOff);
  button.mouseDown(Event());
  EXPECT_EQ(button.displayedImage(), alternate);
  button.mouseDown(Event());
  EXPECT_EQ(button.displayedImage(), plain);
  EXPECT_EQ(log->seen, (std::vector<QString>{"alternate", "alternate", "plain"}));
  // The larger image sets the size, so turning on does not resize the button.
  EXPECT_GE(button.intrinsicContentSize().height(), 24);

  Button titled;
  titled.setButtonType(Button::Type::toggle);
  titled.setTitle(QStringLiteral("Show"));
  const double narrow = titled.intrinsicContentSize().width();
  titled.setAlternateTitle(QStringLiteral("Hide all the details"));
  EXPECT_GT(titled.intrinsicContentSize().width(), narrow);
  EXPECT_EQ(titled.displayedButtonTitle(), QStringLiteral("Show"));
  titled.setState(Button::State::on);
  EXPECT_EQ(titled.displayedButtonTitle(), QStringLiteral("Hide all the details"));
  // An image beside the title widens the button.
  const double withoutImage = titled.intrinsicContentSize().width();
  titled.setImage(plain);
  EXPECT_EQ(titled.imagePosition(), Button::ImagePosition::imageLeft);
  EXPECT_GT(titled.intrinsicContentSize().width(), withoutImage + 16);
}

TEST(Switch, ClicksAndPressesTurnItOverAndSendTheAction) {
  ui::testing::Scene scene;
  auto log = std::make_shared<ActionLog>();
  Switch toggle;
  toggle.setTarget(log.get());
  toggle.setAction(QStringLiteral("act:"));
  toggle.mouseDown(Event());
  EXPECT_EQ(toggle.state(), Switch::State::on);
  EXPECT_TRUE(toggle.accessibilityPerformPress());
  EXPECT_EQ(toggle.state(), Switch::State::off);
  EXPECT_EQ(toggle.accessibilityValue(), QStringLiteral("0"));
  EXPECT_EQ(log->seen.size(), 2u);
  toggle.setState(Switch::State::mixed);
  EXPECT_EQ(toggle.state(), Switch::State::on);
  toggle.setEnabled(false);
  EXPECT_FALSE(toggle.accessibilityPerformPress());
  toggle.mouseDown(Event());
  EXPECT_EQ(toggle.state(), Switch::State::on);
  EXPECT_EQ(log->seen.size(), 2u);
  EXPECT_EQ(toggle.intrinsicContentSize(), QSizeF(38, 22));
  toggle.setControlSize(ControlSize::small);
  EXPECT_LT(toggle.intrinsicContentSize().width(), 38);
}

} // namespace

#include "ui/controls/ColorWell.h"
#include "ui/panels/ColorPanel.h"
#include "ui/window/Window.h"

namespace {

using namespace ui;

TEST(ColorWell, TheActiveWellTakesThePanelsPicks) {
  ui::testing::Scene scene;
  auto window = std::make_unique<Window>(QRectF(100, 100, 300, 200), Window::kTitled);
  auto log = std::make_shared<ActionLog>();
  // Without an active well a pick goes along the chain as changeColor:.
  struct Canvas : View {
    int changes = 0;
    bool acceptsFirstResponder() const override { return true; }
    void changeColor(const ActionSender&) { ++changes; }
    const ActionTable& actionTable() const override {
      static const ActionTable table(
          &View::actionTable(),
          {{QString::fromLatin1(kChangeColorAction), ui::action(&Canvas::changeColor)}});
      return table;
    }
  };
  auto canvas = std::make_shared<Canvas>();
  auto first = std::make_shared<ColorWell>(QRectF(10, 10, 44, 23));
  auto second = std::make_shared<ColorWell>(QRectF(60, 10, 44, 23));
  for (const auto& v : std::vector<std::shared_ptr<View>>{canvas, first, second, log})
    window->contentView()->addSubview(v);
  window->makeKeyAndOrderFront();
  window->makeFirstResponder(canvas.get());
  first->setTarget(log.get());
  first->setAction(QStringLiteral("act:"));
  first->setColor(Qt::red);

  first->mouseDown(Event());
  ColorPanel& panel = ColorPanel::shared();
  EXPECT_TRUE(first->isActive());
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(panel.color(), QColor(Qt::red));
  panel.setColor(Qt::blue);
  EXPECT_EQ(first->color(), QColor(Qt::blue));
  EXPECT_EQ(log->seen.size(), 1u);

  // Exclusive activation lets the first go; a non-exclusive one keeps both.
  second->activate(true);
  EXPECT_FALSE(first->isActive());
  EXPECT_EQ(panel.color(), QColor(Qt::white));
  first->activate(false);
  panel.setColor(Qt::green);
  EXPECT_EQ(first->color(), QColor(Qt::green));
  EXPECT_EQ(second->color(), QColor(Qt::green));

  first->mouseDown(Event());
  second->deactivate();
  EXPECT_TRUE(panel.activeWells().empty());
  panel.setColor(Qt::yellow);
  EXPECT_EQ(first->color(), QColor(Qt::green));
  EXPECT_EQ(canvas->changes, 1);
  // A well that goes away while active is forgotten.
  {
    ColorWell passing;
    passing.activate(true);
  }
  EXPECT_TRUE(panel.activeWells().empty());
  panel.close();
}

} // namespace

#include "ui/controls/PathControl.h"

namespace {

using namespace ui;

TEST(PathControl, ItemsFollowThePathAndAClickChoosesOne) {
  ui::testing::Scene scene;
  auto window = std::make_unique<Window>(QRectF(100, 100, 400, 100), Window::kTitled);
  auto path = std::make_shared<PathControl>(QRectF(10, 10, 380, 22));
  struct Chooser : View {
    std::vector<QString> chosen;
    PathControl* path = nullptr;
    void open(const ActionSender&) { chosen.push_back(path->clickedPathItem()->title()); }
    void reveal(const ActionSender&) {
      chosen.push_back("double " + path->clickedPathItem()->title());
    }
    const ActionTable& actionTable() const override {
      static const ActionTable table(&View::actionTable(),
                                     {{QStringLiteral("open:"), ui::action(&Chooser::open)},
                                      {QStringLiteral("reveal:"), ui::action(&Chooser::reveal)}});
      return table;
    }
  };
  auto chooser = std::make_shared<Chooser>();
  chooser->path = path.get();
  window->contentView()->addSubview(path);
  window->contentView()->addSubview(chooser);
  path->setTarget(chooser.get());
  path->setAction(QStringLiteral("open:"));
  path->setDoubleAction(QStringLiteral("reveal:"));
  path->setUrl(basis::Url::fromFilePath(QStringLiteral("/home/ada/Notes.txt"), false));

  std::vector<QString> titles, urls;
  for (const auto& item : path->pathItems()) {
    titles.push_back(item->title());
    urls.push_back(item->url()->path());
  }
  EXPECT_EQ(titles, (std::vector<QString>{"/", "home", "ada", "Notes.txt"}));
  EXPECT_EQ(urls, (std::vector<QString>{"/", "/home", "/home/ada", "/home/ada/Notes.txt"}));
  EXPECT_TRUE(path->pathItems()[1]->url()->hasDirectoryPath());
  EXPECT_FALSE(path->pathItems()[3]->url()->hasDirectoryPath());

  const std::vector<QRectF> rects = path->itemRects();
  Event click;
  click.locationInWindow = path->convertPointTo(rects[2].center(), nullptr);
  path->mouseDown(click);
  click.clickCount = 2;
  click.locationInWindow = path->convertPointTo(rects[1].center(), nullptr);
  path->mouseDown(click);
  EXPECT_EQ(chooser->chosen, (std::vector<QString>{"ada", "double home"}));
  EXPECT_EQ(path->clickedPathItem()->title(), QStringLiteral("home"));
  EXPECT_GT(path->intrinsicContentSize().width(), rects[3].right() - path->bounds().left());

  // The pop-up style lists the items nearest first.
  path->setPathStyle(PathControl::Style::popUp);
  std::vector<QString> listed;
  Menu::setTestPicker([&](Menu&, const std::vector<MenuItem*>& items) -> MenuItem* {
    for (MenuItem* item : items) listed.push_back(item->title());
    return items.back();
  });
  path->mouseDown(Event());
  Menu::setTestPicker(nullptr);
  EXPECT_EQ(listed, (std::vector<QString>{"Notes.txt", "ada", "home", "/"}));
  EXPECT_EQ(chooser->chosen.back(), QStringLiteral("/"));
  path->setUrl(std::nullopt);
  EXPECT_TRUE(path->pathItems().empty());
  EXPECT_EQ(path->clickedPathItem(), nullptr);
}

} // namespace
